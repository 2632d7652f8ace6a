// The playground page: the editor, the run controls, input and output, and the worker that runs
// the interpreter.
import { first as firstExample, names as exampleNames } from "tarn:examples";
import {
  breakpointLines,
  clearProblem,
  createEditor,
  setDebugLine,
  setProgramText,
  showParseError,
  showRunError,
} from "./editor.js";
import { JumpMap } from "./jump-map.js";
import { boundedExcerpt } from "./excerpt.js";
import { TerminalView } from "./terminal-view.js";
import { decodeShare, encodeShare } from "./share.js";

const $ = (id) => document.getElementById(id);

const defaultBudget = 100_000_000;

// ---- the worker ------------------------------------------------------------------------------
// The module is compiled once; every worker gets the compiled module.
// Streaming compilation needs the server to send the type application/wasm; a server that does
// not still gets the module compiled, from the whole file.
const compiled = WebAssembly.compileStreaming(fetch("tarn.wasm")).catch(() =>
  fetch("tarn.wasm")
    .then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.compile(bytes)),
);
let worker = null;
let workerReady = null;
let current = null; // the run in progress

// The input channel that lets a run wait for a line typed in the terminal: memory shared with
// the worker, which it waits on with Atomics.wait (see worker.js). Shared memory needs the page
// to be cross-origin isolated, which its service worker arranges (see service-worker.js); until
// then a run's input can only be given up front.
const channel = self.crossOriginIsolated
  ? { control: new Int32Array(new SharedArrayBuffer(8)), data: new Uint8Array(new SharedArrayBuffer(1 << 16)) }
  : null;

// Hands the waiting worker what has been typed, once it has asked and there is something.
function deliverInput(run) {
  if (!channel || run.wantRoom === null) return;
  if (run.inputQueue.length > 0) {
    let count = 0;
    while (run.inputQueue.length > 0 && count < run.wantRoom) {
      const part = run.inputQueue[0];
      const taken = Math.min(part.length, run.wantRoom - count);
      channel.data.set(part.subarray(0, taken), count);
      count += taken;
      if (taken === part.length) run.inputQueue.shift();
      else run.inputQueue[0] = part.subarray(taken);
    }
    channel.control[1] = count;
    Atomics.store(channel.control, 0, 1);
  } else if (run.inputEnded) {
    // The end reaches one read, as Ctrl-D does on a terminal.
    run.inputEnded = false;
    Atomics.store(channel.control, 0, 2);
  } else {
    return;
  }
  run.wantRoom = null;
  $("status").textContent = run.waitingText ?? "running…";
  Atomics.notify(channel.control, 0);
}

function startWorker() {
  const started = new Worker("worker.js");
  worker = started;
  // A worker that has been replaced (stopped) is not listened to any more, whatever it had sent.
  const listen = (handle) => {
    started.onmessage = (event) => (worker === started ? handle(event.data) : undefined);
  };
  workerReady = new Promise((resolve, reject) => {
    listen((message) => (message.type === "ready" ? resolve() : onWorkerMessage(message)));
    started.onerror = (event) => reject(new Error(event.message));
  });
  compiled.then(
    (module) => started.postMessage({ type: "init", module, channel, warmUp: true }),
    (failure) => {
      $("status").textContent = `the interpreter could not be loaded: ${failure}`;
      $("status").className = "failed";
    },
  );
  workerReady.then(() => listen(onWorkerMessage));
}

