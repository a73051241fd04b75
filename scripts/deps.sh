#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need,
# only those that are missing. Safe to run again.
set -euo pipefail
# man-db and groff-base render the manual pages; dpkg-dev and file let
# cpack make the Debian package and compute its dependencies.
packages=(cmake ninja-build g++ pkg-config libgtest-dev libvterm-dev clang libclang-rt-14-dev
  man-db groff-base dpkg-dev file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi
