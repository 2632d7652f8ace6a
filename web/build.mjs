// Builds the page into one folder that any static file server can serve: the bundled page
// script (with CodeMirror), the worker, the WebAssembly module from the Emscripten build, the
// page and its style, the example programs, and a service worker that keeps it all offline.
// Prints what each file the page loads first weighs, as sent plain, with gzip and with brotli.
//
//   node build.mjs <emscripten build folder> <output folder> [<the threaded build's folder>]
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, gzipSync, constants } from "node:zlib";
import * as esbuild from "esbuild";
import { Marked } from "marked";

const here = dirname(fileURLToPath(import.meta.url));
const [wasmFolder, outFolder] = process.argv.slice(2).map((path) => resolve(path));
if (!wasmFolder || !outFolder) {
  console.error("usage: node build.mjs <emscripten build folder> <output folder>");
  process.exit(2);
}
const examplesFolder = join(here, "..", "examples");
mkdirSync(outFolder, { recursive: true });

// The programs of examples/, each with its input file when it has one: in examples.json, fetched
// when one is chosen; the page itself holds their names and the one it opens with.
const firstExample = "hello.tn";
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
writeFileSync(join(outFolder, "examples.json"), JSON.stringify(examples));
const examplesPlugin = {
  name: "tarn-examples",
  setup(build) {
    build.onResolve({ filter: /^tarn:examples$/ }, () => ({ path: "examples", namespace: "tarn" }));
    build.onLoad({ filter: /.*/, namespace: "tarn" }, () => {
      const first = examples.find((example) => example.name === firstExample) ?? examples[0];
      const contents = { names: examples.map((example) => example.name), first };
      return { contents: JSON.stringify(contents), loader: "json", watchFiles: [examplesFolder] };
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
// The debugger, loaded when first used: its worker, and the module built with threads (with the
// worker Emscripten starts each thread in).
const threadsFolder = process.argv[4] ? resolve(process.argv[4]) : null;
const debuggerFiles = threadsFolder ? ["debug-worker.js", "tarn-debug.js", "tarn-debug.wasm", "tarn-debug.worker.js"] : [];
if (threadsFolder) {
  await esbuild.build({ ...common, entryPoints: [join(here, "src", "debug-worker.js")], outfile: join(outFolder, "debug-worker.js") });
  for (const file of ["tarn-debug.js", "tarn-debug.wasm", "tarn-debug.worker.js"]) {
    copyFileSync(join(threadsFolder, file), join(outFolder, file));
  }
}
// Emscripten's optimiser leaves the names of its own code; esbuild's minifier takes a fifth off.
const glue = await esbuild.transform(readFileSync(join(wasmFolder, "tarn.js"), "utf8"), { minify: true, target: "es2020" });
writeFileSync(join(outFolder, "tarn.js"), glue.code);
copyFileSync(join(wasmFolder, "tarn.wasm"), join(outFolder, "tarn.wasm"));
copyFileSync(join(here, "index.html"), join(outFolder, "index.html"));
for (const [from, to] of [
  [join(here, "style.css"), "style.css"],
  [join(here, "node_modules", "@xterm", "xterm", "css", "xterm.css"), "xterm.css"],
]) {
  const sheet = await esbuild.transform(readFileSync(from, "utf8"), { loader: "css", minify: true });
  writeFileSync(join(outFolder, to), sheet.code);
}

// The language guide, and the page's compact reference made of some of its sections, both
// rendered from docs/language.md now, so that neither is a copy that can drift from it.
const guideText = readFileSync(join(here, "..", "docs", "language.md"), "utf8");
const slug = (text) => text.toLowerCase().replace(/<[^>]*>/g, "").replace(/[^a-z0-9 -]/g, "").replace(/ /g, "-");
const markdown = (linkBase) =>
  new Marked({
    renderer: {
      heading({ tokens, depth }) {
        const text = this.parser.parseInline(tokens);
        return `<h${depth} id="${slug(text)}">${text}</h${depth}>\n`;
      },
      link({ href, title, tokens }) {
        const text = this.parser.parseInline(tokens);
        // The guide's links within itself lead from the reference into the guide.
        const target = href.startsWith("#") ? linkBase + href : href;
        const external = linkBase ? ' target="_blank" rel="noopener"' : "";
        return `<a href="${target}"${title ? ` title="${title}"` : ""}${external}>${text}</a>`;
      },
    },
  });
const referenceSections = ["Statements", "Expressions", "Idioms"];
const sections = guideText.split(/^(?=## )/m);
const missing = referenceSections.filter((name) => !sections.some((section) => section.startsWith(`## ${name}\n`)));
if (missing.length > 0) {
  console.error(`docs/language.md has no section ${missing.join(", ")} for the reference`);
  process.exit(1);
}
const reference = referenceSections.map((name) => sections.find((section) => section.startsWith(`## ${name}\n`)));
writeFileSync(
  join(outFolder, "reference.html"),
  `<p class="reference-note">From the <a href="guide.html" target="_blank" rel="noopener">language guide</a>.</p>\n` +
    markdown("guide.html").parse(reference.join("\n")),
);
writeFileSync(
  join(outFolder, "guide.html"),
  `<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<meta name="viewport" content="width=device-width, initial-scale=1">\n` +
    `<title>The Tarn language</title>\n<link rel="icon" href="data:,">\n<link rel="stylesheet" href="style.css">\n</head>\n` +
    `<body class="guide">\n<p><a href="./">The playground</a></p>\n${markdown("").parse(guideText)}</body>\n</html>\n`,
);

// What the page loads before it is ready; the rest (the guide, the reference) when asked for.
const firstLoad = ["index.html", "xterm.css", "style.css", "app.js", "worker.js", "tarn.js", "tarn.wasm"];
const cached = [...firstLoad, "examples.json", "reference.html", "guide.html", ...debuggerFiles];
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
for (const file of [...firstLoad, "sw.js"]) {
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
