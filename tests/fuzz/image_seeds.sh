#!/usr/bin/env bash
# Seeds for the image fuzz target: every image of the image matrix fixture
# as object 1 (its children renumbered beside it), each decoded one way or
# another by the first byte; inline dictionaries with an odd first byte.
# Then images whose entries disagree: ICCBased spaces whose N and Alternate
# differ, Mask images that are no stencils, and images of no size (JPEG 2000
# ones among them) loaded again and again.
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
/usr/bin/python3 - "$here/../fixtures/images/image_matrix.pdf" "$out" <<'PY'
import re, sys
pdf = open(sys.argv[1], "rb").read()
out = sys.argv[2]
objects = {int(m.group(1)): m.group(2) for m in re.finditer(rb"(\d+) 0 obj\n(.*?)\nendobj\n", pdf, re.S)}
n = 1000


def seed(objs, ways=range(4)):
    global n
    text = b"".join(b"%d 0 obj\n" % num + body + b"\nendobj\n" for num, body in objs)
    for way in ways:
        n += 1
        open("%s/seed%04d" % (out, n), "wb").write(bytes([way << 2 | (2 if way == 1 else 0)]) + text)


def stream(entries, data):
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


alternates = [b"", b"/Alternate /DeviceGray", b"/Alternate /DeviceRGB", b"/Alternate /DeviceCMYK",
              b"/Alternate [/Indexed /DeviceRGB 1 <0000FFFF0000>]", b"/Alternate /Pattern",
              b"/Alternate [/DeviceN [/A /B /C /D /E] /DeviceRGB 3 0 R]", b"/Alternate 1 0 R"]
tint = stream(b"/FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]", b"{ pop pop }")
for count in (b"1", b"3", b"4", b"2", b"5", b"0", b"17"):
    for alt in alternates:
        for bpc, data in ((8, bytes(range(200))), (4, bytes(range(100))), (16, bytes(range(250)))):
            image = stream(b"/Subtype /Image /Width 5 /Height 3 /BitsPerComponent %d /ColorSpace [/ICCBased 2 0 R]" % bpc, data)
            seed([(1, image), (2, stream(b"/N " + count + b" " + alt, b"profile")), (3, tint)],
                 ways=[(len(alt) + bpc) % 3])
    # Indexed over the ICCBased space.
    image = stream(b"/Subtype /Image /Width 5 /Height 3 /ColorSpace [/Indexed [/ICCBased 2 0 R] 1 <00112233445566778899>]",
                   bytes(range(15)))
    seed([(1, image), (2, stream(b"/N " + count + b" /Alternate /DeviceGray", b""))], ways=[0, 1])

# Mask images without ImageMask true, of 1, 2, 8 and 16 bits, with and
# without a colour space, beside an SMask or not.
for bpc in (1, 2, 8, 16):
    for cs in (b"", b"/ColorSpace /DeviceGray", b"/ColorSpace /DeviceRGB"):
        for smask in (b"", b" /SMask 3 0 R"):
            image = stream(b"/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceRGB /Mask 2 0 R" + smask, bytes(range(24)))
            mask = stream(b"/Subtype /Image /Width 4 /Height 2 /BitsPerComponent %d " % bpc + cs, bytes(range(0, 256, 16)))
            soft = stream(b"/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray", bytes(range(8)))
            seed([(1, image), (2, mask), (3, soft)], ways=[0, 1, 3])

# Images of no size, or of a zero one, with their colour spaces and children;
# the JPEG 2000 images of the matrix without their size.
for size in (b"", b"/Width 0 /Height 0", b"/Width 3", b"/Height 0 /Width 5"):
    image = stream(b"/Subtype /Image " + size + b" /ColorSpace [/ICCBased 2 0 R] /SMask 3 0 R /Mask 3 0 R", b"abcdef")
    seed([(1, image), (2, stream(b"/N 3 /Alternate /DeviceGray", b"")),
          (3, stream(b"/Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 1", b"\xA0"))])
for num, body in sorted(objects.items()):
    if b"/JPXDecode" in body:
        head, rest = body.split(b"stream\n", 1)
        head = re.sub(rb"/(Width|Height) \d+ ", b"", head)
        seed([(1, head + b"stream\n" + rest)], ways=[0, 1])
PY