function onWorkerMessage(message) {
  const run = current;
  if (!run) return;
  switch (message.type) {
    case "batch": {
      // What comes before the batch's last clear would be wiped at once: it is kept, not drawn.
      const lastClear = message.parts.lastIndexOf("clear");
      message.parts.forEach((part, index) => {
        if (part === "clear") output.clear();
        else if (index < lastClear) output.keep(part);
        else output.write(part);
      });
      break;
    }
    case "error":
      run.errorBytes.push(message.bytes);
      break;
    case "parseError":
      run.parseError = { offset: message.offset, line: message.line, column: message.column, atEnd: message.atEnd };
      break;
    case "progress": {
      run.steps = message.steps;
      run.counted = true;
      run.jumpTexts.push(...message.fresh);
      const numbers = message.numbers;
      run.jumps = run.jumpTexts.map(({ label, comeFrom }, i) => ({
        fromLine: numbers[3 * i],
        label,
        toLine: numbers[3 * i + 1],
        comeFrom,
        count: numbers[3 * i + 2],
      }));
      showRunning(run);
      break;
    }
    case "wantInput":
      run.wantRoom = message.room;
      run.waitingText = $("status").textContent;
      $("status").textContent = "waiting for input: type a line and Enter, Ctrl-D to end it";
      deliverInput(run);
      break;
    case "runFailed":
      run.runFailed = { failingLine: message.failingLine, culpritLine: message.culpritLine };
      break;
    case "done":
      output.dropped(message.dropped);
      finishRun(run, { status: message.status, millis: message.millis });
      break;
    case "crash":
      finishRun(run, { status: null, crash: message.message });
      startWorker();
      break;
  }
}

// ---- controls --------------------------------------------------------------------------------
const output = new TerminalView($("terminal"), {
  onInput: (bytes) => {
    if (debugSession) return debugInput(bytes);
    if (!current) return;
    current.inputQueue.push(bytes);
    deliverInput(current);
  },
  onEnd: () => {
    if (debugSession) return debugInput(null);
    if (!current) return;
    current.inputEnded = true;
    deliverInput(current);
  },
  onInterrupt: () => (debugSession ? debugCommand({ type: "pause" }) : stopProgram()),
});
let jumpMap = null;
let loading = false;
// The jumps belong to the text that ran: an edit takes them away; and an edited example is no
// longer the example the box names.
const editor = createEditor($("editor"), {
  onRun: () => runProgram(),
  onBreakpoints: (lines) => debugCommand({ type: "breakpoints", lines }),
  onChange: (update) => {
    if (update.docChanged && !loading) $("examples").value = "";
    if (update.docChanged && !current) jumpMap?.setJumps([]);
    else jumpMap?.draw();
  },
});
jumpMap = new JumpMap($("jump-arcs"), $("jump-table"), editor);

function blankOption() {
  const mode = $("blank-mode").value;
  return mode === "-#" ? "-" + $("blank-count").value : mode;
}

function setBlankOption(option) {
  const known = ["", "-a", "-r", "-d"];
  if (known.includes(option)) {
    $("blank-mode").value = option;
  } else {
    $("blank-mode").value = "-#";
    $("blank-count").value = option.slice(1);
  }
  showCommand();
}

// Input from the terminal needs the shared memory; without it the box is the input.
function inputFromBox() {
  return $("input-mode").value === "box" || !channel;
}

function showCommand() {
  const option = blankOption();
  $("blank-count").hidden = $("blank-mode").value !== "-#";
  $("input").hidden = !inputFromBox();
  $("command").textContent = `tarn ${option ? option + " " : ""}program.tn${inputFromBox() ? " < input" : ""}`;
}

function budget() {
  const value = Number($("budget").value);
  return Number.isFinite(value) && value > 0 ? Math.floor(value) : 0;
}

function setBusy(busy) {
  $("run").disabled = busy;
  $("stop").disabled = !busy;
  document.body.classList.toggle("running", busy);
}

function showRunning(run) {
  $("status").textContent = `running… ${run.steps.toLocaleString("en")} statements`;
}

