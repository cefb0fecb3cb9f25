#!/usr/bin/python3
"""Checks a copy of tests/fixtures/annots/icons.pdf saved by
`vexdoc annots icons.pdf --save OUT`: the note and attachment appearances
that loading generated, read by independent tools.

    /usr/bin/python3 check_saved_icons.py OUT

- qpdf --check is clean;
- pikepdf reads for every annotation AP /N (a Form XObject), C and CA; the
  BBox of the form: [0 0 20 20] for notes, the icon's own box for
  attachments (PushPin 14 x 20, Graph 20 x 20, Paperclip 7 x 17, Tag 20 x 17);
  a 20 x 20 Rect for notes (from the first corner), the 30 x 30 Rect kept
  for attachments; for alpha 128 an ExtGState gs00 in the form's resources
  with ca = CA = 128/255, for opaque ones none;
- pdftoppm at 144 dpi shows inside each Rect dark outline pixels and pixels of
  the annotation colour (blended with white at alpha 128), and nothing but
  white outside the Rects.

Prints "ok" and exits 0, or one line per failure and exits 1.
"""
import os
import subprocess
import sys
import tempfile

import pikepdf

SCALE = 2  # pixels a unit: thin outlines still cover whole pixels
BOXES = {'PushPin': (14, 20), 'Graph': (20, 20), 'Paperclip': (7, 17), 'Tag': (20, 17)}


def read_ppm(path):
    data = open(path, 'rb').read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b'P6'
    w, h = int(parts[1]), int(parts[2])
    return w, h, parts[4][-w * h * 3:]


def main(path):
    failures = []
    check = subprocess.run(['qpdf', '--check', path], capture_output=True, text=True)
    if check.returncode != 0 or 'No syntax or stream encoding errors found' not in check.stdout:
        failures.append('qpdf --check: ' + (check.stdout + check.stderr).strip().replace('\n', ' | ')[:300])

    rects = []
    with pikepdf.open(path) as pdf:
        page = pdf.pages[0]
        for a in page.obj.Annots:
            nm = str(a.NM)
            subtype, icon, half = nm.split('-')
            alpha = 128 if half == '1' else 255
            n = a.get('/AP', {}).get('/N') if '/AP' in a else None
            if not isinstance(n, pikepdf.Stream) or n.get('/Subtype') != pikepdf.Name.Form:
                failures.append('%s: AP /N is no form' % nm)
                continue
            if '/C' not in a or '/CA' not in a:
                failures.append('%s: C or CA missing' % nm)
                continue
            ca = float(a.CA)
            if abs(ca * 255 - alpha) > 0.01:
                failures.append('%s: CA %s for alpha %d' % (nm, ca, alpha))
            bbox = [float(v) for v in n.BBox]
            want = [0, 0, 20, 20] if subtype == 'Text' else [0, 0] + list(BOXES[icon])
            if bbox != want:
                failures.append('%s: BBox %s, want %s' % (nm, bbox, want))
            r = [float(v) for v in a.Rect]
            size = 20 if subtype == 'Text' else 30
            if abs(r[2] - r[0] - size) > 1e-3 or abs(r[3] - r[1] - size) > 1e-3:
                failures.append('%s: Rect %s is not %d x %d' % (nm, r, size, size))
            gs = None
            res = n.get('/Resources')
            if res is not None and '/ExtGState' in res and '/gs00' in res.ExtGState:
                gs = res.ExtGState.gs00
            if alpha == 255 and gs is not None:
                failures.append('%s: an opaque note has gs00' % nm)
            if alpha == 128:
                if gs is None:
                    failures.append('%s: no gs00' % nm)
                elif abs(float(gs.ca) - 128 / 255) > 1e-4 or abs(float(gs.CA) - 128 / 255) > 1e-4:
                    failures.append('%s: gs00 ca %s CA %s' % (nm, gs.ca, gs.CA))
            colour = [float(v) for v in a.C]
            rects.append((nm, r, colour, alpha))
        height = float(page.MediaBox[3])

    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(['pdftoppm', '-r', str(72 * SCALE), '-f', '1', '-l', '1', path, os.path.join(tmp, 'p')], check=True)
        ppm = [f for f in os.listdir(tmp) if f.endswith('.ppm')][0]
        w, h, pixels = read_ppm(os.path.join(tmp, ppm))

    def px(x, y):
        i = (y * w + x) * 3
        return pixels[i], pixels[i + 1], pixels[i + 2]

    inside = [[False] * w for _ in range(h)]
    for nm, r, colour, alpha in rects:
        x0, x1 = int(SCALE * min(r[0], r[2])), int(SCALE * max(r[0], r[2]))
        top, bottom = int(SCALE * (height - max(r[1], r[3]))), int(SCALE * (height - min(r[1], r[3])))
        for y in range(max(0, top - 1), min(h, bottom + 2)):
            for x in range(max(0, x0 - 1), min(w, x1 + 2)):
                inside[y][x] = True
        a = alpha / 255
        want = [round(255 * (c * a + (1 - a))) for c in colour]
        dark_limit = 80 if alpha == 255 else 150
        coloured = dark = 0
        for y in range(top, bottom):
            for x in range(x0, x1):
                p = px(x, y)
                if all(abs(p[k] - want[k]) <= 24 for k in range(3)):
                    coloured += 1
                if all(v < dark_limit for v in p):
                    dark += 1
        if coloured < 4:
            failures.append('%s: no pixels of colour %s inside its Rect' % (nm, want))
        if dark < 4:
            failures.append('%s: no dark outline pixels inside its Rect' % nm)
    stray = sum(1 for y in range(h) for x in range(w) if not inside[y][x] and min(px(x, y)) < 250)
    if stray:
        failures.append('%d pixels drawn outside the Rects' % stray)

    for f in failures:
        print(f)
    if not failures:
        print('ok')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
