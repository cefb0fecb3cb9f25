#!/bin/sh
# CPU time of `vexdoc annot export` of a note whose /Contents holds
# MEGABYTES MiB (40 by default) of every byte value, against `mutool show`
# of the same object: the file is made by
# tests/fixtures/perf/make_large_annots.py; each tool runs three times and
# its best user+system time is printed (bench_annot_writers times the
# export's parts in the process).
#   sh tools/bench/export_large_contents.sh [MEGABYTES]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 "$root/tests/fixtures/perf/make_large_annots.py" "$dir" "${1:-40}" 10
number=$(/usr/bin/python3 -c 'import pikepdf,sys; pdf = pikepdf.open(sys.argv[1]); print(pdf.pages[0].Annots[0].objgen[0])' \
  "$dir/large_contents.pdf")
best() {
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys
times = []
for _ in range(3):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    times.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
print("%.2f s" % min(times))
PY
}
printf 'vexdoc annot export: '
best "$root/vexdoc" annot export "$dir/large_contents.pdf" --page 1 --index 0
printf 'mutool show:         '
best mutool show "$dir/large_contents.pdf" "$number"