// ---- a run -----------------------------------------------------------------------------------
// Resolves with what the run gave (see finishRun) when it ends, is stopped or fails.
async function runProgram() {
  if (current) return current.result;
  const sourceBytes = new TextEncoder().encode(editor.state.doc.toString());
  const run = {
    sourceBytes,
    errorBytes: [],
    jumps: [],
    steps: 0,
    budget: budget(),
    counted: false,
    parseError: null,
    runFailed: null,
    jumpTexts: [],
    inputQueue: [],
    inputEnded: false,
    wantRoom: null,
    waitingText: null,
    started: performance.now(),
  };
  run.result = new Promise((resolve) => (run.resolve = resolve));
  current = run;
  output.reset();
  $("error-line").textContent = "";
  $("status").textContent = "starting…";
  const fromBox = inputFromBox();
  output.acceptInput(!fromBox);
  $("status").className = "";
  clearProblem(editor);
  jumpMap.setJumps([]);
  setBusy(true);
  await workerReady;
  if (current !== run) return run.result;
  worker.postMessage({
    type: "run",
    source: sourceBytes,
    input: fromBox ? new TextEncoder().encode($("input").value) : null,
    option: blankOption(),
    budget: run.budget,
    jumps: $("trace-jumps").checked,
  });
  return run.result;
}

function stopProgram() {
  const run = current;
  if (!run) return;
  worker.terminate();
  startWorker();
  finishRun(run, { status: null, stopped: true });
}

function joinBytes(parts) {
  const all = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let at = 0;
  for (const part of parts) {
    all.set(part, at);
    at += part.length;
  }
  return all;
}

async function finishRun(run, { status, millis = null, stopped = false, crash = null }) {
  if (current !== run) return;
  current = null;
  output.acceptInput(false);
  const drawn = output.finish();
  const errorText = new TextDecoder().decode(joinBytes(run.errorBytes));
  // The error line is kept as tarn wrote it; what is drawn of it is bounded, since a token it
  // quotes may be as long as the program.
  $("error-line").textContent = boundedExcerpt(errorText.replace(/\n$/, ""));
  const steps = run.steps.toLocaleString("en");
  let text;
  if (stopped) text = run.counted ? `stopped after about ${steps} statements` : "stopped";
  else if (crash) text = `the interpreter failed: ${crash}`;
  else if (status === -1) text = `stopped: the budget of ${run.budget.toLocaleString("en")} statements is used up`;
  else text = `exit status ${status}` + (run.counted ? ` · ${steps} statements` : "");
  $("status").textContent = text;
  $("status").className = status === 0 ? "ok" : "failed";
  const message = errorText.replace(/^Error: /, "").replace(/\n$/, "");
  if (run.runFailed && errorText) {
    showRunError(editor, run.runFailed.failingLine, run.runFailed.culpritLine, errorText.replace(/\n$/, ""));
  }
  if (run.parseError) {
    const { offset, line, column, atEnd } = run.parseError;
    showParseError(editor, run.sourceBytes, offset, atEnd, `${line}:${column}: ${message}`);
  }
  jumpMap.setJumps(run.jumps);
  setBusy(false);
  await drawn;
  const result = {
    status,
    stopped,
    crash,
    budgetUsedUp: status === -1,
    errorText,
    output: output.bytes(),
    clears: output.clears,
    steps: run.steps,
    parseError: run.parseError,
    runFailed: run.runFailed,
    jumps: run.jumps.map(({ fromLine, label, toLine, comeFrom, count }) => ({ fromLine, label, toLine, comeFrom, count })),
    runMillis: millis,
    pageMillis: performance.now() - run.started,
  };
  playground.lastRun = result;
  playground.runs += 1;
  run.resolve(result);
}

// ---- examples and share links -----------------------------------------------------------------
// `inputMode` is "box" (input given up front) or "terminal" (typed while it runs); by default
// the box when there is input to put in it.
function loadProgram({ name = "", program, input = "", option = "", inputMode = input ? "box" : "terminal" }) {
  loading = true;
  setProgramText(editor, program);
  loading = false;
  $("examples").value = exampleNames.includes(name) ? name : "";
  $("input").value = input;
  $("input-mode").value = inputMode;
  setBlankOption(option);
  output.reset();
  $("error-line").textContent = "";
  $("status").textContent = "";
  jumpMap.setJumps([]);
}

