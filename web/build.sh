#!/usr/bin/env bash
# Builds the playground into build/web (or the folder given): the interpreter as a WebAssembly
# module with Emscripten, then the page with esbuild. The same build makes the tarn command for
# Node and puts it in web/npm/lib, where `npm pack` in web/npm takes it from. Needs emscripten, node-acorn, nodejs and
# npm (Debian packages); `npm ci` fetches the page's own packages on first use.
#
#   web/build.sh [output folder]          then serve it, e.g.
#   python3 -m http.server -d build/web -b 127.0.0.1 8000
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/build/web}")"
wasm="$root/build/wasm"

# Emscripten's JavaScript optimiser loads acorn from Debian's node module folder.
acorn="$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)"
if [ -n "$acorn" ]; then
  export NODE_PATH="$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}"
fi

threads="$root/build/wasm-threads"

emcmake cmake -S "$root/web" -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$wasm" -j "${TARN_WEB_JOBS:-6}"
# The debugger's module: the same libraries, built with threads.
emcmake cmake -S "$root/web" -B "$threads" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARN_WEB_THREADS=ON >/dev/null
cmake --build "$threads" -j "${TARN_WEB_JOBS:-6}" --target tarn_debug

cd "$root/web"
# node_modules follows package-lock.json: installed again only when the lock file has changed.
if ! cmp -s package-lock.json node_modules/.installed-lock.json 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-lock.json
fi
node build.mjs "$wasm" "$out" "$threads"
mkdir -p npm/lib
cp "$wasm/tarn-node.js" "$wasm/tarn-node.wasm" npm/lib/
cp "$root/docs/tarn.1" npm/tarn.1
