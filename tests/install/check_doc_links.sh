#!/usr/bin/env bash
# Every relative link of the Markdown files in an installed documentation folder leads to a file
# or folder that exists in the installed tree.
#   check_doc_links.sh DOC_DIR
set -euo pipefail
docdir="$1"
broken=0
count=0
for page in "$docdir"/*.md; do
  while IFS= read -r target; do
    case "$target" in
      '#'* | *://* | mailto:*) continue ;;
    esac
    count=$((count + 1))
    path="${target%%#*}"
    if [ ! -e "$(dirname "$page")/$path" ]; then
      echo "$page: broken link to $target"
      broken=1
    fi
  done < <(grep -o '\]([^)]*)' "$page" | sed 's/^](\(.*\))$/\1/')
done
# The pages link to the guide, the manual pages and the examples at least.
if [ "$count" -lt 5 ]; then
  echo "only $count relative links found in $docdir"
  exit 1
fi
[ "$broken" = 0 ]
echo "$count relative links resolve"
