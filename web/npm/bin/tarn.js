#!/usr/bin/env node
// The tarn command: the interpreter compiled to WebAssembly, run with this process's arguments,
// files and standard streams; its exit status is tarn's.
"use strict";
const { readFileSync } = require("node:fs");
const { join } = require("node:path");
const v8 = require("node:v8");
const createTarnCommand = require("../lib/tarn-node.js");

// Compiled with the optimising compiler from the start. By default V8 first compiles WebAssembly
// with its baseline compiler and optimises a function only when it is called often; the
// interpreter's run loop is one call that lasts the whole run, so it would never be optimised: a
// counting loop ran 5 times slower that way.
v8.setFlagsFromString("--no-wasm-dynamic-tiering");

createTarnCommand({
  wasmBinary: readFileSync(join(__dirname, "..", "lib", "tarn-node.wasm")),
  thisProgram: "tarn",
  arguments: process.argv.slice(2),
});
