#!/usr/bin/env bash
# Seeds of the fuzz targets over a page's annotations through the API
# (annot_getters, annot_export, annot_draw; annot_setters the same files
# behind kParams bytes of setter values): the committed annotation and
# widget fixtures, annotated files of the corpus (ink, lines, shapes, text
# markups, notes and popups, carets, links, free text, attachments; copied
# when ../shared/corpus is there, the committed seeds otherwise stand), and
# hand-made pages (names edge-*): every kind with the entries its getters
# read, media and RichMedia data, action chains, popups that point at each
# other, appearances that draw themselves, values out of range.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fx=$here/../fixtures
corpus=$here/../../../shared/corpus
all=$(mktemp -d)
trap 'rm -rf "$all"' EXIT
for f in "$fx"/annots/*.pdf forms/widgets forms/reset-two-pages; do
  case $f in /*) src=$f ;; *) src=$fx/$f.pdf ;; esac
  cp "$src" "$all/$(basename "$src" .pdf)"
done
if [ -d "$corpus" ]; then
  for f in pdfjs/annotation-ink-without-appearance pdfjs/inks_basic pdfjs/annotation-line-without-appearance \
           pdfjs/annotation-square-circle-without-appearance pdfjs/issue20062 pdfjs/bug1538111 pdfjs/issue14565 \
           qpdf/fields-split-1 pdfjs/rc_annotation pdfjs/pr7352 qpdf/comment-annotation-direct pdfjs/issue17215 \
           pdfjs/bug766086 pdfjs/bug1871353 pdfjs/bug1865341; do
    cp "$corpus/$f.pdf" "$all/corpus-$(basename "$f")"
  done
fi
/usr/bin/python3 - "$all" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from seed_pdf import pdf, stream, one_page

out = sys.argv[1]
FORM = b"/Type /XObject /Subtype /Form /BBox [0 0 20 20]"
EMBED = stream(b"/Type /EmbeddedFile /Filter /FlateDecode", bytes.fromhex("789c4b4c4a0600024d0127"))


def page(annots, objs, extra=b""):
    """Annotation dictionaries as objects 4.. of a one-page file, then objs."""
    n = len(annots)
    return pdf(one_page(range(4, 4 + n), extra, list(annots) + list(objs)))


kinds = [
    b"<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Name /Key /Open true /Popup 5 0 R /T (me) /Subj (s)"
    b" /Contents <FEFFD83DDE00> /M (D:20240101) /NM (note) /C [1 0 0] /F 28 /StateModel /Review /State /Accepted >>",
    b"<< /Type /Annot /Subtype /Popup /Rect [30 30 90 90] /Parent 4 0 R /Open false >>",
    b"<< /Type /Annot /Subtype /FreeText /Rect [10 100 190 150] /DA (/Helv 14 Tf 0 0 1 rg) /Q 2 /IT /FreeTextCallout"
    b" /CL [0 0 10 10 20 100] /LE /OpenArrow /RD [5 5 5 5] /DS (font: 12pt Helvetica; color:#ff0000)"
    b" /RC (<body><p>rich <b>text</b></p></body>) /Contents (free text) /BS << /W 2 /S /D /D [2 1] >> /BE << /S /C /I 1 >> >>",
    b"<< /Type /Annot /Subtype /Line /Rect [0 0 200 200] /L [10 10 190 190] /LE [/Butt /Slash] /LL 10 /LLE 5"
    b" /LLO 2 /Cap true /CP /Top /CO [3 4] /IC [0 1 0] /Measure << /Type /Measure >> /IT /LineDimension >>",
    b"<< /Type /Annot /Subtype /Polygon /Rect [0 0 200 200] /Vertices [10 10 190 10 100 190 10 10] /IC [1 1 0]"
    b" /BE << /S /C /I 2 >> /IT /PolygonCloud >>",
    b"<< /Type /Annot /Subtype /PolyLine /Rect [0 0 200 200] /Vertices [10 10 50 150 190 10] /LE [/Circle /Diamond] >>",
    b"<< /Type /Annot /Subtype /Ink /Rect [0 0 200 200] /InkList [[10 10 20 30 40 10] [50 50] []] /BS << /W 3 >> >>",
    b"<< /Type /Annot /Subtype /Squiggly /Rect [10 10 100 30] /QuadPoints [10 30 100 30 10 10 100 10 0 0 1 1 2 2 3]"
    b" /C [0 1 1] /CA 0.4 >>",
    b"<< /Type /Annot /Subtype /Square /Rect [20 20 180 180] /RD [200 200 200 200] /C [0 0 0] /IC [0.5 0.5 0.5]"
    b" /BS << /W 1e6 >> /Border [0 0 3 [1 2]] >>",
    b"<< /Type /Annot /Subtype /Circle /Rect [20 20 180 180] /C [1 0 0 0] /CA 2 >>",
    b"<< /Type /Annot /Subtype /Stamp /Rect [20 20 120 60] /Name /NotApproved /Rotate 45 >>",
    b"<< /Type /Annot /Subtype /Caret /Rect [20 20 40 40] /Sy /P /RD [1 1 1 1] >>",
    b"<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 20 20] /Name /Paperclip"
    b" /FS << /Type /Filespec /F (a.txt) /UF <FEFF0061002E007400780074> /EF << /F 16 0 R >> >> >>",
    b"<< /Type /Annot /Subtype /Redact /Rect [0 0 50 50] /OverlayText (X) /IC [0 0 0] >>",
    b"<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /A << /S /URI /URI (http://x/) /Next << /S /GoTo /D [3 0 R /XYZ 0 0 0] >> >>"
    b" /QuadPoints [0 0 1 1 2 2 3 3] /PA << /S /JavaScript /JS (app.alert(1)) >> >>",
]
open(out + "/edge-kinds", "wb").write(page(kinds, [EMBED]))

actions = [
    b"<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /A 9 0 R >>",
    b"<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest /Missing >>",
    b"<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /A << /S /GoToR /F (other.pdf) /D [7 /Fit] >> >>",
    b"<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /A << /S /Launch /F << /F (run.exe) >> /Win << /F (x) >> >> >>",
    b"<< /Type /Annot /Subtype /Screen /Rect [0 0 50 50] /A << /S /Named /N /NextPage >>"
    b" /AA << /E << /S /JavaScript /JS 10 0 R >> /PO << /S /GoToE /T << /R /C /N (e) >> >> >> >>",
    b"<< /S /GoTo /D [99 0 R /XYZ] /Next [9 0 R << /S /URI /URI 5 >>] >>",
    stream(b"", b"this.print()"),
]
open(out + "/edge-actions", "wb").write(page(actions[:5], actions[5:]))

media = [
    b"<< /Type /Annot /Subtype /Sound /Rect [0 0 20 20] /Sound 8 0 R >>",
    b"<< /Type /Annot /Subtype /Movie /Rect [0 0 20 20] /Movie << /F << /F (m.mov) /EF << /F 9 0 R >> >> >> >>",
    b"<< /Type /Annot /Subtype /3D /Rect [0 0 20 20] /3DD 9 0 R >>",
    b"<< /Type /Annot /Subtype /RichMedia /Rect [0 0 20 20] /RichMediaContent << /Assets << /Names"
    b" [(a.swf) << /Type /Filespec /F (a.swf) /EF << /F 9 0 R >> >> (b.mp4) 5] >> /Configurations"
    b" [<< /Instances [<< /Asset 10 0 R /Params << /FlashVars (source=b.mp4&x) >> >> << /Params 3 >> 7] >>] >>"
    b" /RichMediaSettings << /Activation << /Configuration 0 >> >> >>",
    stream(b"/Type /Sound /R 8000 /C 2 /B 16 /E /Signed", b"\x00\x01" * 32),
    stream(b"/Type /3D /Subtype /U3D", b"U3D\x00" + bytes(20)),
    b"<< /Type /Filespec /F (c.flv) /EF << /F 9 0 R >> >>",
]
open(out + "/edge-media", "wb").write(page(media[:4], media[4:]))

loops = [
    b"<< /Type /Annot /Subtype /Text /Rect [0 0 20 20] /Popup 5 0 R /IRT 6 0 R /AP << /N 7 0 R >> >>",
    b"<< /Type /Annot /Subtype /Popup /Rect [0 0 20 20] /Parent 5 0 R /Popup 4 0 R >>",
    b"<< /Type /Annot /Subtype /Square /Rect [0 0 20 20] /IRT 4 0 R /RT /Group /Popup 6 0 R"
    b" /AP << /N << /On 7 0 R >> /D 7 0 R >> /AS /On >>",
    stream(FORM + b" /Resources << /XObject << /X 7 0 R >> >> /Matrix [0 1 -1 0 20 0]", b"/X Do 0 0 5 5 re f"),
]
open(out + "/edge-loops", "wb").write(page(loops[:3], loops[3:]))

extremes = [
    b"<< /Type /Annot /Subtype /Ink /Rect [1e30 -1e30 -1e30 1e30] /InkList [[1e38 1e38 -1e38 -1e38 0 0] 5 [(x)]] >>",
    b"<< /Type /Annot /Subtype /Line /Rect [0 0 0 0] /L [0 0 0 0] /LE [/Nope 7] /LL -1e30 /BS << /W -5 /D [0 0] /S /D >> >>",
    b"<< /Type /Annot /Subtype /Polygon /Rect [0 0 20 20] /Vertices [1 2 3] /C [2 -1 0.5] /IC [] >>",
    b"<< /Type /Annot /Subtype /Highlight /Rect [0 0 20 20] /QuadPoints [1e39 0 0 0 0 0 0 0] /C 5 >>",
    b"<< /Type /Annot /Subtype /FreeText /Rect [0 0 20 20] /DA (1e30 Tf /F 1 rg) /RD [30 30 30 30] /Q -1"
    b" /CL [1 2 3 4 5 6 7 8] /Contents (" + b"W" * 2000 + b") >>",
    b"<< /Type /Annot /Subtype /Stamp /Rect [0 0 20 20] /Name (Approved) /AP << /N 9 0 R >> >>",
    b"<< /Type /Annot /Subtype /Square /Rect 9 0 R /F -1 /M 7 /NM 8 /Border [0 0 1e30 [0 0 0 0 0 0 0 0 0 0 0 0]] >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Tx /T <FEFF> /V (x) /Rect [0 0 20 20] /DA () /MK << /R 7 /BG [] >> >>",
    b"<< /Type /Annot /Subtype (Text) /Rect [0 0 1 1] >>",
    stream(FORM + b" /Matrix [0 0 0 0 0 0] /BBox [1e30 1e30 -1e30 -1e30]", b"0 0 1 rg 0 0 20 20 re f"),
]
open(out + "/edge-extremes", "wb").write(page(extremes[:9], extremes[9:], b"/Rotate 90"))

rotated = [
    b"<< /Type /Annot /Subtype /FreeText /Rect [10 10 150 60] /DA (/Helv 10 Tf 0 g) /Contents (rotated) /F 16 >>",
    b"<< /Type /Annot /Subtype /Text /Rect [50 50 70 70] /F 16 /Name /Help >>",
    b"<< /Type /Annot /Subtype /Square /Rect [60 60 120 120] /AP << /N 7 0 R >> /F 2 >>",
    stream(FORM + b" /Matrix [0.5 0 0 2 5 5] /Resources << /ExtGState << /G << /ca 0.5 /BM /Multiply >> >> >>",
           b"/G gs 1 0 0 rg 0 0 20 20 re f"),
]
open(out + "/edge-rotated", "wb").write(page(rotated[:3], rotated[3:], b"/Rotate 270 /UserUnit 2"))
PY
for n in annot_getters annot_export annot_draw annot_setters; do
  rm -rf "$here/corpus/$n"
  mkdir -p "$here/corpus/$n"
done
# The setter values: 24 bytes, a few patterns.
params=(000102030405060708090a0b0c0d0e0f1011121314151617 ffffffffffffffffffffffffffffffffffffffffffffffff
        80407f01fe02fd03fc04fb05fa06f907f808f709f60af50b 0000000000000000000000000000000000000000000000ff)
i=0
for f in "$all"/*; do
  name=$(basename "$f")
  for n in annot_getters annot_export annot_draw; do cp "$f" "$here/corpus/$n/$name"; done
  { printf '%s' "${params[$((i % 4))]}" | xxd -r -p; cat "$f"; } > "$here/corpus/annot_setters/$name"
  i=$((i + 1))
done
echo "seeds written"
