#!/bin/sh
# Rendering time of a page that strokes one path of N `m`/`l` subpaths once
# (a map's or a CAD drawing's lines), against mutool on the same page, for N
# from 25,000 to 1,000,000 (or the sizes given): stroking should grow
# linearly with the path. The pages are made by
# tests/fixtures/perf/make_long_stroke.py and timed by render_corpus.py (CPU
# time is the figure to read on a shared machine).
#   sh tools/bench/long_stroke_page.sh [N...]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
[ $# -gt 0 ] || set -- 25000 50000 100000 250000 500000 1000000
for n in "$@"; do
  /usr/bin/python3 "$root/tests/fixtures/perf/make_long_stroke.py" "$dir/stroke-$n.pdf" --subpaths "$n"
  echo "== $n subpaths"
  /usr/bin/python3 "$root/tools/bench/render_corpus.py" --dpi 72 --jobs 1 --timeout 600 "$dir/stroke-$n.pdf" |
    grep -E 'total|failed'
done
