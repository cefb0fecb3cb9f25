#!/usr/bin/env bash
# Seeds for the image fuzz target: every image of the image matrix fixture
# as object 1 (its children renumbered beside it), each decoded one way or
# another by the first byte; inline dictionaries with an odd first byte.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/corpus/image
rm -rf "$out"
mkdir -p "$out"
/usr/bin/python3 - "$here/../fixtures/images/image_matrix.pdf" "$out" <<'PY'
import re, sys
pdf = open(sys.argv[1], "rb").read()
out = sys.argv[2]
objects = {int(m.group(1)): m.group(2) for m in re.finditer(rb"(\d+) 0 obj\n(.*?)\nendobj\n", pdf, re.S)}
n = 0
for num, body in sorted(objects.items()):
    if b"stream" not in body:
        continue
    inline = b"/Subtype" not in body
    for way in range(4):
        n += 1
        first = (way << 2) | (1 if inline else 0) | (2 if way == 1 else 0)
        seed = b"1 0 obj\n" + body + b"\nendobj\n"
        if way == 3 and not inline:
            # The image as the SMask of a gray image, and as its own Mask.
            seed = (b"1 0 obj\n<< /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /SMask 2 0 R "
                    b"/Mask 1 0 R /Length 8 >>\nstream\n\x00\x10\x20\x30\x40\x50\x60\x70\nendstream\nendobj\n"
                    b"2 0 obj\n" + body + b"\nendobj\n")
        open("%s/seed%03d" % (out, n), "wb").write(bytes([first]) + seed)
PY
