#!/usr/bin/env bash
# Fails when a file of src/ includes a header of a folder above its own.
# The folders, lowest first: each may include only from itself and the
# folders before it.
#   platform  core  ui  edit  link  service  files  help  app
# main.cpp stands above them all. Usage: check_includes.sh [SRC_DIR]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
order="platform core ui edit link service files help app"

# One pass over every source file: awk sees each file's own lines.
find "$src" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 -r awk -v src="$src/" -v order="$order" '
    BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i; bad = 0 }
    FNR == 1 {
      rel = substr(FILENAME, length(src) + 1)
      folder = rel; sub(/\/.*/, "", folder)
      mine = 0; skip = (folder == rel)  # main.cpp
      if (!skip) {
        if (folder in rank) mine = rank[folder]
        else { print rel ": folder '\''" folder "'\'' is not in the order of folders"; bad = 1; skip = 1 }
      }
    }
    !skip && /^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"/ {
      target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      to = target; sub(/\/.*/, "", to)
      if ((to in rank) && rank[to] > mine) {
        print rel ":" FNR ": includes " target " from '\''" to "'\'', above '\''" folder "'\''"
        bad = 1
      }
    }
    END { exit bad }' || exit 1
