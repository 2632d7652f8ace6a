#!/usr/bin/env bash
# The Debian packages as a user would build them: dpkg-buildpackage on a copy of the source
# tree as a fresh clone has it (the files git tracks, as they are now, and no build folders),
# lintian with no errors and no warnings, the fields and contents, an install into a scratch
# root with a dpkg database of its own (the dependencies are this machine's), an example run
# with the installed tarn, a consumer built through the installed pkg-config file, the installed
# docs' links, and a removal that leaves the root as it was.
#   check_deb.sh SOURCE_DIR BUILD_DIR CONSUMER_SOURCE CXX_COMPILER PROGRAM...
set -euo pipefail
source_dir="$1"
build="$2"
consumer="$3"
cxx="$4"
shift 4
programs=("$@")
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
source "$here/common.sh"
if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $source_dir is not a git checkout, so what a fresh clone holds is unknown"
  exit 77
fi
tarn_scratch "$build"
mkdir "$scratch/src"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  (cd "$source_dir" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
  tar -xf - -C "$scratch/src"

# This checks the packaging, not the code: built without optimisation, the packages take a
# fraction of the time that the optimised build of a real release does.
(cd "$scratch/src" &&
  DEB_BUILD_OPTIONS="noopt nocheck parallel=4" tarn_quiet dpkg-buildpackage -us -uc -b)
changes="$scratch/tarn_1.0.0_$(dpkg --print-architecture).changes"
deb_tarn="$(ls "$scratch"/tarn_1.0.0_*.deb)"
deb_dev="$(ls "$scratch"/libtarn-dev_1.0.0_*.deb)"

status=0
lintian --fail-on error,warning "$changes" >"$scratch/lintian.txt" 2>&1 || status=$?
# Its own remark on running as root is not about the packages.
sed -i '/^running with root privileges/d' "$scratch/lintian.txt"
echo "lintian: exit status $status, $(wc -l <"$scratch/lintian.txt") lines of output"
cat "$scratch/lintian.txt"
[ "$status" = 0 ] || exit 1

fail() { echo "$*"; exit 1; }
for deb in "$deb_tarn" "$deb_dev"; do
  [ "$(dpkg-deb -f "$deb" Maintainer)" = "tarn developers <maintainers@tarn.invalid>" ] ||
    fail "bad Maintainer in $deb"
  [ "$(dpkg-deb -f "$deb" Version)" = 1.0.0 ] || fail "bad Version in $deb"
done
grep -q 'libc6' <<<"$(dpkg-deb -f "$deb_tarn" Depends)" || fail "no Depends on libc6"

contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
contents "$deb_tarn" >"$scratch/tarn.txt"
contents "$deb_dev" >"$scratch/dev.txt"
expect() {  # expect LIST FILE...: each FILE is in the package whose contents are LIST
  local list="$1" file
  shift
  for file in "$@"; do grep -qx "$file" "$list" || fail "not in $(basename "$list"): $file"; done
}
description="$(dpkg-deb -f "$deb_tarn" Description)"
for program in "${programs[@]}"; do
  expect "$scratch/tarn.txt" "/usr/bin/$program" "/usr/share/man/man1/$program.1.gz"
  grep -q "^ *$program: " <<<"$description" || fail "the description does not name $program"
done
# Nothing in /usr/bin that the build did not make, so nothing the description misses.
[ "$(grep -c '^/usr/bin/.' "$scratch/tarn.txt")" = "${#programs[@]}" ] ||
  fail "programs in the package: $(grep '^/usr/bin/.' "$scratch/tarn.txt" | tr '\n' ' ')"
expect "$scratch/tarn.txt" /usr/share/doc/tarn/README.md /usr/share/doc/tarn/language.md \
  /usr/share/doc/tarn/copyright /usr/share/doc/tarn/changelog.gz \
  /usr/share/doc/tarn/examples/hello.tn /usr/share/tarn/editors/vim/syntax/tarn.vim \
  /usr/share/tarn/editors/textmate/tarn.tmLanguage.json
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
expect "$scratch/dev.txt" /usr/include/tarn/bigint/int.h "/usr/lib/$multiarch/libtarn_bigint.a" \
  "/usr/lib/$multiarch/pkgconfig/tarn.pc" "/usr/lib/$multiarch/cmake/tarn/tarnConfig.cmake" \
  /usr/share/doc/libtarn-dev/copyright /usr/share/doc/libtarn-dev/changelog.gz

root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
(cd "$root" && find . | sort) >"$scratch/before.txt"
dpkg_root=(dpkg --root="$root" --log=/dev/null --force-not-root --force-script-chrootless)
tarn_quiet "${dpkg_root[@]}" --force-depends -i "$deb_tarn" "$deb_dev"
grep -q '^License: Expat' "$root/usr/share/doc/tarn/copyright" || fail "no licence in copyright"
examples="$root/usr/share/doc/tarn/examples"
(cd "$scratch" && "$root/usr/bin/tarn" "$examples/fizzbuzz.tn") >"$scratch/fizzbuzz.txt"
cmp "$scratch/fizzbuzz.txt" "$examples/fizzbuzz.out"

export PKG_CONFIG_PATH="$root/usr/lib/$multiarch/pkgconfig"
read -r -a cflags <<<"$(pkg-config --cflags tarn)"
read -r -a libs <<<"$(pkg-config --libs tarn)"
tarn_quiet "$cxx" -std=c++20 "${cflags[@]}" "$consumer/powers.cpp" "${libs[@]}" -o "$scratch/powers"
tarn_expect_powers "$scratch/powers"

bash "$here/check_doc_links.sh" "$root/usr/share/doc/tarn"

tarn_quiet "${dpkg_root[@]}" -r tarn libtarn-dev
(cd "$root" && find . | sort | grep -v '^\./var/lib/dpkg/') >"$scratch/after.txt"
left="$(comm -13 <(grep -v '^\./var/lib/dpkg/' "$scratch/before.txt") "$scratch/after.txt")"
[ -z "$left" ] || fail "left behind by dpkg -r: $left"
echo "Debian packages OK: $(basename "$deb_tarn") $(basename "$deb_dev")"
