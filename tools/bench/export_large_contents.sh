#!/bin/sh
# CPU time and peak RSS of `vexdoc annot export` of a note whose /Contents
# holds MEGABYTES MiB (40 by default) of every byte value, against `mutool
# show` of the same object: the file is made by
# tests/fixtures/perf/make_large_annots.py, with the string in hex or, given
# --literal, as a literal string; each tool runs three times and its median
# user+system time and median peak RSS are printed (bench_annot_writers times
# the export's parts in the process).
# VEXDOC names another build of the tool to time (an older one, say).
#   sh tools/bench/export_large_contents.sh [--literal] [MEGABYTES]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
vexdoc=${VEXDOC:-$root/vexdoc}
form=
if [ "${1:-}" = --literal ]; then
  form=--literal
  shift
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 "$root/tests/fixtures/perf/make_large_annots.py" $form "$dir" "${1:-40}" 10
number=$(/usr/bin/python3 -c 'import pikepdf,sys; pdf = pikepdf.open(sys.argv[1]); print(pdf.pages[0].Annots[0].objgen[0])' \
  "$dir/large_contents.pdf")
median() {
  /usr/bin/python3 - "$@" <<'PY'
import os, statistics, sys
times = []
peaks = []
for _ in range(3):
    pid = os.fork()
    if pid == 0:
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 1)
        os.dup2(null, 2)
        os.execvp(sys.argv[1], sys.argv[1:])
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed" % sys.argv[1])
    times.append(usage.ru_utime + usage.ru_stime)
    peaks.append(usage.ru_maxrss / 1024)
print("%.2f s CPU, %.0f MiB peak RSS" % (statistics.median(times), statistics.median(peaks)))
PY
}
printf 'vexdoc annot export: '
median "$vexdoc" annot export "$dir/large_contents.pdf" --page 1 --index 0
printf 'mutool show:         '
median mutool show "$dir/large_contents.pdf" "$number"
