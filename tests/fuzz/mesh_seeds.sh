#!/usr/bin/env bash
# Seeds for the mesh_shading fuzz target: eight header bytes (see
# mesh_case.h) and the packed data of well-formed and damaged meshes of
# every type.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/corpus/mesh_shading
rm -rf "$out"
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
n = 0

class Bits:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0
    def put(self, v, bits):
        for i in range(bits - 1, -1, -1):
            self.acc = (self.acc << 1) | ((v >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc = self.n = 0
    def align(self):
        while self.n:
            self.put(0, 1)
    def data(self):
        self.align()
        return bytes(self.out)

def put(header, body):
    global n
    n += 1
    open("%s/seed%02d" % (out, n), "wb").write(bytes(header) + body)

def vertex(b, flag, fbits, x, y, cbits, comps, ccbits):
    if fbits:
        b.put(flag, fbits)
    b.put(x, cbits)
    b.put(y, cbits)
    for c in comps:
        b.put(c, ccbits)

# Type 4, RGB, 8-bit flags, 16-bit coordinates: flags 0, 1, 2.
b = Bits()
for f, x, y in [(0, 100, 100), (0, 60000, 2000), (0, 3000, 60000), (1, 60000, 60000), (2, 100, 30000)]:
    vertex(b, f, 8, x, y, 16, (f * 80, 255 - f * 60, 90), 8)
put([0x04, 16, 8, 8, 0, 0, 0, 3], b.data())
# The same starting with a continuation flag, and cut in a vertex.
d = b.data()
put([0x04, 16, 8, 8, 0, 0, 0, 3], bytes([1]) + d[1:])
put([0x04, 16, 8, 8, 0, 0, 0, 3], d[:13])
# Type 4 with a Function, 32-bit coordinates, 4-bit flags.
b = Bits()
for x, y, t in [(0, 0, 0), (0xFFFFFFFF, 0x10000000, 255), (0x80000000, 0xFFFFFFFF, 128)]:
    vertex(b, 0, 4, x, y, 32, (t,), 8)
    b.align()
put([0x14, 32, 8, 4, 0, 0, 0, 2], b.data())
# Type 5, gray, 3 vertices a row, 8-bit everything.
b = Bits()
for r in range(4):
    for c in range(3):
        vertex(b, 0, 0, c * 120, r * 80, 8, (r * 60 + c * 20,), 8)
put([0x01, 8, 8, 0, 0, 3, 0, 4], b.data())
# Type 5 with a huge VerticesPerRow, and with 1.
put([0x05, 8, 8, 0, 0xFF, 0xFF, 0, 4], b.data())
put([0x01, 8, 8, 0, 0, 1, 0, 4], b.data())
# Type 6, RGB, BitsPerFlag 2, 16-bit coordinates; then flag 2.
def patch(b, flag, fbits, pts, cols, cbits):
    b.put(flag, fbits)
    for x, y in pts:
        b.put(x, cbits)
        b.put(y, cbits)
    for c in cols:
        for v in c:
            b.put(v, 8)
    b.align()
sq = [(1000, 1000), (1000, 20000), (1000, 40000), (1000, 60000), (20000, 60000), (40000, 60000), (60000, 60000),
      (60000, 40000), (60000, 20000), (60000, 1000), (40000, 1000), (20000, 1000)]
b = Bits()
patch(b, 0, 2, sq, [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)], 16)
patch(b, 2, 2, sq[4:], [(0, 255, 255), (255, 0, 255)], 16)
put([0x06, 16, 8, 2, 0, 0, 0, 3], b.data())
# Type 7 with 32-bit coordinates and far-away Decode ranges.
b = Bits()
patch(b, 0, 8, [(x * 65536, y * 65536) for x, y in sq] + [(20000 << 16, 20000 << 16)] * 4,
      [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)], 32)
put([0x07, 32, 8, 8, 0, 0, 0, 3], b.data())
put([0x07, 32, 8, 8, 0, 0, 5, 0x1b], b.data())
# BitsPerComponent 0, bit counts above 32, no data.
put([0x06, 16, 0, 2, 0, 0, 0, 3], b.data())
put([0x04, 39, 19, 11, 0, 0, 0, 3], b.data())
put([0x07, 16, 8, 8, 0, 0, 0, 3], b"")
PY
echo "$(ls "$out" | wc -l) seeds in $out"
