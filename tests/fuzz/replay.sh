#!/bin/sh
# Builds every libFuzzer target with clang in its own build tree and runs each
# once over its seed corpus (tests/fuzz/corpus/<name>/). Every target is
# built and replayed, whatever happened to the ones before it; a target that
# is not registered, does not build, has no seeds, or crashes, reports from a
# sanitizer or leaks on its seeds is named at the end and fails the run.
# Exit 77 (skipped) when clang is not installed. (The test tree replays the
# same seeds without libFuzzer: tests fuzz_<name>.)
# Usage: sh tests/fuzz/replay.sh [build dir]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-fuzz}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not installed: fuzz replay skipped"
  exit 77
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVEX_FUZZ=ON -DVEX_TESTS=OFF >/dev/null
targets=$(cmake --build "$build" --target help | sed -n 's/^\([a-z0-9_]*_fuzz\):.*/\1/p')
log="$build/replay-build.log"
failed=""
for src in "$root"/tests/fuzz/*_fuzz.cpp; do
  target=$(basename "$src" .cpp)
  name=${target%_fuzz}
  if ! echo "$targets" | grep -qx "$target"; then
    echo "FAILED: $target is not registered in tests/fuzz/CMakeLists.txt" >&2
    failed="$failed $name(unregistered)"
    continue
  fi
  if ! cmake --build "$build" --target "$target" -- -j "${VEX_FUZZ_JOBS:-4}" >"$log" 2>&1; then
    echo "FAILED: $target does not build:" >&2
    tail -n 40 "$log" >&2
    failed="$failed $name(build)"
    continue
  fi
  if [ ! -d "$root/tests/fuzz/corpus/$name" ]; then
    echo "FAILED: $target has no seeds in tests/fuzz/corpus/$name" >&2
    failed="$failed $name(seeds)"
    continue
  fi
  echo "replaying $name"
  if ! "$build/tests/fuzz/$target" -runs=0 -detect_leaks=1 "$root/tests/fuzz/corpus/$name"; then
    echo "FAILED: $target on its seeds" >&2
    failed="$failed $name(replay)"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzz replay failed:$failed" >&2
  exit 1
fi
echo "every fuzz target built and replayed its seeds"
