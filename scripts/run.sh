#!/usr/bin/env bash
# Installs what is missing, builds, and starts vcp58e in this terminal.
# Arguments go to the program ("vexil", "hexvue").
#
# Without VCP58E_COM1 the program talks to a simulated LR-450 on a
# pseudo-terminal, whose memory is kept between runs in the program's home;
# with VCP58E_COM1 set (a real radio on /dev/ttyUSB0, say) it starts alone.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVCP_TESTS=OFF >/dev/null
cmake --build "$top/build" >/dev/null

if [ -n "${VCP58E_COM1:-}" ]; then
  exec "$top/build/vcp58e" "$@"
fi

home=${VCP58E_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/vcp58e}
mkdir -p "$home"
radio="$home/simulated-radio.bin"
run=$(mktemp -d)
sim_args=(--link "$run/com1" --save "$radio" --log "$home/simulated-radio.log")
[ -f "$radio" ] && sim_args+=(--image "$radio")
"$top/build/lrsim" "${sim_args[@]}" &
sim=$!
stop_sim() { kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; rm -rf "$run"; }
trap stop_sim EXIT
for _ in $(seq 100); do [ -e "$run/com1" ] && break; sleep 0.05; done
VCP58E_COM1="$run/com1" "$top/build/vcp58e" "$@"
