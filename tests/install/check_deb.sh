#!/usr/bin/env bash
# Makes the Debian package of the build with CPack, checks its fields and contents, installs it
# with dpkg -i into a scratch root (a dpkg database of its own; the dependencies are checked
# against this machine instead), runs an example with the installed tarn, builds the consumer
# program against the installed library through its pkg-config file, checks the installed docs'
# links, and removes the package again with dpkg -r.
#   check_deb.sh BUILD_DIR CONSUMER_SOURCE CXX_COMPILER PROGRAM...
set -euo pipefail
build="$1"
consumer="$2"
cxx="$3"
shift 3
programs=("$@")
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
for program in "${programs[@]}"; do
  for file in "./usr/bin/$program" "./usr/share/man/man1/$program.1"; do
    grep -qx "$file" "$scratch/contents.txt" || { echo "not in the package: $file"; missing=1; }
  done
done
for file in ./usr/share/doc/tarn/README.md \
            ./usr/share/doc/tarn/language.md ./usr/share/doc/tarn/examples/hello.tn \
            ./usr/share/tarn/editors/vim/syntax/tarn.vim ./usr/include/tarn/bigint/int.h \
            ./usr/lib/libtarn_bigint.a ./usr/lib/pkgconfig/tarn.pc \
            ./usr/lib/cmake/tarn/tarnConfig.cmake; do
  grep -qx "$file" "$scratch/contents.txt" || { echo "not in the package: $file"; missing=1; }
done
[ "$missing" = 0 ]

# Every dependency is a package this machine has, so the package installs here.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | while read -r dependency; do
  dpkg-query -W -f='${Status}\n' "$dependency" 2>/dev/null | grep -q 'install ok installed' ||
    { echo "dependency not installed here: $dependency"; exit 1; }
done

root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root=(dpkg --root="$root" --log=/dev/null --force-not-root --force-script-chrootless)
tarn_quiet "${dpkg_root[@]}" --force-depends -i "$deb"
examples="$root/usr/share/doc/tarn/examples"
(cd "$scratch" && "$root/usr/bin/tarn" "$examples/fizzbuzz.tn") >"$scratch/fizzbuzz.txt"
cmp "$scratch/fizzbuzz.txt" "$examples/fizzbuzz.out"

export PKG_CONFIG_PATH="$root/usr/lib/pkgconfig"
read -r -a cflags <<<"$(pkg-config --cflags tarn)"
read -r -a libs <<<"$(pkg-config --libs tarn)"
tarn_quiet "$cxx" -std=c++20 "${cflags[@]}" "$consumer/powers.cpp" "${libs[@]}" -o "$scratch/powers"
tarn_expect_powers "$scratch/powers"

bash "$here/check_doc_links.sh" "$root/usr/share/doc/tarn"

tarn_quiet "${dpkg_root[@]}" -r tarn
left=""
if [ -d "$root/usr" ]; then left="$(find "$root/usr" -type f | head -n 5)"; fi
[ -z "$left" ] || { echo "left behind by dpkg -r: $left"; exit 1; }
echo "Debian package OK: $(basename "$deb")"
