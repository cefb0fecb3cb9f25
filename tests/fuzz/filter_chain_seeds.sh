#!/usr/bin/env bash
# Seeds for the filter_chain fuzz target: chains of real encodings made with
# Python (zlib, hex, ASCII85, run length, PNG and TIFF predictors) and a
# Group 4 fax strip from the ccitt seeds. Each seed is the target's choice
# bytes (flags, then name, predictor, columns, misc per filter) and the data.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/corpus/filter_chain
rm -rf "$out"
mkdir -p "$out"
python3 - "$out" "$here/corpus/ccitt/g4" <<'PY'
import base64, binascii, struct, sys, zlib
out, g4 = sys.argv[1:]
NAMES = ["FlateDecode", "Fl", "LZWDecode", "LZW", "ASCIIHexDecode", "AHx", "ASCII85Decode", "A85",
         "RunLengthDecode", "RL", "CCITTFaxDecode", "CCF", "DCTDecode", "DCT", "JBIG2Decode", "JPXDecode",
         "Crypt", "Bogus"]
PRED = ["1", "2", "10", "11", "12", "13", "14", "15", "12.0"]

def f(name, pred=0xFF, columns=1, misc=0):
    return bytes([NAMES.index(name), pred]) + struct.pack(">H", columns) + bytes([misc])

def seed(name, flags, filters, data):
    open("%s/%s" % (out, name), "wb").write(bytes([flags | (len(filters) - 1)]) + b"".join(filters) + data)

def runlength(d):
    o = b""
    for i in range(0, len(d), 128):
        c = d[i:i + 128]
        o += bytes([len(c) - 1]) + c
    return o + b"\x80"

rows = b"".join(bytes([2]) + bytes((x * y) & 255 for x in range(24)) for y in range(20))  # PNG Up, 8 RGB pixels
text = b"Filter chains: the quick brown fox jumps over the lazy dog. " * 8
seed("flate_name", 4, [f("FlateDecode")], zlib.compress(text))
seed("flate_png", 8, [f("Fl", PRED.index("12"), 8, 2 | (3 << 2))], zlib.compress(rows))
seed("hex_flate", 8, [f("AHx"), f("FlateDecode", PRED.index("15"), 8, 2 | (3 << 2))],
     binascii.hexlify(zlib.compress(rows)) + b">")
seed("a85_rl", 0, [f("A85"), f("RL")], base64.a85encode(runlength(text), adobe=True)[2:])
seed("hex_flate_rl", 16, [f("ASCIIHexDecode"), f("Fl"), f("RunLengthDecode")],
     binascii.hexlify(zlib.compress(runlength(text))))
tiff = bytes(x & 255 for x in range(300))
seed("flate_tiff", 24, [f("FlateDecode", PRED.index("2"), 100, 2 | (3 << 2))], zlib.compress(tiff))
g = open(g4, "rb").read()
seed("flate_ccitt", 8, [f("Fl"), f("CCF", 0xFF, struct.unpack(">H", g[1:3])[0], 0)], zlib.compress(g[4:]))
seed("crypt_unknown", 0, [f("Crypt"), f("Bogus")], text)
PY
echo "seeds written"
