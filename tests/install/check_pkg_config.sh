#!/usr/bin/env bash
# Installs the build into a scratch prefix and compiles the consumer program with nothing but
# the flags of the installed pkg-config file, then runs it.
#   check_pkg_config.sh BUILD_DIR CONSUMER_SOURCE CXX_COMPILER
set -euo pipefail
build="$1"
consumer="$2"
cxx="$3"
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
tarn_scratch "$build"
tarn_install "$build" "$scratch/prefix"
# The installed tree may move: the file finds its prefix from its own place.
mv "$scratch/prefix" "$scratch/moved"
pcdir="$(dirname "$(ls "$scratch"/moved/lib*/pkgconfig/tarn.pc)")"
export PKG_CONFIG_PATH="$pcdir"
[ "$(pkg-config --modversion tarn)" = 1.0.0 ] || { echo "version: $(pkg-config --modversion tarn)"; exit 1; }
read -r -a cflags <<<"$(pkg-config --cflags tarn)"
read -r -a libs <<<"$(pkg-config --libs tarn)"
tarn_quiet "$cxx" -std=c++20 "${cflags[@]}" "$consumer/powers.cpp" "${libs[@]}" -o "$scratch/powers"
tarn_expect_powers "$scratch/powers"
echo "pkg-config consumer OK"
