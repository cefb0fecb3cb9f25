#!/usr/bin/python3
"""Judges the appearances vexdoc makes for fields and annotations that have
none, with independent tools (pdftotext, pdftoppm, mutool, pikepdf).

usage: check_generated.py VEXDOC FIXTURE_DIR SCRATCH MODE

Every vexdoc call but `text` names the annotation font (--annot-font
"DejaVu Sans"), as an application configures one; `text` sets it up as it
is. Modes:
- shown: no-appearance.pdf. `vexdoc text` holds every word pdftotext finds
  (combo value, list items, push-button caption, FreeText) and none of the
  hidden or NoView fields; `vexdoc render` puts ink inside each widget whose
  pdftoppm picture has ink there, the check box's mark and the chosen radio
  button's dot included, and none in the radio button that is off.
- flatten: no-appearance.pdf and need-appearances.pdf. After `vexdoc
  flatten`, pdftotext finds every word it found before; no annotation and
  no field is left.
- kept: shown-by-array.pdf. The appearances the file gives show their text
  through TJ arrays: `vexdoc flatten` burns them in as they are (and takes
  away the check box whose Off appearance is a name), pdftoppm draws the
  page pixel for pixel as before, pdftotext finds the same words and no
  annotation is left.
- norotate: norotate-offset.pdf. On each of the four turned pages with an
  offset box, the NoRotate note's red square lands where pdftoppm and
  mutool put it (within a pixel), drawn by `vexdoc render` and written by
  `vexdoc flatten`.
- drawn: drawn-outside.pdf. After `vexdoc annots --save`, pdftoppm draws
  the strokes of pages 1 and 2 where it drew them before (inside the old ink
  box, within 3 pixels, with at least 60% of its ink), and page 3 keeps the
  appearance the file gave.
Prints one line per check and "checked MODE"; exits 1 on the first miss.
"""
import os
import subprocess
import sys

import numpy as np
import pikepdf
from PIL import Image

FONT = ["--annot-font", "DejaVu Sans"]


def fail(message):
    print("MISS: " + message)
    sys.exit(1)


def run(cmd):
    p = subprocess.run(cmd, capture_output=True, text=True)
    if p.returncode != 0:
        fail("%s: exit %d: %s" % (" ".join(cmd), p.returncode, p.stderr.strip()))
    return p.stdout


def words(text):
    """The words with a letter or digit (a check mark drawn as a glyph by one
    engine and as a path by another is no value)."""
    return set(w for w in text.split() if any(c.isalnum() for c in w))


def pdftotext(path):
    return run(["pdftotext", "-layout", path, "-"])


