#!/usr/bin/python3
"""Checks a copy of tests/fixtures/annots/markup.pdf saved by
`vexdoc annots markup.pdf --save OUT`: the markup appearances that loading
generated, read by independent tools.

    /usr/bin/python3 check_saved_markup.py OUT

- qpdf --check is clean;
- pikepdf reads for every annotation of page 1 an AP /N Form XObject whose
  BBox is the Rect, whose content has one q ... Q block, and whose gs00
  state has ca = CA = the alpha (BM Multiply for Highlights only);
- pdftoppm at 144 dpi: under the highlights the background takes the
  highlight colour (at alpha 128, half way from white) while the text stays
  dark (multiplied); the underline is blue on the lower edge, the strike-out
  red through the middle, the squiggles green / magenta along their lower
  edges (the skewed one along its straight line), and nothing is drawn
  where no annotation lies.

Prints "ok" and exits 0, or one line per failure and exits 1.
"""
import os
import subprocess
import sys
import tempfile

import pikepdf

SCALE = 2
HEIGHT = 300


def render(path):
    from PIL import Image
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(['pdftoppm', '-r', str(72 * SCALE), '-f', '1', '-l', '1', '-png', path,
                        os.path.join(tmp, 'p')], check=True)
        name = [f for f in os.listdir(tmp) if f.endswith('.png')][0]
        return Image.open(os.path.join(tmp, name)).convert('RGB')


def pixels(img, x0, y0, x1, y1):
    """The pixels of the page box (x0, y0)-(x1, y1), in page units."""
    out = []
    for py in range(int((HEIGHT - y1) * SCALE), int((HEIGHT - y0) * SCALE)):
        for px in range(int(x0 * SCALE), int(x1 * SCALE)):
            out.append(img.getpixel((px, py)))
    return out


def near(p, want, tol=40):
    return all(abs(a - b) <= tol for a, b in zip(p, want))


def main(path):
    errors = []
    r = subprocess.run(['qpdf', '--check', path], capture_output=True, text=True)
    if r.returncode != 0:
        errors.append('qpdf --check: ' + (r.stdout + r.stderr).strip().splitlines()[-1])
    pdf = pikepdf.open(path)
    for a in pdf.pages[0].obj.Annots:
        nm = str(a.NM)
        if '/AP' not in a or '/N' not in a.AP:
            errors.append(nm + ': no appearance')
            continue
        form = a.AP.N
        if form.get('/Subtype') != '/Form':
            errors.append(nm + ': AP N is no form')
            continue
        if [float(v) for v in form.BBox] != [float(v) for v in a.Rect]:
            errors.append(nm + ': BBox %s, Rect %s' % (list(form.BBox), list(a.Rect)))
        content = form.read_bytes().decode('latin-1')
        if content.count('q\r\n') != 1 or content.count('Q\r\n') != 1:
            errors.append(nm + ': content has not one q ... Q block')
        gs = form.Resources.ExtGState.get('/gs00') if '/Resources' in form else None
        if gs is None:
            errors.append(nm + ': no gs00')
            continue
        alpha = float(a.get('/CA', 1.0))
        if abs(float(gs.ca) - alpha) > 0.002 or abs(float(gs.CA) - alpha) > 0.002:
            errors.append(nm + ': gs00 ca %s CA %s, alpha %s' % (gs.ca, gs.CA, alpha))
        if (gs.get('/BM') == '/Multiply') != (a.Subtype == '/Highlight'):
            errors.append(nm + ': BM %s' % gs.get('/BM'))

    img = render(path)

    def expect(label, box, test, least=1):
        got = [p for p in pixels(img, *box) if test(p)]
        if len(got) < least:
            errors.append('%s: %d pixels match in %s' % (label, len(got), box))

    def expect_none(label, box, test):
        got = [p for p in pixels(img, *box) if test(p)]
        if got:
            errors.append('%s: %d pixels, e.g. %s, in %s' % (label, len(got), got[0], box))

    dark = lambda p: max(p) < 90
    yellow = lambda p: near(p, (255, 255, 0))
    half_cyan = lambda p: near(p, (128, 255, 255))
    # Highlights: colour on the background, text dark beneath (multiplied).
    expect('highlight colour', (20, 246, 148, 263), yellow, 500)
    expect('text under the highlight', (20, 246, 148, 263), dark, 50)
    expect_none('highlight over white', (20, 246, 148, 263), lambda p: min(p) > 230)
    expect('half highlight colour', (20, 86, 136, 103), half_cyan, 500)
    expect('text under the half highlight', (20, 86, 136, 103), dark, 50)
    # Lines.
    expect('underline', (22, 204, 134, 208), lambda p: near(p, (0, 0, 255)), 100)
    expect_none('underline off the edge', (22, 212, 134, 222), lambda p: near(p, (0, 0, 255)))
    expect('strike-out', (22, 172, 134, 177), lambda p: near(p, (255, 0, 0)), 100)
    expect_none('strike-out off the middle', (22, 160, 134, 168), lambda p: near(p, (255, 0, 0)))
    green = lambda p: near(p, (0, 153, 0), 60)
    expect('squiggly', (20, 123, 126, 129), green, 100)
    expect_none('squiggly off its edge', (20, 132, 126, 143), green)
    expect('turned squiggly', (280, 60, 286.5, 150), lambda p: near(p, (255, 0, 255), 60), 100)
    expect_none('turned squiggly off its edge', (287, 60, 299, 150), lambda p: near(p, (255, 0, 255), 60))
    # The skewed one is a straight line from (230, 100) to (340, 130).
    expect('skewed squiggly', (283, 112, 289, 118), green, 4)
    expect_none('skewed squiggly off its line', (230, 120, 260, 140), green)
    # Nothing beside the annotations.
    expect_none('margin', (350, 0, 400, 300), lambda p: min(p) < 230)
    return errors


if __name__ == '__main__':
    errs = main(sys.argv[1])
    for e in errs:
        print(e)
    if not errs:
        print('ok')
    sys.exit(1 if errs else 0)
