// Drives tarn-dap with the VS Code team's adapter test client (@vscode/debugadapter-testsupport).
// Usage: node vscode_client_test.js TARN_DAP
'use strict';

const assert = require('assert');
const path = require('path');
const { DebugClient } = require('@vscode/debugadapter-testsupport');

const adapter = process.argv[2];
const program = path.join(__dirname, 'loop.tn');
const endless = path.join(__dirname, 'endless.tn');

async function session(body) {
  // The client starts `runtime executable`: tarn-dap takes --stdio as that argument.
  const dc = new DebugClient(adapter, '--stdio', 'tarn');
  dc.defaultTimeout = 10000;
  // Output as it comes, by category: an assertion made later still sees it.
  dc.outputs = { stdout: '', stderr: '', console: '' };
  dc.on('output', (event) => { dc.outputs[event.body.category] += event.body.output; });
  if (process.env.TARN_DAP_TRACE) dc.on('stopped', (event) => console.log('stopped', JSON.stringify(event.body)));
  await dc.start();
  try {
    await body(dc);
  } finally {
    if (dc.disconnected) dc.stopAdapter();
    else await dc.stop();
  }
}

// Launches, sets what `configure` sets once the adapter asks, and finishes configuration.
// Returns a function that sends configurationDone, for stoppedAt.
function launch(dc, args, configure) {
  return () =>
    Promise.all([
      dc.waitForEvent('initialized').then(() => (configure ? configure() : null)).then(() => dc.configurationDoneRequest()),
      dc.launch(args),
    ]);
}

// Waits for the stop that `request` (a function sending the request) leads to. The wait starts
// before the request goes out: a stop can arrive in the same read as the response.
async function stoppedAt(dc, reason, line, request) {
  const waiting = dc.waitForEvent('stopped');
  if (request) await request();
  const event = await waiting;
  assert.strictEqual(event.body.reason, reason, JSON.stringify(event.body));
  const trace = await dc.stackTraceRequest({ threadId: 1 });
  if (line !== undefined) assert.strictEqual(trace.body.stackFrames[0].line, line, JSON.stringify(trace.body));
  return { event, frames: trace.body.stackFrames };
}

async function values(dc, frameId = 0) {
  const scopes = await dc.scopesRequest({ frameId });
  const [variables, comeFroms] = scopes.body.scopes;
  const shown = await dc.variablesRequest({ variablesReference: variables.variablesReference });
  const result = {};
  for (const v of shown.body.variables) result[v.name] = v.value;
  return { values: result, scopes: { variables, comeFroms } };
}

