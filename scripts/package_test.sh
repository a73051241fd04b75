#!/usr/bin/env bash
# The program installed as a Debian program would be: `cmake --install`
# into a temporary prefix gives the programs, their manual pages and the
# help file, and they run from there; `cpack -G DEB` gives a package that
# holds them, depends on what the programs link, and installs with dpkg.
# Usage: scripts/package_test.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_FOLDER}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

# Installed tree.
prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/vcp58e bin/lrsim share/man/man1/vcp58e.1.gz share/man/man1/lrsim.1.gz share/vcp58e/VCP58E.HLP; do
  [ -s "$prefix/$f" ] || fail "$f not installed"
done
"$prefix/bin/vcp58e" --version | grep -q '^vcp58e 2\.00' || fail "installed vcp58e --version"
"$prefix/bin/vcp58e" --help | grep -q 'man vcp58e' || fail "--help does not name the manual page"
"$prefix/bin/lrsim" --help >/dev/null || fail "installed lrsim --help"

# Both pages render without a warning, and vcp58e.1 names every setting
# --help names.
for page in vcp58e lrsim; do
  warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null) ||
    fail "man -l $page.1 failed"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1.gz" 2>/dev/null | grep -q '^NAME' || fail "$page.1 renders no NAME"
done
rendered=$(MANWIDTH=200 man -l "$prefix/share/man/man1/vcp58e.1.gz" 2>/dev/null)
for setting in $("$prefix/bin/vcp58e" --help | grep -o 'VCP58E_[A-Z0-9_]*' | sort -u); do
  grep -qw "$setting" <<<"$rendered" || fail "vcp58e.1 does not describe $setting"
done

# The Debian package, made in a folder of its own.
(cd "$build" && cpack -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(ls "$tmp"/deb/*.deb)
dpkg-deb -c "$deb" >"$tmp/list"
for f in usr/bin/vcp58e usr/bin/lrsim usr/share/man/man1/vcp58e.1.gz usr/share/man/man1/lrsim.1.gz \
         usr/share/vcp58e/VCP58E.HLP; do
  grep -q " \./$f\$" "$tmp/list" || fail "$f missing from the package"
done
[ "$(dpkg-deb -f "$deb" Package)" = vcp58e ] || fail "package name"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no computed Depends"

# Installed by dpkg into a scratch root, and run from there.
root="$tmp/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless --log=/dev/null \
  -i "$deb" >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; fail "dpkg -i"; }
"$root/usr/bin/vcp58e" --version | grep -q '^vcp58e 2\.00' || fail "vcp58e from the package"
echo "package test passed: $(basename "$deb")"