for (const name of exampleNames) {
  const choice = document.createElement("option");
  choice.value = name;
  choice.textContent = name;
  $("examples").append(choice);
}
// Fetched when an example is first chosen.
let examples = null;
async function loadExample(name) {
  examples ??= fetch("examples.json").then((response) => response.json());
  const example = (await examples).find((each) => each.name === name);
  if (example && $("examples").value === name) loadProgram(example);
}
$("examples").addEventListener("change", () => loadExample($("examples").value));

async function share() {
  const fragment = await encodeShare({
    program: editor.state.doc.toString(),
    input: $("input").value,
    option: blankOption(),
  });
  const link = location.href.split("#")[0] + fragment;
  history.replaceState(null, "", fragment);
  $("share-link").value = link;
  $("share-link").hidden = false;
  $("share-link").select();
  try {
    await navigator.clipboard.writeText(link);
    $("share-note").textContent = "copied";
  } catch {
    $("share-note").textContent = "";
  }
  return link;
}

async function loadFromLocation() {
  const shared = await decodeShare(location.hash);
  if (shared) loadProgram(shared);
  else loadProgram(firstExample);
  return Boolean(shared);
}

window.addEventListener("hashchange", () => loadFromLocation());

// ---- the debugger -------------------------------------------------------------------------------
// The debugger's worker and module (built with threads) load when first used. A session starts
// stopped before the first statement; the terminal shows its output and takes its input.
let debugWorker = null;
let debugSession = null;

function debugCommand(message) {
  if (debugSession) debugWorker.postMessage(message);
}

// A line typed while debugging goes to the next ASK; the engine takes lines, so Ctrl-D gives an
// empty one.
function debugInput(bytes) {
  const line = bytes ? new TextDecoder().decode(bytes).replace(/\n$/, "") : "";
  debugCommand({ type: "input", line });
}

function showDebugging(on) {
  $("debugger").hidden = !on;
  $("run").disabled = on;
  $("debug").disabled = on;
  for (const id of ["debug-continue", "debug-pause", "debug-step", "debug-over", "debug-back"]) $(id).disabled = !on;
}

function startDebugging() {
  if (current || debugSession) return;
  if (!debugWorker) {
    debugWorker = new Worker("debug-worker.js");
    debugWorker.onmessage = (event) => onDebugMessage(event.data);
  }
  debugSession = { stops: 0, state: null, ended: null, error: null };
  playground.debugState = debugSession;
  output.reset();
  output.acceptInput(true);
  $("error-line").textContent = "";
  $("debug-status").textContent = "loading the debugger…";
  clearProblem(editor);
  showDebugging(true);
  debugWorker.postMessage({
    type: "start",
    source: editor.state.doc.toString(),
    input: inputFromBox() ? $("input").value : null,
    lines: breakpointLines(editor),
  });
}

function endDebugging(text) {
  if (!debugSession) return;
  debugWorker.postMessage({ type: "stop" });
  output.acceptInput(false);
  setDebugLine(editor, 0);
  showDebugging(false);
  $("debugger").hidden = false;
  $("debug-status").textContent = text;
  for (const id of ["debug-continue", "debug-pause", "debug-step", "debug-over", "debug-back"]) $(id).disabled = true;
  debugSession = null;
}

function onDebugMessage(message) {
  const session = debugSession;
  if (!session) return;
  switch (message.type) {
    case "stopped": {
      session.stops += 1;
      session.state = message;
      const where = message.frames[0];
      setDebugLine(editor, where ? where.line : 0);
      $("debug-status").textContent = `stopped: ${message.description}` + (message.text ? ` (${message.text})` : "");
      const table = $("debug-variables");
      table.replaceChildren();
      for (const { name, value } of message.variables) {
        const row = table.insertRow();
        row.insertCell().textContent = name;
        row.insertCell().textContent = boundedExcerpt(value, 120);
      }
      $("debug-path").replaceChildren(
        ...message.frames.map((frame) => {
          const item = document.createElement("li");
          item.textContent = frame.line ? `${frame.name} (line ${frame.line})` : frame.name;
          item.addEventListener("click", () => setDebugLine(editor, frame.line));
          return item;
        }),
      );
      break;
    }
    case "output":
      output.write(new TextEncoder().encode(message.text));
      break;
    case "note":
      output.notice(message.text);
      break;
    case "breakpoints":
      break;
    case "ended":
      session.ended = message.status;
      output.finish();
      endDebugging(message.status === -1 ? "ended" : `the run ended: exit status ${message.status}`);
      break;
    case "error":
      session.error = message.message;
      if (session.stops === 0 && !session.ended) {
        $("error-line").textContent = boundedExcerpt(`Error: ${message.message}`);
        endDebugging("could not start");
      } else {
        $("debug-status").textContent = message.message;
      }
      break;
  }
}

