#!/usr/bin/env bash
# Fails when a file of src/ includes a header of a folder above its own.
# The folders, lowest first: each may include only from itself and the
# folders before it.
#   platform  core  ui  edit  link  service  files  help  app
# main.cpp stands above them all. Usage: check_includes.sh [SRC_DIR]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
order=(platform core ui edit link service files help app)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

bad=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  folder=${rel%%/*}
  [ "$folder" = "$rel" ] && continue  # main.cpp
  mine=${rank[$folder]:-}
  if [ -z "$mine" ]; then
    echo "$rel: folder '$folder' is not in the order of folders"
    bad=1
    continue
  fi
  while IFS=: read -r line target; do
    to=${target%%/*}
    theirs=${rank[$to]:-}
    [ -z "$theirs" ] && continue  # a system or standard header
    if ((theirs > mine)); then
      echo "$rel:$line: includes $target from '$to', above '$folder'"
      bad=1
    fi
  done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' "$file" |
           sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
done < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)
exit "$bad"
