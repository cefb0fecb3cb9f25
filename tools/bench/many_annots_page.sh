#!/bin/sh
# Rendering time and peak memory of pages with many annotations
# (tests/fixtures/perf/make_many_annots.py) against mutool draw: one Square
# named COUNT times by Annots (default 20,000 and 1,000,000), and COUNT
# distinct Text notes without appearances (default 100,000).
#   sh tools/bench/many_annots_page.sh [SAME_COUNTS...] [-- NOTE_COUNTS...]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
same="20000 1000000"
notes="100000"
if [ $# -gt 0 ]; then
  same=""
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do same="$same $1"; shift; done
  [ $# -gt 0 ] && shift
  notes="$*"
fi
"$root/vexdoc" --help >/dev/null 2>&1 || true
tool=${VEXDOC_TOOL:-$root/build/release/tools/vexdoc}
fmt='%U user + %S sys s, %M KB max RSS'
run() {
  f=$dir/$1.pdf
  /usr/bin/python3 "$root/tests/fixtures/perf/make_many_annots.py" "$f" "$2" "$3"
  echo "$1 ($(wc -c <"$f") bytes)"
  /usr/bin/time -f "  vexdoc render: $fmt" "$tool" render "$f" --dpi 72 --out "$dir/us.png" >/dev/null
  /usr/bin/time -f "  mutool draw:   $fmt" mutool draw -q -r 72 -o "$dir/mu.png" "$f" 1 2>&1 >/dev/null |
    grep -v 'ICC\|flate' || true
}
for n in $same; do run "same_$n" same "$n"; done
for n in $notes; do run "notes_$n" notes "$n"; done
