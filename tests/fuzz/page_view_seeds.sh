#!/usr/bin/env bash
# Seeds of the page_view fuzz target: small committed fixtures whose first
# page a viewer would draw and read (text in embedded Type 1, CFF, TrueType,
# CID and Type 3 fonts and in the standard fonts, images, shadings,
# transparency groups, annotation and form-field appearances, damaged
# cross-reference data), hand-made pages at the extremes of what the devices
# and the text path are asked (names edge-*) and of what was found with
# them (names regress-*).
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
/usr/bin/python3 - "$out" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from seed_pdf import pdf, stream

out = sys.argv[1]


def page(content, resources=b"<< >>", box=b"[0 0 200 200]", extra=b"", objs=()):
    """Catalog, page tree, one page with its content (object 4), then objs
    from 5 on."""
    return [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox %s /Contents 4 0 R /Resources %s %s >>" % (box, resources, extra),
            stream(b"", content)] + list(objs)


F1 = b"<< /Font << /F1 5 0 R >> >>"
HELVETICA = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
FORM = b"/Type /XObject /Subtype /Form"

# Extremes of what a page asks of the devices and the text path.
seeds = {
    "edge-rotate-userunit": page(b"0 0 1 rg 10 10 100 100 re f", box=b"[-1e9 -1e9 1e9 1e9]",
                                 extra=b"/Rotate 90 /UserUnit 1000"),
    "edge-thin-box": page(b"0 0 1 rg 10 10 100 100 re f", box=b"[0 0 0.001 1e7]"),
    "edge-text-sizes": page(b"BT /F1 1e30 Tf 0 Tz 1e30 Tc 7 Tr [(A) -1e30 (B) 1e30 (C)] TJ ET 0 0 100 100 re f", F1,
                            objs=[HELVETICA]),
    "edge-text-matrix": page(b"BT /F1 12 Tf 1e38 1e38 1e38 1e38 0 0 Tm (Hello) Tj 0 0 0 0 0 0 Tm (World) Tj ET", F1,
                             objs=[HELVETICA]),
    "edge-type3-singular": page(
        b"BT /F1 12 Tf 10 10 Td (ab) Tj 3 Tr (ab) Tj 7 Tr (ab) Tj ET 0 0 50 50 re f", F1,
        objs=[b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 0 0] /FontMatrix [0 0 0 0 0 0]"
              b" /CharProcs << /a 6 0 R /b 6 0 R >> /Encoding << /Differences [97 /a /b] >> /FirstChar 97"
              b" /LastChar 98 /Widths [1e30 -1e30] /Resources << /Font << /F1 5 0 R >> >> >>",
              stream(b"", b"1000 0 d0 BT /F1 12 Tf (a) Tj ET 0 0 1000 1000 re f")]),
    "edge-image-wide": page(
        b"q 200 0 0 200 0 0 cm /Im Do Q", b"<< /XObject << /Im 5 0 R >> >>",
        objs=[stream(b"/Type /XObject /Subtype /Image /Width 100000 /Height 1 /ColorSpace /DeviceRGB"
                     b" /BitsPerComponent 8 /Interpolate true /Decode [1 0 1 0 1 0]", b"\xff" * 100)]),
    "edge-inline-image": page(b"q 100 0 0 100 0 0 cm BI /W 1000000 /H 1000000 /CS /G /BPC 1 ID \x00\x01 EI Q"),
    "edge-shading-domain": page(
        b"/Sh sh", b"<< /Shading << /Sh 5 0 R >> >>",
        objs=[b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 0 0] /Domain [0 0] /Extend [true true]"
              b" /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1e30 >> >>"]),
    "edge-form-recursion": page(
        b"/Fm Do", b"<< /XObject << /Fm 5 0 R >> >>",
        objs=[stream(FORM + b" /BBox [0 0 100 100] /Resources << /XObject << /Fm 5 0 R >> >>",
                     b"0.5 0 0 0.5 10 10 cm /Fm Do 0 0 10 10 re f")]),
    "edge-dashes": page(b"[0 0] 0 d 1e6 w 0 0 m 100 100 l S [1e-30] 0 d 1 w 0 0 m 200 200 l S"
                        b" [0.0001 0.0001] 0 d 0 0 m 1e5 1e5 l S"),
    "edge-matrix-scale": page(b"1e30 0 0 1e30 0 0 cm 0 0 1 1 re f 1e-30 0 0 1e-30 0 0 cm 0 0 1e30 1e30 re f"),
    "edge-annotations": [
        b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R 7 0 R] >>",
        stream(b"", b""),
        b"<< /Type /Annot /Subtype /Square /Rect [0 0 100 100] /AP << /N 6 0 R >> >>",
        stream(FORM + b" /BBox [0 0 0 0] /Matrix [0 0 0 0 0 0]", b"0 0 100 100 re f"),
        b"<< /Type /Annot /Subtype /Text /Rect [1e30 -1e30 -1e30 1e30] /AP << /N 6 0 R >> >>"],
    "edge-soft-mask": page(
        b"/G gs 0 0 200 200 re f",
        b"<< /ExtGState << /G << /SMask << /S /Luminosity /G 5 0 R /BC [1 2 3 4 5] /TR 6 0 R >>"
        b" /BM /ColorDodge /ca 0.5 >> >> >>",
        objs=[stream(FORM + b" /BBox [0 0 1e9 1e9] /Group << /S /Transparency /CS /DeviceCMYK /K true /I true >>",
                     b"0 0 1 rg 0 0 100 100 re f /G gs"),
              b"<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length 20 >>"]),
    "edge-pattern-step": page(
        b"/Pattern cs /P scn 0 0 200 200 re f", b"<< /Pattern << /P 5 0 R >> >>",
        objs=[stream(b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 0.0001 /YStep 0.0001",
                     b"0 0 1 rg 0 0 1 1 re f")]),
    "edge-pattern-recursion": page(
        b"/Pattern cs /P scn 0 0 200 200 re f", b"<< /Pattern << /P 5 0 R >> >>",
        objs=[stream(b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10"
                     b" /Resources << /Pattern << /P 5 0 R >> >>", b"/Pattern cs /P scn 0 0 10 10 re f")]),
    "edge-clip-text": page(b"BT /F1 1 Tf 7 Tr " + b"(x) Tj " * 500 + b"ET 0 0 200 200 re f", F1, objs=[HELVETICA]),
    "edge-cid-font": page(
        b"BT /F1 12 Tf <0001000200030004> Tj ET", F1,
        objs=[b"<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [6 0 R]"
              b" /ToUnicode 7 0 R >>",
              b"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /CIDSystemInfo << /Registry (Adobe)"
              b" /Ordering (Identity) /Supplement 0 >> /W [0 [1e30 -5] 1 65535 1000 2147483647 [1]] /DW -1e9"
              b" /CIDToGIDMap /Identity >>",
              stream(b"", b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange"
                          b" <0000> <FFFF> endcodespacerange 2 beginbfrange <0000> <FFFF> <D800>"
                          b" <0001> <0002> [<0041> <0042>] endbfrange 1 beginbfchar <0003> <D800DC00D800>"
                          b" endbfchar endcmap CMapName currentdict /CMap defineresource pop end end")]),
    # Cycles through references where a page's drawing resolves them.
    "edge-oc-cycle": page(b"/OC /P BDC 0 0 100 100 re f EMC", b"<< /Properties << /P 5 0 R >> >>",
                          objs=[b"<< /Type /OCMD /VE 6 0 R >>", b"[/Not 6 0 R]"]),
    "edge-oc-membership": page(
        b"/OC /P BDC 0 0 100 100 re f EMC", b"<< /Properties << /P 5 0 R >> >>",
        objs=[b"<< /Type /OCMD /OCGs [5 0 R] /P /AllOn /VE [/And 5 0 R [/Or 6 0 R]] >>",
              b"<< /Type /OCMD /VE [/Or 5 0 R 6 0 R] >>"]),
    "edge-function-cycle": page(
        b"/CS cs 0.5 scn 0 0 100 100 re f", b"<< /ColorSpace << /CS [/Separation /X /DeviceRGB 5 0 R] >> >>",
        objs=[b"<< /FunctionType 3 /Domain [0 1] /Functions [5 0 R 5 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>"]),
    "edge-icc-cycle": page(b"/CS cs 0.5 0.5 0.5 scn 0 0 100 100 re f", b"<< /ColorSpace << /CS 5 0 R >> >>",
                           objs=[b"[/ICCBased 6 0 R]", stream(b"/N 3 /Alternate 5 0 R", b"garbage")]),
    "edge-indexed-cycle": page(b"/CS cs 1 scn 0 0 100 100 re f", b"<< /ColorSpace << /CS 5 0 R >> >>",
                               objs=[b"[/Indexed 5 0 R 255 <00>]"]),
    "edge-pattern-space-cycle": page(
        b"/CS cs 1 /P scn 0 0 100 100 re f", b"<< /ColorSpace << /CS 5 0 R >> /Pattern << /P 6 0 R >> >>",
        objs=[b"[/Pattern 5 0 R]",
              stream(b"/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10",
                     b"0 0 5 5 re f")]),
    "edge-parent-cycle": [
        b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 5 0 R >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        stream(b"", b"BT /F1 12 Tf (x) Tj ET /Im Do"), b"<< /Type /Pages /Kids [2 0 R] /Count 1 /Parent 2 0 R >>"],
    "edge-widget-states": [
        b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] /NeedAppearances true"
        b" /DA (/Helv 0 Tf 0 g) >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R 6 0 R] >>",
        stream(b"", b""),
        b"<< /Type /Annot /Subtype /Widget /FT /Btn /Rect [10 10 50 50] /AS /On /AP << /N << /On 7 0 R"
        b" /Off 5 0 R >> /D 5 0 R >> /Parent 6 0 R /Kids [5 0 R] /MK << /BG [1 0 0 0 0] >> >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [60 10 150 50] /V (hello) /DA (/Helv 1e30 Tf)"
        b" /Parent 5 0 R /AP << /N 6 0 R >> /F 1023 >>",
        stream(FORM + b" /BBox [0 0 40 40] /Resources << /XObject << /X 7 0 R >> >>", b"/X Do")],
    "edge-type3-recursion": page(
        b"BT /F1 12 Tf 10 10 Td (a) Tj ET", F1,
        objs=[b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
              b" /CharProcs << /a 6 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97"
              b" /Widths [500] /Resources 7 0 R >>",
              stream(b"", b"500 0 d0 BT /F1 1000 Tf (a) Tj ET /X Do"),
              b"<< /Font << /F1 5 0 R >> /XObject << /X 8 0 R >> >>",
              stream(FORM + b" /BBox [0 0 1000 1000] /Resources 7 0 R", b"BT /F1 12 Tf (a) Tj ET")]),
    "edge-marked-text": page(
        b"/Span << /ActualText (\xfe\xff" + b"\xd8\x00" * 100 + b") >> BDC BT /F1 12 Tf 10 10 Td (abc) Tj"
        b" EMC EMC EMC ET /Span << /ActualText <FEFF> >> BDC BT (d) Tj ET " + b"/P BMC " * 200 +
        b"BT /F1 12 Tf (e) Tj ET", F1, objs=[HELVETICA]),
    # An image without Width and Height drawn three times: each draw read it
    # again, the colour space of the last reading leaking (found by fuzzing
    # this target; mended on its own before).
    "regress-image-no-size": page(
        b"q 100 0 0 100 0 0 cm /Im Do /Im Do /Im Do Q", b"<< /XObject << /Im 5 0 R >> >>",
        objs=[stream(b"/Type /XObject /Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 8", b"\x00" * 12)]),
    # An image of 2e9 x 2e9 samples: its byte count passed 63 bits in the
    # choice of the row-fed draw.
    "regress-image-size": page(
        b"q 200 0 0 200 0 0 cm /Im Do Q", b"<< /XObject << /Im 5 0 R >> >>",
        objs=[stream(b"/Type /XObject /Subtype /Image /Width 2000000000 /Height 2000000000"
                     b" /ColorSpace /DeviceGray /BitsPerComponent 16", b"\x00" * 10)]),
}
for name, objects in seeds.items():
    open(out + "/" + name, "wb").write(pdf(objects))
PY
echo "seeds written"