// ---- the reference ------------------------------------------------------------------------------
// Rendered from the guide when the page is built, and fetched when first opened.
let referenceLoaded = null;
function toggleReference() {
  const pane = $("reference");
  const open = pane.hidden;
  pane.hidden = !open;
  $("reference-toggle").setAttribute("aria-expanded", String(open));
  document.querySelector("main").classList.toggle("with-reference", open);
  if (open && !referenceLoaded) {
    referenceLoaded = fetch("reference.html")
      .then((response) => (response.ok ? response.text() : Promise.reject(new Error(response.statusText))))
      .then(
        (html) => (pane.innerHTML = html),
        (failure) => (pane.textContent = `The reference could not be loaded: ${failure.message}`),
      );
  }
  return referenceLoaded ?? Promise.resolve();
}

// ---- wiring ------------------------------------------------------------------------------------
$("run").addEventListener("click", () => runProgram());
$("stop").addEventListener("click", () => stopProgram());
$("share").addEventListener("click", () => share());
$("reference-toggle").addEventListener("click", () => toggleReference());
$("debug").addEventListener("click", () => startDebugging());
$("debug-continue").addEventListener("click", () => debugCommand({ type: "resume", action: "continue" }));
$("debug-step").addEventListener("click", () => debugCommand({ type: "resume", action: "step" }));
$("debug-over").addEventListener("click", () => debugCommand({ type: "resume", action: "stepOver" }));
$("debug-back").addEventListener("click", () => debugCommand({ type: "resume", action: "stepBack" }));
$("debug-pause").addEventListener("click", () => debugCommand({ type: "pause" }));
$("debug-end").addEventListener("click", () => (debugSession ? endDebugging("ended") : ($("debugger").hidden = true)));
$("blank-mode").addEventListener("change", showCommand);
$("blank-count").addEventListener("input", showCommand);
$("input-mode").addEventListener("change", showCommand);
if (!channel) $("input-mode").title = "Typing input while the program runs needs the page's service worker; reload the page";
$("budget").value = String(defaultBudget);
setBusy(false);

// What tests and the curious reach from the console.
const playground = {
  lastRun: null,
  runs: 0,
  run: runProgram,
  stop: stopProgram,
  share,
  load: loadProgram,
  loadExample,
  program: () => editor.state.doc.toString(),
  input: () => $("input").value,
  option: blankOption,
  screen: () => output.text(),
  debugState: null,
  liveInput: Boolean(channel),
  isReady: false,
  ready: null,
};
window.tarnPlayground = playground;

startWorker();
// readyMillis: from the start of the page load until a run can start.
playground.ready = Promise.all([workerReady, loadFromLocation()]).then(() => {
  playground.readyMillis = performance.now();
  playground.isReady = true;
});

// The service worker keeps the page offline and makes it cross-origin isolated. On the first
// visit it takes control after the page has loaded, so the page loads once more to be isolated
// (once a session: a browser that will not isolate the page gets no reload loop).
if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("sw.js").then(
    () => {
      if (self.crossOriginIsolated || sessionStorage.getItem("tarn-isolating")) return;
      const reload = () => {
        sessionStorage.setItem("tarn-isolating", "1");
        location.reload();
      };
      if (navigator.serviceWorker.controller) reload();
      else navigator.serviceWorker.addEventListener("controllerchange", reload);
    },
    () => {
      // Without a service worker the page still works; it is only not offline, and input is
      // given up front.
    },
  );
}
