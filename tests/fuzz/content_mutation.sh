#!/bin/sh
# A bounded mutation run of the content fuzz target (compilation, replay,
# marked-content removal under ASan and UBSan) seeded with the page contents
# of the corpus files. Any sanitizer report, crash, leak or input slower than
# 10 s fails. Not part of CI: it runs for SECONDS (default 600) on one core.
# Usage: sh tests/fuzz/content_mutation.sh [SECONDS] [WORKDIR]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
work=${2:-$(mktemp -d)}
corpus=$root/../shared/corpus
if [ ! -d "$corpus" ]; then
  echo "no corpus at $corpus: mutation run skipped"
  exit 77
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not installed: mutation run skipped"
  exit 77
fi
build=$root/build-fuzz
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVEX_FUZZ=ON -DVEX_TESTS=OFF >/dev/null
cmake --build "$build" --target content_fuzz -- -j "${VEX_FUZZ_JOBS:-2}" >/dev/null
bin=$(find "$build" -name content_fuzz -type f -perm -u+x | head -n 1)
mkdir -p "$work/inputs" "$work/artifacts"
sh "$root/tests/fuzz/content_seeds.sh" "$work/inputs" "$corpus"/pdfjs/*.pdf "$corpus"/qpdf/*.pdf
echo "seeds: $(ls "$work/inputs" | wc -l) page contents"
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -detect_leaks=1 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/inputs" 2>"$work/log"
grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/log"
echo "inputs after the run: $(ls "$work/inputs" | wc -l); log: $work/log"
