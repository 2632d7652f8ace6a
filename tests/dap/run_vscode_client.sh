#!/bin/sh
# Runs the VS Code test client against tarn-dap: installs the client locked in package-lock.json
# into NPM_DIR from npm when it is not there yet. Exits 77 (skipped) without node or npm.
# Usage: run_vscode_client.sh TARN_DAP NPM_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
adapter=$1
npm_dir=$2
command -v node >/dev/null 2>&1 || { echo "node is not installed"; exit 77; }
if [ ! -f "$npm_dir/node_modules/@vscode/debugadapter-testsupport/package.json" ]; then
  command -v npm >/dev/null 2>&1 || { echo "npm is not installed"; exit 77; }
  mkdir -p "$npm_dir"
  cp "$here/package.json" "$here/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error) || { echo "cannot install the client from npm"; exit 77; }
fi
NODE_PATH="$npm_dir/node_modules" exec node "$here/vscode_client_test.js" "$adapter"
