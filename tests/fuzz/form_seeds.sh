#!/usr/bin/env bash
# Seeds of the form fuzz target: the committed form fixtures, forms of the
# corpus (fields of every kind, damaged field trees, scripts, reset
# actions; copied when ../shared/corpus is there, the committed seeds
# otherwise stand), and hand-made forms (names form-*): every field kind
# with its appearances, submit and reset actions, XFA templates with submit
# and reset events and datasets, and hostile field entries.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fx=$here/../fixtures
corpus=$here/../../../shared/corpus
out=$here/corpus/form
rm -rf "$out"
mkdir -p "$out"
for f in forms/widgets forms/names forms/reset-two-pages forms/kids-cycle fields/fields fields/sign-field annots/form \
         script/annot_object; do
  cp "$fx/$f.pdf" "$out/$(basename "$f")"
done
if [ -d "$corpus" ]; then
  for f in pdfjs/bug2035197_2 qpdf/dr-with-indirect-item pdfjs/bug1770750 qpdf/fields-split-2 \
           qpdf/field-parse-errors qpdf/field-resource-conflict pdfjs/poppler-742-0-fuzzed \
           pdfjs/text_field_own_canvas_calc pdfjs/issue6106 pdfjs/bug1782564 qpdf/kept-some-fields; do
    cp "$corpus/$f.pdf" "$out/corpus-$(basename "$f")"
  done
fi
/usr/bin/python3 - "$out" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from seed_pdf import pdf, stream, one_page

out = sys.argv[1]
FORM = b"/Type /XObject /Subtype /Form /BBox [0 0 20 20]"
DR = b"/DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /DA (/Helv 0 Tf 0 g)"


def form(fields, widgets, objs, extra=b""):
    """A one-page form: AcroForm Fields name the field objects, the page's
    Annots the widgets; objs from 4 on."""
    f = b" ".join(b"%d 0 R" % n for n in fields)
    return one_page(widgets, b"/AcroForm << /Fields [%s] %s %s >>" % (f, DR, extra), objs)


kinds = form([4, 5, 6, 7, 8, 11, 12, 13], [4, 5, 6, 7, 9, 10, 11, 12, 13], [
    # 4 text (multi-line, MaxLen), 5 comb, 6 combo, 7 list, 8 radio group
    # with kids 9 and 10, 11 check box, 12 submit button, 13 reset button.
    b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Ff 4096 /MaxLen 20 /V (Jane) /DV (x) /Q 1"
    b" /Rect [10 150 190 190] /P 3 0 R /MK << /BG [1 1 0] /BC [0 0 1] >> /AA << /K << /S /JavaScript /JS (1) >> >> >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (comb) /Ff 16777216 /MaxLen 5 /V <FEFF00410042>"
    b" /Rect [10 120 110 140] /DA (/Helv 12 Tf 1 0 0 rg) >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Ch /T (combo) /Ff 393216 /Opt [[(a) (Apple)] (b) [(c) <FEFF0043>]]"
    b" /V (b) /I [1] /Rect [10 90 110 110] >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Ch /T (list) /Ff 2097152 /Opt [(x) (y) (z)] /V [(x) (z)] /I [0 2]"
    b" /TI 1 /Rect [120 60 190 110] >>",
    b"<< /FT /Btn /Ff 49152 /T (radio) /V /two /Kids [9 0 R 10 0 R] >>",
    b"<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [10 60 30 80] /AS /Off"
    b" /AP << /N << /one 14 0 R /Off 15 0 R >> /D << /one 15 0 R /Off 15 0 R >> >> /MK << /CA (l) >> >>",
    b"<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [40 60 60 80] /AS /two"
    b" /AP << /N << /two 14 0 R /Off 15 0 R >> >> >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Btn /T (check) /V /Yes /AS /Yes /Rect [70 60 90 80]"
    b" /AP << /N << /Yes 14 0 R /Off 15 0 R >> >> /MK << /CA (4) >> >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (send) /Rect [10 10 90 40]"
    b" /A << /S /SubmitForm /F << /FS /URL /F (http://example.org/submit) >> /Fields [(name) 6 0 R] /Flags 4 >> >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (clear) /Rect [100 10 190 40]"
    b" /A << /S /ResetForm /Fields [(check) (list)] /Flags 1 >> >>",
    stream(FORM, b"0 0 1 rg 2 2 16 16 re f"),
    stream(FORM, b""),
])
open(out + "/form-kinds", "wb").write(pdf(kinds))

