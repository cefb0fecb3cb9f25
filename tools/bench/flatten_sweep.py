#!/usr/bin/python3
"""Flattens the first page of every corpus file whose first page has
annotations and reports what changed, judged by independent tools.

usage: flatten_sweep.py VEXDOC CORPUS_DIR [--jobs N] [--annot-font NAME]

For each file: `vexdoc flatten IN OUT --page 1`; then
- qpdf --check of OUT against IN (a new complaint counts);
- pdftoppm at 72 dpi of page 1 before and after: pixel-identical, or the
  mean difference;
- pdftotext of page 1 before and after: the words (with a letter or digit)
  found before and missing after.
Prints one line per file that differs and the totals.
"""
import argparse
import concurrent.futures as cf
import io
import os
import subprocess
import sys
import tempfile

import numpy as np
import pikepdf
from PIL import Image


def annotated(path):
    try:
        with pikepdf.open(path) as p:
            return len(p.pages) > 0 and len(p.pages[0].obj.get("/Annots", [])) > 0
    except Exception:
        return False


def render(path):
    out = subprocess.run(["pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-png", path], capture_output=True,
                         timeout=120).stdout
    return np.asarray(Image.open(io.BytesIO(out)).convert("RGB")).astype(int) if out else None


def words(path):
    p = subprocess.run(["pdftotext", "-f", "1", "-l", "1", path, "-"], capture_output=True, timeout=120)
    return set(w for w in p.stdout.decode(errors="replace").split() if any(c.isalnum() for c in w))


def one(path, args, tmp):
    out = os.path.join(tmp, "%08x.pdf" % (hash(path) & 0xFFFFFFFF))
    cmd = [args.vexdoc] + (["--annot-font", args.annot_font] if args.annot_font else []) + \
        ["flatten", path, out, "--page", "1"]
    try:
        p = subprocess.run(cmd, capture_output=True, timeout=300)
    except subprocess.TimeoutExpired:
        return path, "timeout", None, None, None
    if p.returncode != 0:
        return path, "refused", None, None, None
    qin = subprocess.run(["qpdf", "--check", path], capture_output=True).returncode
    qout = subprocess.run(["qpdf", "--check", out], capture_output=True).returncode
    a, b = render(path), render(out)
    if a is None or b is None or a.shape != b.shape:
        diff = None
    else:
        diff = float(np.abs(a - b).mean())
    lost = sorted(words(path) - words(out))
    os.remove(out)
    return path, "ok", qout != 0 and qout != qin, diff, lost


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vexdoc")
    ap.add_argument("corpus")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--annot-font", default="")
    args = ap.parse_args()
    files = []
    for root, _, names in os.walk(args.corpus):
        files += [os.path.join(root, n) for n in sorted(names) if n.lower().endswith(".pdf")]
    files = [f for f in sorted(files) if annotated(f)]
    totals = {"files": len(files), "identical": 0, "qpdf": 0, "refused": 0, "lost_words": 0, "files_losing": 0}
    with tempfile.TemporaryDirectory() as tmp, cf.ThreadPoolExecutor(args.jobs) as pool:
        for path, status, qpdf_new, diff, lost in pool.map(lambda f: one(f, args, tmp), files):
            name = os.path.relpath(path, args.corpus)
            if status != "ok":
                totals["refused"] += 1
                print("%s: %s" % (name, status))
                continue
            if qpdf_new:
                totals["qpdf"] += 1
            if diff == 0.0:
                totals["identical"] += 1
            if lost:
                totals["files_losing"] += 1
                totals["lost_words"] += len(lost)
            if qpdf_new or diff != 0.0 or lost:
                print("%s: mean difference %s%s%s" % (name, "n/a" if diff is None else "%.2f" % diff,
                                                       ", qpdf complains" if qpdf_new else "",
                                                       ", lost %s" % lost[:8] if lost else ""))
    print("files %(files)d, pixel-identical %(identical)d, new qpdf complaints %(qpdf)d, refused %(refused)d, "
          "files losing words %(files_losing)d (%(lost_words)d words)" % totals)


if __name__ == "__main__":
    sys.exit(main())
