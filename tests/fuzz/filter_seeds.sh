#!/usr/bin/env bash
# Seeds for the stream-filter fuzz targets, made from the filter fixtures
# (tests/fixtures/filters) with libtiff and Python: each seed is the target's
# parameter bytes followed by real encoded data.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fixtures=$here/../fixtures/filters
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for n in flate lzw ascii85 ascii_hex run_length ccitt dct jpx; do
  rm -rf "$here/corpus/$n"
  mkdir -p "$here/corpus/$n"
done
tiffcp -B -c lzw:2 "$fixtures/tiff_rgb8.tif" "$tmp/lzw2.tif"
tiffcp -B -c lzw "$fixtures/tiff_gray16.tif" "$tmp/lzw.tif"
tiffcp -B -c packbits "$fixtures/tiff_gray8.tif" "$tmp/pb.tif"
for m in g4 g3 g3:2d g3:fill; do
  tiffcp -r 1000000 -c $m "$fixtures/ccitt_text_1728.tif" "$tmp/fax_${m//:/_}.tif"
done
tiffcp -r 1000000 -c g4 "$fixtures/ccitt_text_2479.tif" "$tmp/fax_wide.tif"
/usr/bin/python3 - "$fixtures" "$tmp" "$here/corpus" <<'PY'
import base64, binascii, struct, sys, zlib
fx, tmp, out = sys.argv[1:]

def put(target, name, data):
    open("%s/%s/%s" % (out, target, name), "wb").write(data)

def tiff(path):
    d = open(path, "rb").read()
    e = "<" if d[:2] == b"II" else ">"
    ifd = struct.unpack(e + "I", d[4:8])[0]
    n = struct.unpack(e + "H", d[ifd:ifd + 2])[0]
    tags = {}
    for i in range(n):
        t, typ, cnt, val = struct.unpack(e + "HHI4s", d[ifd + 2 + 12 * i:ifd + 14 + 12 * i])
        size = 2 if typ == 3 else 4
        raw = val if cnt * size <= 4 else d[struct.unpack(e + "I", val)[0]:][:cnt * size]
        tags[t] = [struct.unpack(e + ("H" if size == 2 else "I"), raw[k * size:(k + 1) * size])[0] for k in range(cnt)]
    return tags, [d[o:o + c] for o, c in zip(tags[273], tags[279])]

def png_idat(path):
    d, i, idat = open(path, "rb").read(), 8, b""
    while i < len(d):
        n = struct.unpack(">I", d[i:i + 4])[0]
        if d[i + 4:i + 8] == b"IDAT":
            idat += d[i + 8:i + 8 + n]
        i += 12 + n
    w, h, depth, ctype = struct.unpack(">IIBB", d[16:26])
    return w, depth, ctype, idat

# flate: predictor index, colors - 1, bits index, columns (16 bits), data
bits_index = {1: 0, 2: 1, 4: 2, 8: 3, 16: 4}
for name in ("png_rgb8_f5", "png_gray1_f4", "png_rgba8_f3", "png_gray16_f1"):
    w, depth, ctype, idat = png_idat("%s/%s.png" % (fx, name))
    colors = {0: 1, 2: 3, 6: 4}[ctype]
    put("flate", name, bytes([7, colors - 1, bits_index[depth]]) + struct.pack(">H", w) + idat)
put("flate", "plain", bytes([0, 0, 3, 0, 1]) + zlib.compress(b"BT /F1 12 Tf (text) Tj ET\n" * 40))
put("flate", "tiff2", bytes([1, 2, 3, 0, 37]) + zlib.compress(bytes((i * 7) % 256 for i in range(37 * 3 * 9))))

# lzw: mode (bit 0 predictor 2), colors - 1, 16-bit flag, columns - 1, data
tags, strips = tiff(tmp + "/lzw2.tif")
put("lzw", "rgb8_pred2", bytes([1, 2, 0]) + struct.pack(">H", tags[256][0] - 1) + strips[0])
tags, strips = tiff(tmp + "/lzw.tif")
put("lzw", "gray16", bytes([0, 0, 1]) + struct.pack(">H", tags[256][0] - 1) + strips[0])

data = bytes((i * 31) % 256 if i % 5 else 0 for i in range(700))
put("ascii85", "a85", base64.a85encode(data, adobe=True, wrapcol=60)[2:])
put("ascii85", "zeros", b"z z !!~>")
put("ascii_hex", "hex", binascii.hexlify(data) + b">")
tags, strips = tiff(tmp + "/pb.tif")
put("run_length", "packbits", strips[0])
put("run_length", "eod", bytes([2, 97, 98, 99, 0xFE, 120, 0x80]))

# ccitt: mode (K, EncodedByteAlign, BlackIs1), columns, rows (0: none), data
for name, mode, rows in (("g4", 0x09, 0), ("g3", 0x08, 0), ("g3_2d", 0x0A, 0), ("g3_fill", 0x08, 40)):
    tags, strips = tiff("%s/fax_%s.tif" % (tmp, name))
    put("ccitt", name, bytes([mode]) + struct.pack(">H", tags[256][0]) + bytes([rows]) + strips[0])
tags, strips = tiff(tmp + "/fax_wide.tif")
put("ccitt", "g4_wide", bytes([0x01]) + struct.pack(">H", tags[256][0]) + bytes([0]) + strips[0])
put("ccitt", "uncompressed", bytes([0x09, 0, 8, 0]) + bytes([0x03, 0xF6, 0x08, 0x3E]))

for name, ct in (("dct_baseline", 0), ("dct_progressive", 0), ("dct_cmyk", 2), ("dct_restart", 1), ("dct_gray", 0)):
    put("dct", name, bytes([ct]) + open("%s/%s.jpg" % (fx, name), "rb").read())
for name in ("jpx_rgba.jp2", "jpx_graya.jp2", "jpx_gray16.j2k", "jpx_signed.j2k", "jpx_subsampled.j2k"):
    put("jpx", name.replace(".", "_"), open("%s/%s" % (fx, name), "rb").read())
PY
echo "seeds written"