def picture(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(int)


def pdftoppm(pdf, page, out):
    run(["pdftoppm", "-r", "72", "-f", str(page), "-l", str(page), "-png", "-singlefile", pdf, out])
    return picture(out + ".png")


def ours(vexdoc, pdf, page, out):
    run([vexdoc] + FONT + ["render", pdf, "--page", str(page), "--dpi", "72", "--out", out])
    return picture(out)


def ink(a, box=None):
    """Pixels darker or more coloured than paper, in box (x0, y0, x1, y1) of the picture."""
    if box is not None:
        x0, y0, x1, y1 = box
        a = a[y0:y1, x0:x1]
    return int(((a.min(axis=2) < 200)).sum())


def ink_box(a):
    ys, xs = np.nonzero(a.min(axis=2) < 200)
    return (xs.min(), ys.min(), xs.max(), ys.max()) if len(xs) else None


def widget_boxes(pdf):
    """(name, page height, Rect in picture pixels at 72 dpi) of each widget of page 1."""
    out = []
    with pikepdf.open(pdf) as p:
        page = p.pages[0]
        height = float(page.mediabox[3])
        for a in page.obj.get("/Annots", []):
            if a.get("/Subtype") != "/Widget":
                continue
            f = a if "/T" in a else a.get("/Parent", a)
            x0, y0, x1, y1 = [float(v) for v in a.Rect]
            name = str(f.T) + ("." + str(a.get("/AS", "")).lstrip("/") if "/Parent" in a else "")
            out.append((name, (int(x0), int(height - y1), int(x1), int(height - y0)), int(a.get("/F", 0))))
    return out


def shown(vexdoc, fixtures, scratch):
    pdf = os.path.join(fixtures, "no-appearance.pdf")
    want = words(pdftotext(pdf))
    got = words(run([vexdoc, "text", pdf]))
    for w in sorted(want):
        if w not in got:
            fail("vexdoc text lacks %r (pdftotext: %s)" % (w, sorted(want)))
    for w in ("Quokka", "Wombat"):
        if w in got:
            fail("vexdoc text gives the hidden or NoView value %r" % w)
    print("text: %s" % " ".join(sorted(want)))
    ref = pdftoppm(pdf, 1, os.path.join(scratch, "shown-ref"))
    mine = ours(vexdoc, pdf, 1, os.path.join(scratch, "shown-ours.png"))
    for name, box, flags in widget_boxes(pdf):
        if flags & 0x22:
            continue
        r, o = ink(ref, box), ink(mine, box)
        if name == "size.Off":
            # The radio button that is off shows its ring at most, no dot.
            cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
            if ink(mine, (cx - 2, cy - 2, cx + 3, cy + 3)) != 0:
                fail("the radio button that is off shows a dot")
        elif r > 0 and o == 0:
            fail("widget %s: pdftoppm draws %d pixels of ink, vexdoc none" % (name, r))
        if name == "size.L":
            cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
            if ink(mine, (cx - 2, cy - 2, cx + 3, cy + 3)) < 20:
                fail("the chosen radio button shows no dot")
        print("widget %s: ink %d (pdftoppm %d)" % (name, o, r))


def flatten(vexdoc, fixtures, scratch):
    for name in ("no-appearance.pdf", "need-appearances.pdf"):
        pdf = os.path.join(fixtures, name)
        out = os.path.join(scratch, "flat-" + name)
        run([vexdoc] + FONT + ["flatten", pdf, out])
        before, after = words(pdftotext(pdf)), words(pdftotext(out))
        lost = sorted(before - after)
        if lost:
            fail("%s: flattening lost %s" % (name, lost))
        with pikepdf.open(out) as p:
            if len(p.pages[0].obj.get("/Annots", [])) != 0:
                fail("%s: annotations left" % name)
            if len(p.Root.AcroForm.get("/Fields", [])) != 0:
                fail("%s: fields left" % name)
        print("%s: %d words before, all after" % (name, len(before)))


def kept(vexdoc, fixtures, scratch):
    pdf = os.path.join(fixtures, "shown-by-array.pdf")
    out = os.path.join(scratch, "kept-flat.pdf")
    run([vexdoc] + FONT + ["flatten", pdf, out])
    a = pdftoppm(pdf, 1, os.path.join(scratch, "kept-a"))
    b = pdftoppm(out, 1, os.path.join(scratch, "kept-b"))
    changed = int((np.abs(a - b).sum(axis=2) > 0).sum())
    if changed:
        fail("flattening changed %d pixels of what pdftoppm draws" % changed)
    before, after = pdftotext(pdf).split(), pdftotext(out).split()
    if sorted(before) != sorted(after):
        fail("pdftotext finds %s before flattening, %s after" % (before, after))
    with pikepdf.open(out) as p:
        if len(p.pages[0].obj.get("/Annots", [])) != 0:
            fail("annotations left after flattening")
    print("kept: %s" % " ".join(before))


def red_box(a):
    ys, xs = np.nonzero((a[:, :, 0] > 200) & (a[:, :, 1] < 80) & (a[:, :, 2] < 80))
    return (xs.min(), ys.min(), xs.max(), ys.max()) if len(xs) else None


def close(a, b, d):
    return a is not None and b is not None and all(abs(int(x) - int(y)) <= d for x, y in zip(a, b))


def norotate(vexdoc, fixtures, scratch):
    pdf = os.path.join(fixtures, "norotate-offset.pdf")
    flat = os.path.join(scratch, "norotate-flat.pdf")
    run([vexdoc, "flatten", pdf, flat])
    for page in (1, 2, 3, 4):
        ref = red_box(pdftoppm(pdf, page, os.path.join(scratch, "nr-ref")))
        mu_png = os.path.join(scratch, "nr-mu.png")
        run(["mutool", "draw", "-q", "-r", "72", "-o", mu_png, pdf, str(page)])
        mu = red_box(picture(mu_png))
        if not close(ref, mu, 1):
            fail("page %d: the references differ (%s, %s)" % (page, ref, mu))
        mine = red_box(ours(vexdoc, pdf, page, os.path.join(scratch, "nr-ours.png")))
        burnt = red_box(pdftoppm(flat, page, os.path.join(scratch, "nr-flat")))
        if not close(ref, mine, 1):
            fail("page %d: vexdoc render draws the note at %s, pdftoppm at %s" % (page, mine, ref))
        if not close(ref, burnt, 1):
            fail("page %d: the flattened note is at %s, pdftoppm draws it at %s" % (page, burnt, ref))
        print("page %d: note at %s in render and flatten" % (page, ref))


def drawn(vexdoc, fixtures, scratch):
    pdf = os.path.join(fixtures, "drawn-outside.pdf")
    out = os.path.join(scratch, "drawn-saved.pdf")
    p = subprocess.run([vexdoc] + FONT + ["annots", pdf, "--save", out], capture_output=True, text=True)
    if p.returncode != 0:
        fail("annots --save: " + p.stderr)
    for page in (1, 2):
        a = pdftoppm(pdf, page, os.path.join(scratch, "drawn-a"))
        b = pdftoppm(out, page, os.path.join(scratch, "drawn-b"))
        ia, ib = ink(a), ink(b)
        ba, bb = ink_box(a), ink_box(b)
        # Our strokes are smoothed (a corner is cut), poppler's are straight:
        # the same place, most of the ink.
        inside = bb is not None and bb[0] >= ba[0] - 3 and bb[1] >= ba[1] - 3 and bb[2] <= ba[2] + 3 and \
            bb[3] <= ba[3] + 3
        if not inside or ib < 0.6 * ia:
            fail("page %d: pdftoppm draws ink %d in %s before and %d in %s after" % (page, ia, ba, ib, bb))
        print("page %d: ink %d in %s before, %d in %s after" % (page, ia, ink_box(a), ib, ink_box(b)))
    with pikepdf.open(pdf) as a, pikepdf.open(out) as b:
        n0 = a.pages[2].obj.Annots[0].AP.N
        n1 = b.pages[2].obj.Annots[0].AP.N
        if not isinstance(n1, pikepdf.Dictionary) or "/On" not in n1 or n1.On.read_bytes() != n0.On.read_bytes():
            fail("page 3: the file's appearance was replaced")
    print("page 3: the file's appearance kept")


def main():
    vexdoc, fixtures, scratch, mode = sys.argv[1:5]
    os.makedirs(scratch, exist_ok=True)
    {"shown": shown, "flatten": flatten, "kept": kept, "norotate": norotate, "drawn": drawn}[mode](vexdoc, fixtures, scratch)
    print("checked " + mode)


if __name__ == "__main__":
    main()
