#!/usr/bin/python3
"""Checks a copy of tests/fixtures/annots/shared_icons.pdf saved by
`vexdoc annots shared_icons.pdf --save OUT`: annotations of one look name one
appearance form, read by independent tools.

    /usr/bin/python3 check_shared_icons.py OUT

- qpdf --check is clean;
- pikepdf: n0-n2, h0-h1 and a0-a1 each name one AP /N form per group, three
  different forms in all, and the file holds no other Form XObject;
- pdftoppm at 144 dpi draws inside every annotation's Rect.

Prints "ok" and exits 0, or one line per failure and exits 1.
"""
import os
import subprocess
import sys
import tempfile

import pikepdf

SCALE = 2


def main(path):
    failures = []
    check = subprocess.run(['qpdf', '--check', path], capture_output=True, text=True)
    if check.returncode != 0 or 'No syntax or stream encoding errors found' not in check.stdout:
        failures.append('qpdf --check: ' + (check.stdout + check.stderr).strip().replace('\n', ' | ')[:300])
    groups, rects = {}, []
    with pikepdf.open(path) as pdf:
        for a in pdf.pages[0].obj.Annots:
            nm = str(a.NM)
            ap = a.get('/AP')
            if ap is None or '/N' not in ap:
                failures.append('%s: no AP /N' % nm)
                continue
            groups.setdefault(nm[0], set()).add(ap.N.objgen)
            rects.append((nm, [float(v) for v in a.Rect]))
        forms = {o.objgen for o in pdf.objects
                 if isinstance(o, pikepdf.Stream) and o.get('/Subtype') == pikepdf.Name.Form}
        height = float(pdf.pages[0].obj.MediaBox[3])
    for prefix, numbers in sorted(groups.items()):
        if len(numbers) != 1:
            failures.append('%s: %d forms for one look' % (prefix, len(numbers)))
    named = set().union(*groups.values()) if groups else set()
    if len(named) != 3:
        failures.append('%d forms for the three looks' % len(named))
    if forms != named:
        failures.append('forms in the file %s, named %s' % (sorted(forms), sorted(named)))
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(['pdftoppm', '-r', str(72 * SCALE), path, os.path.join(tmp, 'p')], check=True)
        name = next(f for f in os.listdir(tmp) if f.endswith('.ppm'))
        data = open(os.path.join(tmp, name), 'rb').read()
        parts = data.split(maxsplit=4)
        w, h = int(parts[1]), int(parts[2])
        pixels = parts[4][-w * h * 3:]
        for nm, (x0, y0, x1, y1) in rects:
            drawn = 0
            for y in range(int((height - y1) * SCALE), int((height - y0) * SCALE)):
                for x in range(int(x0 * SCALE), int(x1 * SCALE)):
                    i = (y * w + x) * 3
                    if pixels[i:i + 3] != b'\xff\xff\xff':
                        drawn += 1
            if drawn < 20:
                failures.append('%s: %d pixels drawn in its Rect' % (nm, drawn))
    for f in failures:
        print(f)
    if not failures:
        print('ok')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
