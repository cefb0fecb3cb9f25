#!/usr/bin/env bash
# Seeds of the page_view fuzz target: small committed fixtures whose first
# page a viewer would draw and read (text in embedded Type 1, CFF, TrueType,
# CID and Type 3 fonts and in the standard fonts, images, shadings,
# transparency groups, annotation and form-field appearances, damaged
# cross-reference data), and hand-made files of what fuzzing this target
# found (names regress-*).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fx=$here/../fixtures
out=$here/corpus/page_view
rm -rf "$out"
mkdir -p "$out"
for f in fonts/pdf/gs_type1c fonts/pdf/gs_type3 fonts/pdf/mutool_std14 fonts/pdf/symbolic_truetype \
         fonts/cid/cidtype2 fonts/cid/reportlab_cid render/content/cairo_text render/content/cairo_gradients \
         render/content/pk_inline render/content/rl_images0 render/groups render/images render/type3 \
         render/vector annots/appearances annots/form annots/hostile document/damaged_no_xref \
         writer/text-objstm; do
  cp "$fx/$f.pdf" "$out/$(basename "$f")"
done
/usr/bin/python3 - "$out" <<'PY'
import sys

out = sys.argv[1]


def pdf(objects):
    """A file of the given object bodies (numbered from 1, the first the
    catalog) with a classic cross-reference table."""
    data = bytearray(b"%PDF-1.7\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(data))
        data += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(data)
    data += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for o in offsets:
        data += b"%010d 00000 n \n" % o
    data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(data)


def stream(dictionary, data):
    return b"<< %s /Length %d >>\nstream\n" % (dictionary, len(data)) + data + b"\nendstream"


def page(content, resources=b"<< >>", box=b"[0 0 200 200]"):
    return [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox %s /Contents 4 0 R /Resources %s >>" % (box, resources),
            stream(b"", content)]


seeds = {}
for name, data in seeds.items():
    open(out + "/regress-" + name, "wb").write(data)
PY
echo "seeds written"
