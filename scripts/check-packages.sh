#!/usr/bin/env bash
# Makes sure the Debian packages that USES need are installed (scripts/packages.txt):
#   scripts/check-packages.sh WHO USES...     e.g. scripts/check-packages.sh test.sh build test
# Run as root, it installs what is missing with apt-get, saying what and why. Run as anyone
# else, it prints the one command that would install it and fails, so the caller stops before
# a build that cannot work. Quiet when nothing is missing.
set -euo pipefail
who="$1"
shift
list="$(dirname "$0")/packages.txt"

# The wanted packages and their reasons, then one dpkg query for all of them: tarn.sh runs this
# before a build, and one query costs a few milliseconds where one a package costs ten times that.
names=()
declare -A why command
while read -r line; do
  read -r name uses cmd <<<"${line%%#*}" || true
  [ -n "$name" ] || continue
  for use in "$@"; do
    case ",$uses," in
      *",$use,"*)
        names+=("$name")
        why[$name]="$(sed 's/^[^#]*#[[:space:]]*//' <<<"$line")"
        command[$name]="$cmd"
        break
        ;;
    esac
  done
done <"$list"

declare -A present
while read -r name status; do
  [ "$status" = "install ok installed" ] && present[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${names[@]}" 2>/dev/null || true)

missing=()
reasons=()
for name in "${names[@]}"; do
  if [ -n "${command[$name]}" ]; then
    command -v "${command[$name]}" >/dev/null && continue
  else
    [ -n "${present[$name]:-}" ] && continue
  fi
  missing+=("$name")
  reasons+=("  $name: ${why[$name]}")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "$who: these Debian packages are missing:" >&2
  printf '%s\n' "${reasons[@]}" >&2
  echo "$who: install them with" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "$who: installing ${#missing[@]} missing Debian package(s):" >&2
printf '%s\n' "${reasons[@]}" >&2
export DEBIAN_FRONTEND=noninteractive
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { apt-get update -q && apt-get install -y -q "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "$who: apt-get could not install ${missing[*]}" >&2
  exit 1
fi
