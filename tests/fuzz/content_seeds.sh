#!/bin/sh
# Seeds of the content fuzz target: the decoded page contents of PDF files
# (default: the content fixtures), one seed per page, at most 64 KiB each.
# Usage: sh tests/fuzz/content_seeds.sh OUTDIR [PDF...]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
shift
[ $# -gt 0 ] || set -- "$root"/tests/fixtures/render/content/*.pdf
mkdir -p "$out"
/usr/bin/python3 - "$out" "$@" <<'PY'
import sys, hashlib, pikepdf
out = sys.argv[1]
for path in sys.argv[2:]:
    try:
        pdf = pikepdf.open(path)
        for page in pdf.pages[:4]:
            data = b"".join(s.read_bytes() for s in (page.Contents if isinstance(page.Contents, pikepdf.Array) else [page.Contents]))[:65536]
            if data:
                open(out + "/" + hashlib.sha1(data).hexdigest()[:16], "wb").write(data)
    except Exception:
        pass
PY
