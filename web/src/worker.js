// Runs programs for the page, one fresh instance of the interpreter module per run, so that no
// run sees the memory or state of the one before. The page compiles the module once and hands it
// over, so a run only instantiates it (a whole run of hello.tn takes about 15 ms from the click).
// A run is synchronous: to stop one, the page terminates this worker and starts another.
//
// Standard input is either bytes given up front (a pasted file: the input ends where they end)
// or the lines typed in the page's terminal. For those, a read that finds nothing waits: the
// worker asks the page for input and blocks in Atomics.wait on memory it shares with the page,
// which writes the bytes there and wakes it (see the input channel in app.js). The module's run
// stays one synchronous call, so the interpreter's speed and its native exceptions are kept.
/* global createTarn */
importScripts("tarn.js");

let compiled = null;

let quiet = false; // while warming up
function post(message, transfer) {
  if (!quiet) self.postMessage(message, transfer || []);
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
// The input channel: control[0] is 0 while the worker waits, 1 when the page has put
// control[1] bytes in `data`, 2 at the end of input.
let channel = null;
let upFront = null;
let upFrontAt = 0;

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

function readInput(target) {
  if (upFront) {
    const count = Math.min(target.length, upFront.length - upFrontAt);
    target.set(upFront.subarray(upFrontAt, upFrontAt + count));
    upFrontAt += count;
    return count;
  }
  if (!channel) return 0;
  postBatch();
  Atomics.store(channel.control, 0, 0);
  post({ type: "wantInput", room: Math.min(target.length, channel.data.length) });
  Atomics.wait(channel.control, 0, 0);
  if (Atomics.load(channel.control, 0) === 2) return 0;
  const count = channel.control[1];
  target.set(channel.data.subarray(0, count));
  return count;
}

const host = {
  input: readInput,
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
  // The steps so far and every jump's lines and count; the texts only of jumps new since the
  // last time.
  progress(steps, numbers, fresh) {
    postBatch();
    post({ type: "progress", steps, numbers, fresh }, [numbers.buffer]);
  },
};

// One run in a fresh instance of the module; resolves with tarn's status and the time it took.
async function runOnce(source, input, option, budget, jumps) {
  const tarn = await createTarn({
    host,
    source,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
  });
  upFront = input;
  upFrontAt = 0;
  sent = 0;
  dropped = 0;
  const started = performance.now();
  const status = tarn.ccall("tarnPlaygroundRun", "number", ["string", "number", "boolean"], [
    option,
    budget,
    jumps,
  ]);
  return { status, millis: performance.now() - started };
}

async function run({ source, input, option, budget, jumps }) {
  const { status, millis } = await runOnce(source, input, option, budget, jumps);
  postBatch();
  post({ type: "done", status, millis, dropped });
}

// The browser compiles WebAssembly quickly at first and optimises a function once it has run a
// while, for the calls after that; the interpreter's loop is one call for a whole run, so a user's
// first run would go at the unoptimised speed from start to end (about twice as slow). A short
// loop, unobserved and then observed, gets both of the loop's forms optimised first, while
// nobody waits: it runs before the first run the page asks for, in a few milliseconds.
const warmUpProgram = "19 NOTE x 20 NOTE x CALL 0 i COME FROM 20 + SGN (30000 - i) 21 CALL i + 1 i";
async function warmUp() {
  quiet = true;
  try {
    for (const jumps of [false, true]) {
      await runOnce(new TextEncoder().encode(warmUpProgram), new Uint8Array(0), "", jumps ? 1e6 : 0, jumps);
    }
  } finally {
    quiet = false;
    parts = [];
  }
}

let warmedUp = null;
self.onmessage = (event) => {
  const message = event.data;
  if (message.type === "init") {
    compiled = message.module;
    channel = message.channel;
    post({ type: "ready" });
    warmedUp = message.warmUp ? warmUp().catch(() => {}) : Promise.resolve();
  } else if (message.type === "run") {
    warmedUp
      .then(() => run(message))
      .catch((failure) => post({ type: "crash", message: String(failure) }));
  }
};
