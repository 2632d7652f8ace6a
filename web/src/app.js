// The playground page: the editor, the run controls, input and output, and the worker that runs
// the interpreter.
import examples from "tarn:examples";
import { clearProblem, createEditor, setProgramText, showParseError, showRunError } from "./editor.js";
import { JumpMap } from "./jump-map.js";
import { OutputView } from "./output-view.js";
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
    (module) => started.postMessage({ type: "init", module }),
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
    case "progress":
      run.steps = message.steps;
      run.counted = true;
      run.jumps = message.jumps;
      showRunning(run);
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
const output = new OutputView($("output"));
let jumpMap = null;
// The jumps belong to the text that ran: an edit takes them away.
const editor = createEditor($("editor"), {
  onRun: () => runProgram(),
  onChange: (update) => (update.docChanged && !current ? jumpMap?.setJumps([]) : jumpMap?.draw()),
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

function showCommand() {
  const option = blankOption();
  $("blank-count").hidden = $("blank-mode").value !== "-#";
  $("command").textContent = `tarn ${option ? option + " " : ""}program.tn < input`;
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
    started: performance.now(),
  };
  run.result = new Promise((resolve) => (run.resolve = resolve));
  current = run;
  output.reset();
  $("error-line").textContent = "";
  $("status").textContent = "starting…";
  $("status").className = "";
  clearProblem(editor);
  jumpMap.setJumps([]);
  setBusy(true);
  await workerReady;
  if (current !== run) return run.result;
  worker.postMessage({
    type: "run",
    source: sourceBytes,
    input: new TextEncoder().encode($("input").value),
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

function finishRun(run, { status, millis = null, stopped = false, crash = null }) {
  if (current !== run) return;
  current = null;
  output.finish();
  const errorText = new TextDecoder().decode(joinBytes(run.errorBytes));
  $("error-line").textContent = errorText;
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
function loadProgram({ name = "", program, input = "", option = "" }) {
  setProgramText(editor, program);
  $("examples").value = examples.some((each) => each.name === name) ? name : "";
  $("input").value = input;
  setBlankOption(option);
  output.reset();
  $("error-line").textContent = "";
  $("status").textContent = "";
  jumpMap.setJumps([]);
}

for (const example of examples) {
  const choice = document.createElement("option");
  choice.value = example.name;
  choice.textContent = example.name;
  $("examples").append(choice);
}
$("examples").addEventListener("change", () => {
  const example = examples.find((each) => each.name === $("examples").value);
  if (example) loadProgram(example);
});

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
  else loadProgram(examples.find((each) => each.name === "hello.tn") ?? examples[0]);
  return Boolean(shared);
}

window.addEventListener("hashchange", () => loadFromLocation());

// ---- wiring ------------------------------------------------------------------------------------
$("run").addEventListener("click", () => runProgram());
$("stop").addEventListener("click", () => stopProgram());
$("share").addEventListener("click", () => share());
$("blank-mode").addEventListener("change", showCommand);
$("blank-count").addEventListener("input", showCommand);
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
  program: () => editor.state.doc.toString(),
  input: () => $("input").value,
  option: blankOption,
  ready: null,
};
window.tarnPlayground = playground;

startWorker();
playground.ready = Promise.all([workerReady, loadFromLocation()]).then(() => true);

if ("serviceWorker" in navigator) {
  navigator.serviceWorker.register("sw.js").catch(() => {
    // Without a service worker the page still works; it is only not offline.
  });
}
