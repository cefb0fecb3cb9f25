#!/bin/sh
# Rendering time of a page whose short content draws 270 Form XObjects out of
# one shared resource dictionary (every form naming that same dictionary as
# its own resources), against mutool on the same page: the page is made by
# tests/fixtures/perf/make_many_forms.py and timed by render_corpus.py.
#   sh tools/bench/many_forms_page.sh [FORMS]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 "$root/tests/fixtures/perf/make_many_forms.py" "$dir/many_forms.pdf" --forms "${1:-270}"
/usr/bin/python3 "$root/tools/bench/render_corpus.py" --dpi 72 --jobs 1 "$dir/many_forms.pdf"
