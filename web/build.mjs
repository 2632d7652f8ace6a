// Builds the page into one folder that any static file server can serve: the bundled page
// script (with CodeMirror), the worker, the WebAssembly module from the Emscripten build, the
// page and its style, the example programs, and a service worker that keeps it all offline.
// Prints what each file weighs, as sent plain, with gzip and with brotli.
//
//   node build.mjs <emscripten build folder> <output folder>
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, gzipSync, constants } from "node:zlib";
import * as esbuild from "esbuild";

const here = dirname(fileURLToPath(import.meta.url));
const [wasmFolder, outFolder] = process.argv.slice(2).map((path) => resolve(path));
if (!wasmFolder || !outFolder) {
  console.error("usage: node build.mjs <emscripten build folder> <output folder>");
  process.exit(2);
}
const examplesFolder = join(here, "..", "examples");
mkdirSync(outFolder, { recursive: true });

// The programs of examples/, each with its input file when it has one.
const examplesPlugin = {
  name: "tarn-examples",
  setup(build) {
    build.onResolve({ filter: /^tarn:examples$/ }, () => ({ path: "examples", namespace: "tarn" }));
    build.onLoad({ filter: /.*/, namespace: "tarn" }, () => {
      const examples = readdirSync(examplesFolder)
        .filter((name) => name.endsWith(".tn"))
        .sort()
        .map((name) => {
          const inputFile = join(examplesFolder, name.replace(/\.tn$/, ".in"));
          return {
            name,
            program: readFileSync(join(examplesFolder, name), "utf8"),
            input: existsSync(inputFile) ? readFileSync(inputFile, "utf8") : "",
          };
        });
      return { contents: JSON.stringify(examples), loader: "json", watchFiles: [examplesFolder] };
    });
  },
};

const common = { bundle: true, minify: true, target: "es2020", logLevel: "warning" };
await esbuild.build({
  ...common,
  entryPoints: [join(here, "src", "app.js")],
  outfile: join(outFolder, "app.js"),
  format: "iife",
  plugins: [examplesPlugin],
});
await esbuild.build({ ...common, entryPoints: [join(here, "src", "worker.js")], outfile: join(outFolder, "worker.js") });
copyFileSync(join(wasmFolder, "tarn.js"), join(outFolder, "tarn.js"));
copyFileSync(join(wasmFolder, "tarn.wasm"), join(outFolder, "tarn.wasm"));
copyFileSync(join(here, "index.html"), join(outFolder, "index.html"));
copyFileSync(join(here, "style.css"), join(outFolder, "style.css"));

const cached = ["index.html", "style.css", "app.js", "worker.js", "tarn.js", "tarn.wasm"];
const hash = createHash("sha256");
for (const file of cached) hash.update(readFileSync(join(outFolder, file)));
await esbuild.build({
  ...common,
  entryPoints: [join(here, "src", "service-worker.js")],
  outfile: join(outFolder, "sw.js"),
  define: {
    CACHE_VERSION: JSON.stringify(hash.digest("hex").slice(0, 16)),
    CACHED_FILES: JSON.stringify(["./", ...cached]),
  },
});

const weights = {};
for (const file of [...cached, "sw.js"]) {
  const bytes = readFileSync(join(outFolder, file));
  weights[file] = {
    plain: bytes.length,
    gzip: gzipSync(bytes, { level: 9 }).length,
    brotli: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  };
}
writeFileSync(join(outFolder, "weights.json"), JSON.stringify(weights, null, 2) + "\n");
const total = (kind) => Object.values(weights).reduce((sum, weight) => sum + weight[kind], 0);
const kb = (bytes) => (bytes / 1024).toFixed(1).padStart(7);
console.log(`${"file".padEnd(12)}   plain KiB    gzip KiB  brotli KiB`);
for (const [file, weight] of Object.entries(weights)) {
  console.log(`${basename(file).padEnd(12)} ${kb(weight.plain)}     ${kb(weight.gzip)}     ${kb(weight.brotli)}`);
}
console.log(`${"total".padEnd(12)} ${kb(total("plain"))}     ${kb(total("gzip"))}     ${kb(total("brotli"))}`);
