// Runs programs for the page, one fresh instance of the interpreter module per run, so that no
// run sees the memory or state of the one before. The page compiles the module once and hands it
// over, so a run only instantiates it (a whole run of hello.tn takes about 15 ms from the click).
// A run is synchronous: to stop one, the page terminates this worker and starts another.
/* global createTarn */
importScripts("tarn.js");

let compiled = null;

function post(message, transfer) {
  self.postMessage(message, transfer || []);
}

// Output goes to the page in batches, at most one every batchInterval milliseconds (and before
// every other message, so that order is kept): a program that writes as fast as it can would
// otherwise queue messages faster than the page can take them, and a click on Stop would wait
// behind them. Output written within batchInterval of the last batch waits for the next write or
// message, or the end of the run. Past sendLimit bytes a run's output is only counted; the page
// shows less than that.
const batchInterval = 30;
const sendLimit = 1 << 24;
let parts = [];
let lastPost = 0;
let sent = 0;
let dropped = 0;
let jumpsSoFar = [];

function postBatch() {
  if (parts.length > 0) {
    const buffers = parts.filter((part) => part !== "clear").map((part) => part.buffer);
    post({ type: "batch", parts }, buffers);
    parts = [];
  }
  lastPost = performance.now();
}

function postSoon() {
  if (performance.now() - lastPost >= batchInterval) postBatch();
}

const host = {
  output(bytes) {
    const room = sendLimit - sent;
    if (room <= 0) {
      dropped += bytes.length;
    } else {
      const part = bytes.length <= room ? bytes : bytes.slice(0, room);
      parts.push(part);
      sent += part.length;
      dropped += bytes.length - part.length;
    }
    postSoon();
  },
  error(bytes) {
    postBatch();
    post({ type: "error", bytes }, [bytes.buffer]);
  },
  clearOutput() {
    // Clears with no output between them are one clear.
    if (parts[parts.length - 1] !== "clear") parts.push("clear");
    postSoon();
  },
  parseError(offset, line, column, atEnd) {
    postBatch();
    post({ type: "parseError", offset, line, column, atEnd: Boolean(atEnd) });
  },
  runFailed(failingLine, culpritLine) {
    postBatch();
    post({ type: "runFailed", failingLine, culpritLine });
  },
  // The jumps so far arrive one by one just before the count of steps, which carries them.
  progress(steps) {
    postBatch();
    post({ type: "progress", steps, jumps: jumpsSoFar });
    jumpsSoFar = [];
  },
  jump(fromLine, label, toLine, comeFrom, count) {
    jumpsSoFar.push({ fromLine, label, toLine, comeFrom, count });
  },
};

async function run({ source, input, option, budget, jumps }) {
  const tarn = await createTarn({
    host,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
  });
  tarn.FS.writeFile("/program.tn", source);
  tarn.FS.writeFile("/input", input);
  sent = 0;
  dropped = 0;
  jumpsSoFar = [];
  const started = performance.now();
  const status = tarn.ccall("tarnPlaygroundRun", "number", ["string", "number", "boolean"], [
    option,
    budget,
    jumps,
  ]);
  const millis = performance.now() - started;
  postBatch();
  post({ type: "done", status, millis, dropped });
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === "init") {
    compiled = message.module;
    post({ type: "ready" });
  } else if (message.type === "run") {
    run(message).catch((failure) => post({ type: "crash", message: String(failure) }));
  }
};
