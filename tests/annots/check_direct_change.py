#!/usr/bin/python3
"""Checks changes made to direct annotations against the same changes made
to their indirect twins (fixture tests/fixtures/annots/direct.pdf: page 1
holds the annotations as direct dictionaries, page 2 the same as objects).

usage: check_direct_change.py ORIGINAL DIRECT TWIN I,J,..

DIRECT is ORIGINAL with annotations I, J, .. of page 1 changed, TWIN with
the same changes to those of page 2. Prints "ok", or one line per problem:
- each changed annotation of DIRECT is an object of its own with a normal
  appearance, and its entries are those of the twin (P and AP aside; CA 1,
  which the twin got when it was loaded, is the default);
- every other annotation of page 1 is still the direct dictionary it was,
  and the other entries of the page dictionary are unchanged;
- inside each changed annotation's rectangle, pdftoppm draws page 1 of
  DIRECT as it draws page 2 of TWIN.
"""
import os
import subprocess
import sys
import tempfile

import pikepdf
from PIL import Image


def norm(o, depth=0):
    """A comparable value: numbers rounded, streams by their bytes."""
    if depth > 8:
        return '...'
    if isinstance(o, pikepdf.Stream):
        return ('stream', o.read_bytes())
    if isinstance(o, pikepdf.Dictionary):
        return {k: norm(o[k], depth + 1) for k in o.keys()}
    if isinstance(o, pikepdf.Array):
        return [norm(v, depth + 1) for v in o]
    try:
        return round(float(o), 3)
    except (TypeError, ValueError):
        return str(o)


def annot_entries(a):
    d = norm(a)
    for k in ('/P', '/AP'):
        d.pop(k, None)
    if d.get('/CA') == 1.0:
        del d['/CA']
    return d


def rect_of(a):
    r = [float(v) for v in a.Rect]
    return min(r[0], r[2]), min(r[1], r[3]), max(r[0], r[2]), max(r[1], r[3])


def drawn(path, page, dpi, out_dir):
    stem = os.path.join(out_dir, 'p%d' % page)
    subprocess.run(['pdftoppm', '-r', str(dpi), '-f', str(page), '-l', str(page), '-gray', path, stem],
                   check=True, stderr=subprocess.DEVNULL)
    for name in os.listdir(out_dir):
        if name.startswith('p%d-' % page):
            return Image.open(os.path.join(out_dir, name))
    raise RuntimeError('pdftoppm wrote nothing')


def main():
    original, direct, twin = sys.argv[1], sys.argv[2], sys.argv[3]
    changed = [int(i) for i in sys.argv[4].split(',')]
    problems = []
    o, d, t = pikepdf.open(original), pikepdf.open(direct), pikepdf.open(twin)
    page, before = d.pages[0].obj, o.pages[0].obj
    annots, old = page.Annots, before.Annots
    for index in changed:
        a = annots[index]
        if not a.is_indirect:
            problems.append('annotation %d is still direct' % index)
        if '/AP' not in a or '/N' not in a.AP or not isinstance(a.AP.N, pikepdf.Stream):
            problems.append('annotation %d has no normal appearance' % index)
        mine, theirs = annot_entries(a), annot_entries(t.pages[1].obj.Annots[index])
        for k in sorted(set(mine) | set(theirs)):
            if mine.get(k) != theirs.get(k):
                problems.append('%d: %s is %r, the twin has %r' % (index, k, mine.get(k), theirs.get(k)))
    if len(annots) != len(old):
        problems.append('Annots holds %d entries, was %d' % (len(annots), len(old)))
    for i in range(min(len(annots), len(old))):
        if i in changed:
            continue
        if annots[i].is_indirect or norm(annots[i]) != norm(old[i]):
            problems.append('annotation %d changed' % i)
    for k in sorted(set(page.keys()) | set(before.keys())):
        if k == '/Annots':
            continue
        if k not in page or k not in before:
            problems.append('page entry %s changed' % k)
        elif k == '/Parent':
            # The tree node (whose other page took changes of its own).
            if page.Parent.objgen != before.Parent.objgen:
                problems.append('the page has another parent')
        elif norm(page[k]) != norm(before[k]):
            problems.append('page entry %s changed' % k)

    dpi = 36
    with tempfile.TemporaryDirectory() as tmp:
        mine_px, twin_dir = drawn(direct, 1, dpi, tmp), os.path.join(tmp, 'twin')
        os.mkdir(twin_dir)
        theirs_px = drawn(twin, 2, dpi, twin_dir)
    height = float(page.MediaBox[3])
    s = dpi / 72.0
    for index in changed:
        x0, y0, x1, y1 = rect_of(annots[index])
        box = (int(x0 * s), int((height - y1) * s), int(x1 * s) + 1, int((height - y0) * s) + 1)
        p, q = list(mine_px.crop(box).getdata()), list(theirs_px.crop(box).getdata())
        differing = sum(1 for u, v in zip(p, q) if abs(u - v) > 48)
        if differing > len(p) // 50:
            problems.append('%d: pdftoppm draws %d of %d pixels of the rectangle otherwise than the twin' %
                            (index, differing, len(p)))
        if not any(v < 200 for v in p):
            problems.append('%d: nothing drawn in the rectangle' % index)
    print('\n'.join(problems) if problems else 'ok')


if __name__ == '__main__':
    main()
