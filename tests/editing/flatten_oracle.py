#!/usr/bin/python3
"""Compares a flattened file with its original: every page drawn by
pdftoppm at 72 dpi (annotations included) within a mean difference of LIMIT
levels, and no Annots left. With --pixels N a page misses instead when more
than N of its pixels differ by more than 64 levels in a channel (a small
drawing that vanished or changed is a small part of the mean). Prints one
line per page that misses and exits 1 when any does.

usage: flatten_oracle.py ORIGINAL FLATTENED [LIMIT] [--pixels N]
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
    args = sys.argv[1:]
    pixels = None
    if '--pixels' in args:
        i = args.index('--pixels')
        pixels = int(args[i + 1])
        del args[i:i + 2]
    original, flattened = args[0], args[1]
    limit = float(args[2]) if len(args) > 2 else 2.0
    bad = 0
    with pikepdf.open(original) as a, pikepdf.open(flattened) as b:
        for i, page in enumerate(b.pages):
            if len(page.obj.get('/Annots', [])) > 0:
                print('page %d: Annots left' % (i + 1))
                bad += 1
        for i in range(len(a.pages)):
            x, y = render(original, i + 1), render(flattened, i + 1)
            if pixels is not None:
                count = int((abs(x - y).max(axis=2) > 64).sum()) if x.shape == y.shape else x.size
                if count > pixels:
                    print('page %d: %d pixels differ' % (i + 1, count))
                    bad += 1
                continue
            diff = abs(x - y).mean() if x.shape == y.shape else 255.0
            if diff > limit:
                print('page %d: mean difference %.2f' % (i + 1, diff))
                bad += 1
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
