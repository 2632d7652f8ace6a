#!/bin/sh
# Runs the dap-mode check in Emacs in batch. Exits 77 (skipped) without Emacs.
# Usage: run_emacs.sh TARN_DAP PROGRAM
set -eu
command -v emacs >/dev/null 2>&1 || { echo "emacs is not installed"; exit 77; }
exec emacs --batch -q -l "$(dirname "$0")/check_emacs.el" "$1" "$2"
