#!/bin/sh
# Rendering and text time of a page drawn through 270 Form XObjects in nested
# chains whose resource dictionaries each name 90-180 forms, a few of them
# used (tests/fixtures/perf/make_nested_forms.py), against mutool draw and
# pdftotext on the same page: CPU seconds and peak memory of each run.
#   sh tools/bench/nested_forms_page.sh [CHAINS DEPTH]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
f=$dir/nested_forms.pdf
/usr/bin/python3 "$root/tests/fixtures/perf/make_nested_forms.py" "$f" --chains "${1:-9}" --depth "${2:-30}"
"$root/vexdoc" --help >/dev/null 2>&1 || true
tool=${VEXDOC_TOOL:-$root/build/release/tools/vexdoc}
fmt='%U user + %S sys s, %M KB max RSS'
for i in 1 2 3; do
  /usr/bin/time -f "vexdoc render: $fmt" "$tool" render "$f" --dpi 72 --out "$dir/us.png" >/dev/null
  /usr/bin/time -f "mutool draw:   $fmt" mutool draw -q -r 72 -o "$dir/mu.png" "$f" 1 2>&1 >/dev/null | grep -v ICC || true
  /usr/bin/time -f "vexdoc text:   $fmt" "$tool" text "$f" >/dev/null
  /usr/bin/time -f "pdftotext:     $fmt" pdftotext -q "$f" /dev/null
done
