#!/usr/bin/env bash
# Seeds for the subsetter fuzz target: small fonts cut from the installed
# DejaVu Sans and IPAGothic by fontTools (simple and composite glyphs, both
# loca formats, a format-12 cmap), one collection of two of them, each behind
# the mode byte (face index, face writer on or off).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/corpus/subset
rm -rf "$out"
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import io, sys
from fontTools import subset
from fontTools.ttLib import TTFont, TTCollection

out = sys.argv[1]
def cut(path, text, long_loca):
    opts = subset.Options()
    opts.layout_features = ["liga", "init", "medi", "fina", "isol", "vert"]
    opts.name_IDs = ["*"]
    opts.notdef_outline = True
    font = TTFont(path)
    s = subset.Subsetter(opts)
    s.populate(text=text)
    s.subset(font)
    font["head"].indexToLocFormat = 1 if long_loca else 0
    buf = io.BytesIO()
    font.save(buf)
    return buf.getvalue(), font

seeds = {}
dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
ipa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
a, fa = cut(dejavu, "Aa fi \u00c5\u00e9 \u05e9\u05dc \u0644\u0627 \U0001d538", False)
b, fb = cut(dejavu, "office \u0627\u0644\u0644\u0647", True)
c, fc = cut(ipa, "\u65e5\u672c\u3001\u3002\u30fc", False)
seeds["dejavu_short"] = (0, a)
seeds["dejavu_long_face"] = (4, b)
seeds["ipa_face"] = (4, c)
coll = TTCollection()
coll.fonts = [fa, fc]
buf = io.BytesIO()
coll.save(buf)
seeds["collection_face1"] = (1 | 4, buf.getvalue())
seeds["collection_face3"] = (3, buf.getvalue())
for name, (mode, data) in seeds.items():
    with open("%s/%s" % (out, name), "wb") as f:
        f.write(bytes([mode]) + data)
PY
ls -l "$out"