const tests = {
  async 'line breakpoint with a condition, variables and evaluate'(dc) {
    // Line 9 adds i to the sum; the condition i // 3 is not zero from i = 3 on.
    await stoppedAt(dc, 'breakpoint', 2, launch(dc, { program }, () =>
      dc.setBreakpointsRequest({ source: { path: program }, breakpoints: [{ line: 9, condition: 'i // 3' }, { line: 2 }] })));
    await stoppedAt(dc, 'breakpoint', 9, () => dc.continueRequest({ threadId: 1 }));
    const { values: shown } = await values(dc);
    assert.deepStrictEqual({ i: shown.i, sum: shown.sum }, { i: '3', sum: '3' });
    const evaluated = await dc.evaluateRequest({ expression: 'sum * 100 + i', frameId: 0, context: 'watch' });
    assert.strictEqual(evaluated.body.result, '303');
    await assert.rejects(dc.evaluateRequest({ expression: 'sum +', frameId: 0, context: 'watch' }));
    // A variable no COME FROM reads can be set; one the loop's COME FROM reads cannot.
    const { scopes } = await values(dc);
    const ref = scopes.variables.variablesReference;
    assert.strictEqual((await dc.setVariableRequest({ variablesReference: ref, name: 'sum', value: 'sum * 100' })).body.value, '300');
    await assert.rejects(dc.setVariableRequest({ variablesReference: ref, name: 'i', value: '9' }), /read by the label expression/);
    await stoppedAt(dc, 'breakpoint', 9, () => dc.continueRequest({ threadId: 1 }));
    assert.strictEqual((await values(dc)).values.sum, '303');
  },

  async 'a line without a statement answers unverified with the nearest line'(dc) {
    let answer;
    await stoppedAt(dc, 'breakpoint', 8, launch(dc, { program }, async () => {
      answer = await dc.setBreakpointsRequest({ source: { path: program }, breakpoints: [{ line: 16 }, { line: 8 }] });
    }));
    assert.deepStrictEqual(answer.body.breakpoints.map((b) => [b.verified, b.line]), [[false, 15], [true, 8]]);
  },

  async 'label breakpoint, the frames of the last jumps and stepping back across a jump'(dc) {
    let stop = await stoppedAt(dc, 'function breakpoint', 10,
      launch(dc, { program }, () => dc.setFunctionBreakpointsRequest({ breakpoints: [{ name: '20' }] })));
    // On the first pass, only the jump over the spare label.
    assert.strictEqual(stop.frames.length, 2);
    assert.match(stop.frames[1].name, /\(label 1\)/);
    await stoppedAt(dc, 'function breakpoint', 10, () => dc.continueRequest({ threadId: 1 }));
    stop = await stoppedAt(dc, 'function breakpoint', 10, () => dc.continueRequest({ threadId: 1 }));
    // Two jumps back to the head of the loop so far, newest first, each shown at the
    // statement whose label sent control, and the first jump last.
    assert.strictEqual(stop.frames.length, 4);
    assert.strictEqual(stop.frames[3].line, 4);
    for (const frame of stop.frames.slice(1, 3)) {
      assert.strictEqual(frame.line, 10);
      assert.match(frame.name, /20 NOTE .*-> COME FROM .*\(label 20\)/);
    }
    // The variables of a jump's frame are those of its moment.
    assert.strictEqual((await values(dc, 1)).values.i, '2');
    assert.strictEqual((await values(dc, 2)).values.i, '1');
    // Step: control goes to the COME FROM; step back: to the statement that sent it there.
    await stoppedAt(dc, 'step', 7, () => dc.stepInRequest({ threadId: 1 }));
    stop = await stoppedAt(dc, 'step', 10, () => dc.stepBackRequest({ threadId: 1 }));
    assert.strictEqual((await values(dc)).values.i, '3');
    // Reverse continue finds the previous hit of the breakpoint.
    await stoppedAt(dc, 'function breakpoint', 10, () => dc.reverseContinueRequest({ threadId: 1 }));
    assert.strictEqual((await values(dc)).values.i, '2');
  },

  async 'step and step over a loop'(dc) {
    await stoppedAt(dc, 'entry', 1, launch(dc, { program, stopOnEntry: true }));
    await stoppedAt(dc, 'step', 2, () => dc.nextRequest({ threadId: 1 }));
    await dc.setBreakpointsRequest({ source: { path: program }, breakpoints: [{ line: 10 }] });
    await stoppedAt(dc, 'breakpoint', 10, () => dc.continueRequest({ threadId: 1 }));
    await dc.setBreakpointsRequest({ source: { path: program }, breakpoints: [] });
    // Over the foot of the loop: stops at the statement after it, once the loop is done.
    await stoppedAt(dc, 'step', 11, () => dc.nextRequest({ threadId: 1 }));
    assert.deepStrictEqual((await values(dc)).values, { i: '5', sum: '15', target: 'no value' });
    await stoppedAt(dc, 'step', 12, () => dc.stepInRequest({ threadId: 1 }));
    assert.strictEqual(dc.outputs.stdout, 'done\n');
  },

  async 'data breakpoints on a variable and on the label a COME FROM names'(dc) {
    await stoppedAt(dc, 'entry', 1, launch(dc, { program, stopOnEntry: true }));
    const { scopes } = await values(dc);
    const onSum = await dc.dataBreakpointInfoRequest({ variablesReference: scopes.variables.variablesReference, name: 'sum' });
    const named = await dc.variablesRequest({ variablesReference: scopes.comeFroms.variablesReference });
    const loop = named.body.variables.find((v) => v.name.includes('7:1'));
    assert.ok(loop, JSON.stringify(named.body));
    const onLoop = await dc.dataBreakpointInfoRequest({ variablesReference: scopes.comeFroms.variablesReference, name: loop.name });
    await dc.setDataBreakpointsRequest({ breakpoints: [{ dataId: onSum.body.dataId }] });
    await stoppedAt(dc, 'data breakpoint', 4, () => dc.continueRequest({ threadId: 1 }));  // sum = 0 at line 3
    await stoppedAt(dc, 'data breakpoint', 10, () => dc.continueRequest({ threadId: 1 }));  // sum = 1
    await dc.setDataBreakpointsRequest({ breakpoints: [{ dataId: onLoop.body.dataId }] });
    // The loop's COME FROM names 20 until i reaches 5, then 21.
    const { event } = await stoppedAt(dc, 'data breakpoint', 9, () => dc.continueRequest({ threadId: 1 }));
    assert.match(event.body.description, /changed from 20 to 21/);
    assert.strictEqual((await values(dc)).values.i, '5');
  },

  async 'stop on failure at the failing statement with the COME FROM to blame'(dc) {
    const { event } = await stoppedAt(dc, 'exception', 15, launch(dc, { program }));
    assert.match(event.body.description, /No statement with label 99/);
    assert.match(event.body.text, /COME FROM target at 14:1 has the value 99/);
    await stoppedAt(dc, 'step', 14, () => dc.stepBackRequest({ threadId: 1 }));
    await stoppedAt(dc, 'exception', 15, () => dc.continueRequest({ threadId: 1 }));
    const exited = dc.waitForEvent('exited');
    await dc.continueRequest({ threadId: 1 });
    assert.strictEqual((await exited).body.exitCode, 1);
    assert.strictEqual(dc.outputs.stderr, 'Error: No statement with label 99\n');
  },

  async 'pause answers in an endless loop; disconnect ends the run'(dc) {
    await launch(dc, { program: endless })();
    await new Promise((resolve) => setTimeout(resolve, 200));
    await stoppedAt(dc, 'pause', undefined, () => dc.pauseRequest({ threadId: 1 }));
    const { values: shown } = await values(dc);
    assert.ok(Number(shown.n) > 0, JSON.stringify(shown));
    await dc.continueRequest({ threadId: 1 });
    // The adapter ends once the client has disconnected, the run with it.
    const exit = new Promise((resolve) => dc._adapterProcess.on('exit', resolve));
    await dc.disconnectRequest({});
    assert.strictEqual(await exit, 0);
    dc.disconnected = true;
  },
};

let finished = false;
// A promise that never settles empties the event loop and would end the run quietly.
process.on('beforeExit', () => {
  if (!finished) {
    console.log('FAIL a test stopped without finishing');
    process.exit(1);
  }
});

(async () => {
  let failed = 0;
  for (const [name, body] of Object.entries(tests)) {
    if (process.env.TARN_DAP_ONLY && !name.includes(process.env.TARN_DAP_ONLY)) continue;
    try {
      await session(body);
      console.log(`ok   ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`FAIL ${name}\n${error.stack}`);
    }
  }
  finished = true;
  process.exit(failed ? 1 : 0);
})();