TEMPLATE = (b'<template xmlns="http://www.xfa.org/schema/xfa-template/3.3/"><subform name="form1">'
            b'<subform name="page1"><field name="send"><event activity="click"><submit target="mailto:a@b.c"'
            b' format="xml"/></event></field><field name="clear"><event activity="click"><script>'
            b'xfa.host.resetData()</script></event></field><subform><field name="name"/></subform></subform>'
            b'</subform><subform name="other"><field name="x"><event><submit target="http://x/"/></event>'
            b'</field></subform></template>')
DATASETS = (b'<xfa:datasets xmlns:xfa="http://www.xfa.org/schema/xfa-data/1.0/"><xfa:data><form1><page1>'
            b'<name>Jane</name></page1></form1></xfa:data></xfa:datasets>')


def xfa(packets, template=TEMPLATE):
    """A form whose fields form1.page1.{send,clear,name} carry widgets
    (objects 4-8) and whose XFA entry is packets."""
    return form([4], [6, 7, 8], [
        b"<< /T (form1) /Kids [5 0 R] >>",
        b"<< /T (page1) /Parent 4 0 R /Kids [6 0 R 7 0 R 8 0 R] >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (send) /Parent 5 0 R /Rect [10 10 90 40] >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (clear) /Parent 5 0 R /Rect [100 10 190 40] >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Parent 5 0 R /V (Jane) /Rect [10 50 190 80] >>",
        stream(b"", template),
        stream(b"", DATASETS),
    ], b"/XFA %s" % packets)


open(out + "/form-xfa", "wb").write(pdf(xfa(b"[(preamble) 9 0 R (template) 9 0 R (datasets) 10 0 R]")))
open(out + "/form-xfa-stream", "wb").write(pdf(xfa(b"10 0 R")))
open(out + "/form-xfa-odd", "wb").write(pdf(xfa(b"[(template) (x) (datasets) 9 0 R 7]")))
open(out + "/form-xfa-deep", "wb").write(pdf(xfa(
    b"[(template) 9 0 R]", b"<template><subform name='a'>" + b"<subform name='s'>" * 150 +
    b"<field name='f'><event><submit target='t'/></event></field>" + b"</subform>" * 150 + b"</subform></template>")))
open(out + "/form-xfa-broken", "wb").write(pdf(xfa(
    b"[(template) 9 0 R]", b"<template><subform name='form1'><!-- </subform> --><![CDATA[<x>]]>"
    b"<subform name=\"p&amp;1\"><field name='send'><event><submit/></event></field>")))

hostile = form([4, 5, 6, 7], [4, 5, 6, 7, 8], [
    b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (t) /MaxLen -5 /Q 99 /V [(a) (b)] /DA (/NoFont 1e30 Tf)"
    b" /Rect [0 0 1e30 -1e30] /MK << /R 45 /BG 7 >> >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Ch /T (c) /Ff 131072 /Opt 5 /V 3 /I [-1 99 2147483647] /Rect [0 0 9 9] >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Ch /T (l) /Opt [[(a)] [] [(b) (c) (d)] 7] /I (x) /Rect [0 0 9 9] >>",
    b"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 32768 /T (r) /V /On /Kids [8 0 R 8 0 R 4 0 R]"
    b" /Rect [0 0 9 9] /AP << /N 9 >> >>",
    b"<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [0 0 9 9] /AS /On /AP << /N << /On 9 0 R >> >> >>",
    stream(FORM + b" /Resources << /XObject << /X 9 0 R >> >>", b"/X Do"),
], b"/NeedAppearances true /CO [4 0 R 99 0 R]")
open(out + "/form-hostile", "wb").write(pdf(hostile))

chain = [b"<< /T (k%d) /Kids [%d 0 R] %s >>" % (i, i + 5, b"/Parent %d 0 R" % (i + 3) if i > 0 else b"")
         for i in range(200)]
chain.append(b"<< /Type /Annot /Subtype /Widget /FT /Tx /T (leaf) /Parent 203 0 R /V (v) /Rect [0 0 9 9] >>")
open(out + "/form-deep-kids", "wb").write(pdf(form([4], [204], chain)))
PY
echo "seeds written"
