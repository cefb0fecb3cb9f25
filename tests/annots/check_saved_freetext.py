#!/usr/bin/python3
"""Checks a copy of tests/fixtures/annots/freetext.pdf saved by
`vexdoc annots freetext.pdf --save OUT`: the FreeText appearances that
loading generated, read by independent tools.

    /usr/bin/python3 check_saved_freetext.py OUT

- qpdf --check is clean;
- pikepdf reads for every annotation an AP /N form with BBox [0 0 w h], the
  DA written back with its font selection as "/VXF001 size Tf" (the rest byte
  for byte), Contents unchanged, and in the content the text matrix of the
  annotation's Rotate, byte for byte;
- pdftotext -bbox finds each word of Contents inside the text box (the Rect
  less the RD margins), whatever the rotation;
- pdftoppm at 144 dpi: the fill colour (C) inside the box, the border colour
  (DA's fill colour) on its left edge, and the text colour (RC or DS
  "color:", else DA's) as the glyph pixel farthest from the background.

Prints "ok" and exits 0, or one line per failure and exits 1.
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import numpy
import pikepdf

SCALE = 2
HEIGHT = 400
WHITE = (255, 255, 255)

# NM -> (fill or None, border colour, text colour), as 0-255 triples.
COLOURS = {
    'da': ((255, 255, 0), (0, 0, 255), (0, 0, 255)),
    'notf': ((204, 230, 255), (255, 0, 0), (255, 0, 0)),
    'noda': ((230, 230, 230), (0, 0, 0), (0, 128, 0)),
    'rcs': (None, (0, 0, 0), (255, 0, 0)),
    'rgb': ((255, 255, 153), (0, 0, 0), (255, 0, 255)),
    'ds': (WHITE, (0, 0, 128), (255, 136, 0)),
    'rd': ((230, 255, 230), (0, 128, 0), (0, 128, 0)),
    'cl2': (None, (255, 0, 0), (255, 0, 0)),
    'r0': ((255, 230, 204), (0, 0, 255), (0, 0, 255)),
    'r90': ((255, 230, 204), (0, 0, 255), (0, 0, 255)),
    'r180': ((255, 230, 204), (0, 0, 255), (0, 0, 255)),
    'r270': ((255, 230, 204), (0, 0, 255), (0, 0, 255)),
}


def f32(v):
    return numpy.float32(v)


def fixed(v):
    return int(round(v * 67108864))


def show(v):
    """A Fixed26 value printed as the engine prints it: "%f" of a float."""
    return '%f' % float(f32(v) * f32(2.0 ** -26))


def text_matrix(rotate, w, h, margins, fs):
    """The text matrix line of a rotation, computed in Fixed26 units."""
    L, B, R, T = (fixed(m) for m in margins)
    w, h, fs, two = fixed(w), fixed(h), fixed(fs), fixed(2)
    p = int(17 * fs / 20)
    q = int(3 * fs / 20)
    one = 1 << 26
    rows = {
        0: (one, 0, 0, one, L + two, h - p - T - two),
        90: (-2, one, -one, -2, L + two + q, B + two),
        180: (-one, -5, 5, -one, w - R - two, B + p + two),
        270: (0, -one, one, 0, w - p - R - two, h - T - two),
    }
    return ' '.join(show(v) for v in rows[rotate if rotate in rows else 0]) + ' cm\r\n'


def da_rewrite(da, size):
    return re.sub(r'/[^\s/]+ [0-9.]+ Tf', '/VXF001 %s Tf' % ('%f' % size), da)


def words_by_box(pdf_path, page):
    out = subprocess.run(['pdftotext', '-bbox', '-f', str(page), '-l', str(page), pdf_path, '-'],
                         capture_output=True, text=True, check=True).stdout
    words = []
    for w in ET.fromstring(out.replace('xmlns="http://www.w3.org/1999/xhtml"', '')).iter('word'):
        words.append((w.text, float(w.get('xMin')), HEIGHT - float(w.get('yMax')), float(w.get('xMax')),
                      HEIGHT - float(w.get('yMin'))))
    return words


def render(path, page):
    from PIL import Image
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(['pdftoppm', '-r', str(72 * SCALE), '-f', str(page), '-l', str(page), '-png', path,
                        os.path.join(tmp, 'p')], check=True)
        name = [f for f in os.listdir(tmp) if f.endswith('.png')][0]
        return Image.open(os.path.join(tmp, name)).convert('RGB')


def pixel(img, x, y):
    return img.getpixel((int(x * SCALE), int((HEIGHT - y) * SCALE)))


def dist(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def farthest(img, box, background):
    """The pixel of the page box farthest from the background colour."""
    x0, y0, x1, y1 = box
    best, far = None, -1
    for py in range(int((HEIGHT - y1) * SCALE) + 1, int((HEIGHT - y0) * SCALE) - 1):
        for px in range(int(x0 * SCALE) + 1, int(x1 * SCALE) - 1):
            p = img.getpixel((px, py))
            d = dist(p, background)
            if d > far:
                best, far = p, d
    return best


def main(path):
    errors = []
    r = subprocess.run(['qpdf', '--check', path], capture_output=True, text=True)
    if r.returncode != 0:
        errors.append('qpdf --check: ' + (r.stdout + r.stderr).strip().splitlines()[-1])
    pdf = pikepdf.open(path)
    original = pikepdf.open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fixtures', 'annots',
                                         'freetext.pdf'))
    for number, (page, before) in enumerate(zip(pdf.pages, original.pages), 1):
        words = words_by_box(path, number)
        img = render(path, number)
        for a, old in zip(page.obj.Annots, before.obj.Annots):
            nm = str(a.NM)
            rect = [float(v) for v in a.Rect]
            w, h = rect[2] - rect[0], rect[3] - rect[1]
            margins = [float(v) for v in a.get('/RD', [0, 0, 0, 0])]
            if '/AP' not in a or '/N' not in a.AP:
                errors.append(nm + ': no appearance')
                continue
            form = a.AP.N
            if [float(v) for v in form.BBox] != [0, 0, w, h]:
                errors.append(nm + ': BBox %s' % list(form.BBox))
            if str(a.Contents) != str(old.Contents):
                errors.append(nm + ': Contents %r' % str(a.Contents))
            old_da = str(old.get('/DA', '0 g'))
            sizes = re.findall(r'([0-9.]+) Tf', old_da)
            size = float(sizes[-1]) if sizes and float(sizes[-1]) > 0 else 12.0
            if str(a.get('/DA')) != da_rewrite(old_da, size):
                errors.append(nm + ': DA %r, wanted %r' % (str(a.get('/DA')), da_rewrite(old_da, size)))
            content = form.read_bytes().decode('latin-1')
            tm = text_matrix(int(a.get('/Rotate', 0)), w, h, margins, size)
            if tm not in content:
                errors.append(nm + ': no text matrix %r' % tm)
            # The words inside the text box.
            box = (rect[0] + margins[0], rect[1] + margins[1], rect[2] - margins[2], rect[3] - margins[3])
            # A DA whose Tf names no font is copied as it stands; poppler then
            # drops the text of that appearance.
            for word in str(a.Contents).split() if nm != 'bare' else []:
                found = [b for b in words if b[0] == word]
                if not found:
                    errors.append(nm + ': pdftotext finds no %r' % word)
                elif not any(b[1] >= box[0] - 1 and b[2] >= box[1] - 1 and b[3] <= box[2] + 1 and b[4] <= box[3] + 1
                             for b in found):
                    errors.append(nm + ': %r at %s, outside %s' % (word, found[0][1:], box))
            if nm not in COLOURS:
                continue
            fill, border, text = COLOURS[nm]
            background = fill if fill is not None else WHITE
            inside = pixel(img, box[2] - 3, box[1] + 3)
            if dist(inside, background) > 3:
                errors.append(nm + ': inside %s, wanted %s' % (inside, background))
            edge = farthest(img, (rect[0] + margins[0] - 0.5, box[1] + 10, rect[0] + margins[0] + 1.5, box[3] - 10),
                            background)
            if edge is None or dist(edge, border) > 40:
                errors.append(nm + ': border %s, wanted %s' % (edge, border))
            glyph = farthest(img, (box[0] + 2, box[1] + 2, box[2] - 2, box[3] - 2), background)
            if glyph is None or dist(glyph, text) > 60:
                errors.append(nm + ': text %s, wanted %s' % (glyph, text))
    for e in errors:
        print(e)
    if not errors:
        print('ok')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
