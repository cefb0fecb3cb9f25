#!/usr/bin/python3
"""Checks the stamps that `vexdoc annots --save` drew into a copy of
tests/fixtures/annots/stamps.pdf (pages 1-27: one stamp each on Rect
[0 0 200 50], MediaBox [-200 -25 400 75]).

usage: check_stamps.py SAVED.pdf

For each page, with pdftoppm at 144 dpi (2 pixels a unit): inside the stamp
(x 100, y 42: above the label) the row's fill colour (white where the row
has none), on the top edge of the frame (x 100, y 48.4) the frame colour,
each within 3 levels; for the check and the cross, no drawn pixel outside
the stamp box and both colours present; with pdftotext, the row's label on
its page. qpdf --check accepts the file. Prints "ok" or the differences.
"""
import subprocess
import sys
import tempfile

from PIL import Image

ROWS = [  # name, label, fill (None: not drawn), frame, shape
    ('Draft', 'Draft', 0xD5DCEB, 0x214E7F, 'frame'),
    ('Approved', 'Approved', None, 0x528242, 'frame'),
    ('Experimental', 'Experimental', 0xD5DCEB, 0x214E7F, 'frame'),
    ('NotApproved', 'Not Approved', 0xF6E4E1, 0x9B3628, 'frame'),
    ('AsIs', 'As Is', 0xD5DCEB, 0x214E7F, 'frame'),
    ('Expired', 'Expired', 0xD5DCEB, 0x214E7F, 'frame'),
    ('NotForPublicRelease', 'Not For Public', 0xD5DCEB, 0x214E7F, 'frame'),
    ('Confidential', 'Confidential', 0xD5DCEB, 0x214E7F, 'frame'),
    ('Final', 'Final', 0xE4EBE5, 0x528242, 'frame'),
    ('Sold', 'Sold', 0xD5DCEB, 0x214E7F, 'frame'),
    ('Departmental', 'Departmental', 0xD5DCEB, 0x214E7F, 'frame'),
    ('ForComment', 'For Comment', 0xD5DCEB, 0x214E7F, 'frame'),
    ('TopSecret', 'Top Secret', 0xD5DCEB, 0x214E7F, 'frame'),
    ('ForPublicRelease', 'For Public', 0xD5DCEB, 0x214E7F, 'frame'),
    ('Accepted', '', 0x799F5F, 0x528242, 'check'),
    ('Rejected', '', 0xE48E77, 0x7E2224, 'cross'),
    ('Witness', 'Witness', 0xC9C078, 0xD7B143, 'tag'),
    ('InitialHere', 'Initial Here', 0xB4B2D9, 0x535997, 'tag'),
    ('SignHere', 'Sign Here', 0xE48E77, 0x7E2224, 'tag'),
    ('Void', 'Void', 0xF6E4E1, 0x9B3628, 'frame'),
    ('Completed', 'Completed', 0xE4EBE5, 0x528242, 'frame'),
    ('PreliminaryResults', 'Preliminary Results', 0xD5DCEB, 0x214E7F, 'frame'),
    ('InformationOnly', 'Information Only', 0xD5DCEB, 0x214E7F, 'frame'),
    ('End', '', None, 0x000000, 'frame'),
]
# Pages whose Name is no row's (End ends the table) draw the row given here.
PREFIXED = {'End': 0, 'SBApproved': 1, 'SHSignHere': 18, 'SBDraft': 0}
PAGES = [r[0] for r in ROWS] + ['SBApproved', 'SHSignHere', 'SBDraft']
SCALE = 2  # pixels a unit at 144 dpi
ORIGIN = (-200, 75)  # the MediaBox's left and top


def rgb(word):
    return ((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF)


def near(a, b, tol=3):
    return all(abs(x - y) <= tol for x, y in zip(a, b))


def pixel_at(img, x, y):
    return img.getpixel((int((x - ORIGIN[0]) * SCALE), int((ORIGIN[1] - y) * SCALE)))


def main(path):
    errors = []
    if subprocess.run(['qpdf', '--check', path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        errors.append('qpdf --check fails')
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(['pdftoppm', '-r', '144', '-png', '-f', '1', '-l', str(len(PAGES)), path, tmp + '/p'],
                       check=True)
        for i, name in enumerate(PAGES):
            row = ROWS[PREFIXED.get(name, i)]
            digits = len(str(len(PAGES)))
            img = Image.open('%s/p-%0*d.png' % (tmp, digits, i + 1)).convert('RGB')
            fill = rgb(row[2]) if row[2] is not None else (255, 255, 255)
            frame = rgb(row[3])
            if row[4] in ('frame', 'tag'):
                got = pixel_at(img, 100, 42)
                if not near(got, fill):
                    errors.append('%s: inside %s, fill %s expected' % (name, got, fill))
                got = pixel_at(img, 100, 48.4)
                if not near(got, frame):
                    errors.append('%s: frame %s, %s expected' % (name, got, frame))
            else:
                fills = frames = outside = 0
                w, h = img.size
                for py in range(h):
                    for px in range(w):
                        p = img.getpixel((px, py))
                        if p == (255, 255, 255):
                            continue
                        x, y = px / SCALE + ORIGIN[0], ORIGIN[1] - py / SCALE
                        if not (1.0 <= x <= 199.0 and 1.0 <= y <= 49.0):
                            outside += 1
                        if near(p, fill):
                            fills += 1
                        elif near(p, frame):
                            frames += 1
                if outside or fills < 100 or frames < 50:
                    errors.append('%s: %d pixels outside the stamp box, %d of the fill, %d of the frame' %
                                  (name, outside, fills, frames))
            text = subprocess.run(['pdftotext', '-f', str(i + 1), '-l', str(i + 1), path, '-'],
                                  stdout=subprocess.PIPE, check=True).stdout.decode('utf-8', 'replace')
            label = row[1]
            if ' '.join(text.split()) != label:
                errors.append('%s: text %r, %r expected' % (name, ' '.join(text.split()), label))
    for e in errors:
        print(e)
    if not errors:
        print('ok')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
