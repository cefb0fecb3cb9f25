#!/usr/bin/python3
"""Renders page 1 of PDF with pdftoppm, mutool and our tool at 72 dpi and judges ours by the rule the
rendering figures use: where the two references agree (channels within 24 on >= 90% of the page), ours
passes when within 32 of their mean on >= 99% of those pixels with a mean difference <= 3 and at most 10%
of the 4 x 4 blocks showing ink differing by > 40, or when ours is as close to one reference as the two
are to each other (ink kept). Prints one line: pass|differs|ambiguous|failed and the figures.
usage: render_agree.py TOOL PDF WORKDIR"""
import os, subprocess, sys

import numpy as np
from PIL import Image


def load(path):
    im = Image.open(path)
    if im.mode in ('RGBA', 'LA', 'P'):
        im = im.convert('RGBA')
        im = Image.alpha_composite(Image.new('RGBA', im.size, (255, 255, 255, 255)), im)
    return np.asarray(im.convert('RGB'), dtype=np.int16)


def ink_missed(ref, ours, agree, n=4):
    h, w = ref.shape[0] // n * n, ref.shape[1] // n * n
    if h == 0 or w == 0:
        return 0.0

    def blocks(x):
        return x[:h, :w].reshape(h // n, n, w // n, n, -1).mean(axis=(1, 3))
    R, C = blocks(ref), blocks(ours.astype(float))
    whole = blocks(agree.astype(float)[:, :, None])[:, :, 0] > 0.99
    ink = (((255 - R).max(axis=2) > 24) | ((255 - C).max(axis=2) > 24)) & whole
    if ink.sum() < 8:
        return 0.0
    return float((np.abs(C - R).max(axis=2)[ink] > 40).mean()) * 100


def main():
    tool, pdf, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    mu, pp, us = (os.path.join(work, n) for n in ('mutool.png', 'pdftoppm', 'ours.png'))
    runs = [['mutool', 'draw', '-q', '-r', '72', '-c', 'rgb', '-o', mu, pdf, '1'],
            ['pdftoppm', '-r', '72', '-f', '1', '-l', '1', '-png', '-singlefile', pdf, pp],
            [tool, 'render', pdf, '--page', '1', '--dpi', '72', '--out', us]]
    for cmd in runs:
        if subprocess.run(cmd, capture_output=True).returncode != 0:
            print('failed', ' '.join(cmd[:2]))
            return 0
    A, B, C = load(mu), load(pp + '.png'), load(us)
    h = min(A.shape[0], B.shape[0], C.shape[0])
    w = min(A.shape[1], B.shape[1], C.shape[1])
    if max(A.shape[0], B.shape[0], C.shape[0]) - h > 2 or max(A.shape[1], B.shape[1], C.shape[1]) - w > 2:
        print('differs sizes', A.shape, B.shape, C.shape)
        return 0
    A, B, C = A[:h, :w], B[:h, :w], C[:h, :w]
    agree = np.abs(A - B).max(axis=2) <= 24
    if agree.mean() < 0.90:
        print('ambiguous references agree on %.1f%%' % (100 * agree.mean()))
        return 0
    ref = (A + B) / 2.0
    d = np.abs(C - ref)
    bad = float((d.max(axis=2)[agree] > 32).mean()) * 100
    mean = float(d[agree].mean())
    ink = ink_missed(ref, C, agree)
    ok = bad <= 1.0 and mean <= 3.0 and ink <= 10.0
    if not ok and ink <= 10.0:
        def off(X, Y):
            e = np.abs(X - Y)
            return float((e.max(axis=2) > 32).mean()), float(e.mean())
        peers = off(A, B)
        ok = any(o[0] <= peers[0] and o[1] <= peers[1] for o in (off(C, A), off(C, B)))
    print('%s bad %.2f%% mean %.2f ink missed %.1f%%' % ('pass' if ok else 'differs', bad, mean, ink))
    return 0


if __name__ == '__main__':
    sys.exit(main())
