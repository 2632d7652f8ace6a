#!/usr/bin/env bash
# Makes the Debian package of the build with CPack, checks its fields and contents, unpacks it
# into a scratch root with dpkg, runs an example with the unpacked tarn, builds the consumer
# program against the unpacked library through its pkg-config file, and checks the unpacked
# docs' links.
#   check_deb.sh BUILD_DIR CONSUMER_SOURCE CXX_COMPILER
set -euo pipefail
build="$1"
consumer="$2"
cxx="$3"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
source "$here/common.sh"
tarn_scratch "$build"
tarn_quiet cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package"
deb="$(ls "$scratch"/package/tarn_*.deb)"

[ "$(dpkg-deb -f "$deb" Package)" = tarn ] || { echo "bad Package field"; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.0 ] || { echo "bad Version field"; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || { echo "no Depends on libc6"; exit 1; }
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents.txt"
missing=0
for file in ./usr/bin/tarn ./usr/bin/tarn-trace ./usr/share/man/man1/tarn.1 \
            ./usr/share/man/man1/tarn-trace.1 ./usr/share/doc/tarn/README.md \
            ./usr/share/doc/tarn/language.md ./usr/share/doc/tarn/examples/hello.tn \
            ./usr/share/tarn/editors/vim/syntax/tarn.vim ./usr/include/tarn/bigint/int.h \
            ./usr/lib/libtarn_bigint.a ./usr/lib/pkgconfig/tarn.pc \
            ./usr/lib/cmake/tarn/tarnConfig.cmake; do
  grep -qx "$file" "$scratch/contents.txt" || { echo "not in the package: $file"; missing=1; }
done
# Every program that is built is packaged, with its page (tarn-lsp once it exists).
for program in "$build"/src/driver/tarn-lsp "$build"/src/driver/*/tarn-lsp; do
  if [ -x "$program" ]; then
    grep -qx ./usr/bin/tarn-lsp "$scratch/contents.txt" || { echo "not packaged: tarn-lsp"; missing=1; }
  fi
done
[ "$missing" = 0 ]

root="$scratch/root"
dpkg -x "$deb" "$root"
examples="$root/usr/share/doc/tarn/examples"
(cd "$scratch" && "$root/usr/bin/tarn" "$examples/fizzbuzz.tn") >"$scratch/fizzbuzz.txt"
cmp "$scratch/fizzbuzz.txt" "$examples/fizzbuzz.out"

export PKG_CONFIG_PATH="$root/usr/lib/pkgconfig"
read -r -a cflags <<<"$(pkg-config --cflags tarn)"
read -r -a libs <<<"$(pkg-config --libs tarn)"
tarn_quiet "$cxx" -std=c++20 "${cflags[@]}" "$consumer/powers.cpp" "${libs[@]}" -o "$scratch/powers"
tarn_expect_powers "$scratch/powers"

bash "$here/check_doc_links.sh" "$root/usr/share/doc/tarn"
echo "Debian package OK: $(basename "$deb")"
