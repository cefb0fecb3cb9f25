#!/usr/bin/python3
"""Compares a flattened file with its original: every page drawn by
pdftoppm at 72 dpi (annotations included) within a mean difference of LIMIT
levels, and no Annots left. Prints one line per page that misses and exits
1 when any does.

usage: flatten_oracle.py ORIGINAL FLATTENED [LIMIT]
"""
import io
import subprocess
import sys

import numpy as np
import pikepdf
from PIL import Image


def render(path, page):
    out = subprocess.run(['pdftoppm', '-r', '72', '-f', str(page), '-l', str(page), '-png', path],
                         capture_output=True, check=True).stdout
    return np.asarray(Image.open(io.BytesIO(out)).convert('RGB')).astype(float)


def main():
    original, flattened = sys.argv[1], sys.argv[2]
    limit = float(sys.argv[3]) if len(sys.argv) > 3 else 2.0
    bad = 0
    with pikepdf.open(original) as a, pikepdf.open(flattened) as b:
        for i, page in enumerate(b.pages):
            if len(page.obj.get('/Annots', [])) > 0:
                print('page %d: Annots left' % (i + 1))
                bad += 1
        for i in range(len(a.pages)):
            x, y = render(original, i + 1), render(flattened, i + 1)
            diff = abs(x - y).mean() if x.shape == y.shape else 255.0
            if diff > limit:
                print('page %d: mean difference %.2f' % (i + 1, diff))
                bad += 1
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
