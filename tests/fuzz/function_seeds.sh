#!/usr/bin/env bash
# Seeds for the function fuzz target: calculator programs (first byte even)
# and PDF objects of every function type and of the colour spaces that hold
# functions (first byte odd; object 1 is the one made).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/corpus/function
rm -rf "$out"
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
n = 0

def put(first, body):
    global n
    n += 1
    open("%s/seed%02d" % (out, n), "wb").write(bytes([first]) + body)

def stream(num, entries, data):
    return b"%d 0 obj\n<<%s /Length %d>>\nstream\n%s\nendstream\nendobj\n" % (num, entries, len(data), data)

def obj(num, body):
    return b"%d 0 obj\n%s\nendobj\n" % (num, body)

programs = [
    b"{ }", b"{ 2 mul }", b"{ pop 2.0 }", b"{ dup 0.5 gt { pop 1 } { pop 0 } ifelse }",
    b"{ dup 0.5 gt { pop 1 } if }", b"{ 1 2 }", b"{ 3 1 roll }", b"{ 90 sin 1 1 atan -1 0 atan }",
    b"{ -1.5 round 1.5 round -1.7 cvi 1.0 1 eq true not 5 not }",
    b"{ -2147483648 -1 idiv 1 0 mod 1 40 bitshift -8 -40 bitshift }",
    b"{ 1 2 3 4 5 5 copy 3 index 6 -2 roll exch pop dup 2 exp sqrt ln log cos cvr cvi ceiling floor truncate }",
    b"{ 3 4 and 5 or 6 xor 1 2 lt 3 4 ge ne 2 3 le 4 5 gt eq 1.5 2 div 7 3 idiv 7 3 mod neg abs add sub mul }",
    b"{ true { false { 1 } { 2 } ifelse } if } % comment",
]
for i, p in enumerate(programs):
    put((i * 34) & 0xFE, p)

put(1, obj(1, b"/Identity"))
put(3, obj(1, b"<< /FunctionType 2 /Domain [0 1] /C0 [0 0.5] /C1 [1 0.25] /N 2.2 >>"))
put(5, stream(1, b"/FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1] /Size [3 2] /BitsPerSample 8 /Encode [0 2 0 1] /Decode [1 0 0 1]",
              bytes(range(0, 240, 20))))
put(7, stream(1, b"/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [5] /BitsPerSample 12", b"\x12\x34\x56\x78\x9a\xbc\xde\xf0"))
put(9, obj(1, b"<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R 3 0 R] /Bounds [0.4] /Encode [0 1 1 0] >>")
    + obj(2, b"<< /FunctionType 2 /Domain [0 1] /N 1 >>")
    + stream(3, b"/FunctionType 4 /Domain [0 1] /Range [0 1]", b"{ dup mul }"))
put(11, obj(1, b"<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R 1 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>"))
put(13, stream(1, b"/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]",
               b"{ 4 1 roll 1 exch sub 3 index 1 exch sub mul 3 1 roll pop pop }"))
put(15, obj(1, b"[/Separation /Spot /DeviceCMYK 2 0 R]")
    + obj(2, b"<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>"))
put(17, obj(1, b"[/DeviceN [/C /M /Y /K] /DeviceRGB 2 0 R]")
    + stream(2, b"/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]", b"{ pop }"))
put(19, obj(1, b"[/Indexed [/ICCBased 2 0 R] 3 <000000 FF0000 00FF00 0000FF>]") + stream(2, b"/N 3", b"icc"))
put(21, obj(1, b"[/Pattern [/Lab << /WhitePoint [0.95 1 1.09] >>]]"))
put(23, obj(1, b"[/CalRGB << /Gamma [2.2 2.2 2.2] /Matrix [0.41 0.21 0.02 0.36 0.72 0.12 0.18 0.07 0.95] >>]"))
# An empty colorant string (no bytes at all).
put(25, obj(1, b"[/DeviceN [() /B] /DeviceRGB 2 0 R]")
    + stream(2, b"/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", b"{ 0 }"))
PY
