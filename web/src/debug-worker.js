// The debugger's worker: the debugger's module (tarn-debug.js, built with threads), loaded when
// the page first debugs. It is the engine's client: it passes the page's commands on, and
// fetches what the engine reports (stops, output, the end) a few times a frame's length, since
// the engine reports from the run's own thread.
/* global createTarnDebug */
importScripts("tarn-debug.js");

const separator = "\x1f";
const actions = { continue: 0, step: 1, stepOver: 2, stepBack: 3, continueBack: 4 };
let tarn = null;
let polling = null;

function call(name, types, args) {
  const answer = tarn.ccall(name, "string", types, args);
  const records = answer.split("\n");
  const [status, ...rest] = records[0].split(separator);
  if (status === "error") throw new Error(rest.join(separator));
  return records.slice(1).map((record) => record.split(separator));
}

function state() {
  const frames = [];
  const variables = [];
  for (const [kind, ...fields] of call("tarnDebugState", ["number"], [20])) {
    if (kind === "frame") frames.push({ name: fields[0], line: Number(fields[1]), step: Number(fields[2]) });
    else if (kind === "variable") variables.push({ name: fields[0], value: fields[1] });
  }
  return { frames, variables };
}

function poll() {
  for (;;) {
    const event = tarn.ccall("tarnDebugNextEvent", "string", [], []);
    if (!event) return;
    const [kind, ...fields] = event.split(separator);
    if (kind === "stopped") {
      self.postMessage({ type: "stopped", reason: fields[0], description: fields[1], text: fields[2], ...state() });
    } else if (kind === "output" || kind === "note") {
      self.postMessage({ type: kind, text: fields.join(separator) });
    } else if (kind === "ended") {
      self.postMessage({ type: "ended", status: Number(fields[0]) });
      clearInterval(polling);
      polling = null;
    }
  }
}

function handle(message) {
  switch (message.type) {
    case "start":
      call("tarnDebugStart", ["string", "string", "boolean", "string"], [
        message.source,
        message.input ?? "",
        message.input !== null,
        message.lines.join(" "),
      ]);
      polling ??= setInterval(poll, 15);
      break;
    case "breakpoints": {
      const placed = call("tarnDebugBreakpoints", ["string"], [message.lines.join(" ")]);
      self.postMessage({ type: "breakpoints", lines: placed.map(([line]) => Number(line) || 0) });
      break;
    }
    case "resume":
      call("tarnDebugResume", ["number"], [actions[message.action]]);
      break;
    case "pause":
      call("tarnDebugPause", [], []);
      break;
    case "input":
      call("tarnDebugInput", ["string"], [message.line]);
      break;
    case "stop":
      tarn.ccall("tarnDebugStop", null, [], []);
      break;
  }
}

// The threads' workers load this module's script by its own name, not this worker's.
const loaded = createTarnDebug({ mainScriptUrlOrBlob: "tarn-debug.js" });
self.onmessage = async (event) => {
  try {
    tarn = await loaded;
    handle(event.data);
  } catch (failure) {
    self.postMessage({ type: "error", message: failure.message ?? String(failure) });
  }
};
