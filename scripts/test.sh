#!/usr/bin/env bash
# Installs what is missing, checks the include direction and the code's
# layout, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer with warnings as errors, runs every test, runs
# each benchmark's short mode against its target, then runs each fuzz
# target for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
jobs=$(nproc)

# No folder of src/ includes from a folder above it, and the code keeps
# the layout .clang-format gives it.
"$top/scripts/check_includes.sh"
"$top/scripts/check_format.sh"

cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVCP_SANITIZE=ON -DVCP_WERROR=ON
cmake --build "$top/build-asan" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Most of the test time is waiting (the real binary on a pseudo-terminal,
# lrsim at the wire's pace): eight tests a core run side by side.
ctest --test-dir "$top/build-asan" --output-on-failure -j "$((jobs * 8))"

# Benchmarks, short mode, on an optimised build: each exits non-zero when
# it misses its target.
cmake -S "$top" -B "$top/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVCP_TESTS=OFF >/dev/null
cmake --build "$top/build-bench" -j "$jobs"
for b in "$top"/build-bench/bench_*; do
  [ -x "$b" ] || continue
  echo "benchmark $(basename "$b") --short"
  "$b" --short
done

# Fuzz targets: clang with libFuzzer, each for a bounded time.
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVCP_FUZZ=ON -DVCP_TESTS=OFF -DVCP_BENCH=OFF -DVCP_SANITIZE=ON >/dev/null
cmake --build "$top/build-fuzz" -j "$jobs"
for f in "$top"/build-fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f"); name=${name#fuzz_}
  corpus=$(mktemp -d)
  # Seeds of the project's own, copied: the fuzzer adds to its corpus.
  [ -d "$top/fuzz/corpus/$name" ] && cp "$top/fuzz/corpus/$name"/* "$corpus"/
  echo "fuzzing $name for ${VCP_FUZZ_SECONDS:-20} s"
  "$f" -max_total_time="${VCP_FUZZ_SECONDS:-20}" -print_final_stats=0 "$corpus" 2>&1 | tail -2
  rm -rf "$corpus"
done
echo "all tests passed"
