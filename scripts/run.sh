#!/usr/bin/env bash
# Installs what is missing, builds, and starts vcp58e in this terminal.
# Arguments go to the program ("vexil", "hexvue").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVCP_TESTS=OFF >/dev/null
cmake --build "$top/build" >/dev/null
exec "$top/build/vcp58e" "$@"
