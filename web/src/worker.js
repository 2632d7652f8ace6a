// Runs programs for the page, one fresh instance of the interpreter module per run, so that no
// run sees the memory or state of the one before. The page compiles the module once and hands it
// over; instantiating it again costs a millisecond or two. A run is synchronous: to stop one, the
// page terminates this worker and starts another.
/* global createTarn */
importScripts("tarn.js");

let compiled = null;

function post(message, transfer) {
  self.postMessage(message, transfer || []);
}

const host = {
  output: (bytes) => post({ type: "output", bytes }, [bytes.buffer]),
  error: (bytes) => post({ type: "error", bytes }, [bytes.buffer]),
  clearOutput: () => post({ type: "clear" }),
  parseError: (offset, line, column, atEnd) =>
    post({ type: "parseError", offset, line, column, atEnd: Boolean(atEnd) }),
  progress: (steps) => post({ type: "progress", steps }),
  jump: (fromLine, label, toLine, comeFrom, count) =>
    post({ type: "jump", fromLine, label, toLine, comeFrom, count }),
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
  const started = performance.now();
  const status = tarn.ccall("tarnPlaygroundRun", "number", ["string", "number", "boolean"], [
    option,
    budget,
    jumps,
  ]);
  post({ type: "done", status, millis: performance.now() - started });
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
