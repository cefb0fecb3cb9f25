#!/bin/sh
# Builds every libFuzzer target with clang in its own build tree and runs each
# once over its seed corpus (tests/fuzz/corpus/<name>/). Any crash, sanitizer
# report or leak fails. Exit 77 (skipped) when clang is not installed. (The
# test tree replays the same seeds without libFuzzer: tests fuzz_<name>.)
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
for src in "$root"/tests/fuzz/*_fuzz.cpp; do
  target=$(basename "$src" .cpp)
  name=${target%_fuzz}
  if ! echo "$targets" | grep -qx "$target"; then
    echo "warning: $target is not registered in tests/fuzz/CMakeLists.txt; not replayed"
    continue
  fi
  cmake --build "$build" --target "$target" -- -j "${VEX_FUZZ_JOBS:-4}" >/dev/null
  bin=$(find "$build" -name "$target" -type f -perm -u+x | head -n 1)
  echo "replaying $name"
  "$bin" -runs=0 -detect_leaks=1 "$root/tests/fuzz/corpus/$name"
done
