#!/usr/bin/python3
"""Independent readings of saved files for the annotation-editing tests.

entries FILE
    One line per annotation of every page, read by pikepdf:
    "page index Subtype key=value ..." with the keys F, Rect, Name, IT, C,
    H, Border, BS, Dest (target page index, kind, top), A (S and URI), AP
    (N: "form" when a stream), P (the page index it names) and, per page, a
    line "page annots indirect|direct|none".
upright FILE
    "page objnum x0 y0 x1 y1" for every NoRotate annotation: its Rect's
    upper-left corner in page coordinates (the page's Rotate and CropBox
    applied) with the Rect's width and height kept.
stamp-diff FILE PAGE X0,Y0,X1,Y1 JPEG
    Draws FILE's page (from 0) with pdftoppm -r 72 and a reference page of
    the same displayed size that paints JPEG over the rectangle (page
    coordinates, y up) with cm/Do, and prints the mean absolute difference
    of the two renderings inside the rectangle (1 pixel in from its edges).
"""
import os
import subprocess
import sys
import tempfile

import pikepdf
from pikepdf import Array, Dictionary, Name, Pdf


def num(v):
    f = float(v)
    return ("%.2f" % f).rstrip("0").rstrip(".")


def value(v, pages):
    if isinstance(v, pikepdf.Array):
        return "[" + " ".join(value(x, pages) for x in v) + "]"
    if isinstance(v, pikepdf.Dictionary):
        if v.objgen in pages:
            return "page%d" % pages[v.objgen]
        return "<<" + " ".join("%s=%s" % (k[1:], value(v[k], pages)) for k in sorted(v.keys())) + ">>"
    if isinstance(v, pikepdf.Stream):
        return "form"
    if isinstance(v, pikepdf.Name):
        return str(v)
    if isinstance(v, (int, float)) or type(v).__name__ == "Decimal":
        return num(v)
    if isinstance(v, pikepdf.String):
        return str(v)
    return str(v)


def entries(path):
    pdf = Pdf.open(path)
    pages = {p.obj.objgen: i for i, p in enumerate(pdf.pages)}
    for i, page in enumerate(pdf.pages):
        raw = page.obj.get("/Annots")
        kind = "none" if raw is None else ("indirect" if raw.is_indirect else "direct")
        print("%d annots %s" % (i, kind))
        for k, a in enumerate(raw or []):
            words = ["%d %d %s" % (i, k, str(a.get("/Subtype")))]
            for key in ("F", "Rect", "Name", "IT", "C", "H", "Border", "BS", "Dest", "A", "AP", "P"):
                if "/" + key in a:
                    words.append("%s=%s" % (key, value(a["/" + key], pages)))
            print(" ".join(words))


def inherited(page, key):
    node = page.obj
    while node is not None:
        if key in node:
            return node[key]
        node = node.get("/Parent")
    return None


def upright(path):
    pdf = Pdf.open(path)
    for i, page in enumerate(pdf.pages):
        rotate = int(inherited(page, "/Rotate") or 0) % 360
        box = [float(v) for v in (inherited(page, "/CropBox") or inherited(page, "/MediaBox"))]
        bx0, by0, bx1, by1 = min(box[0], box[2]), min(box[1], box[3]), max(box[0], box[2]), max(box[1], box[3])
        for a in page.obj.get("/Annots") or []:
            if not isinstance(a, pikepdf.Dictionary) or "/Rect" not in a or not int(a.get("/F", 0)) & 16:
                continue
            r = [float(v) for v in a.Rect]
            x0, y0, x1, y1 = min(r[0], r[2]), min(r[1], r[3]), max(r[0], r[2]), max(r[1], r[3])
            # The upper-left corner (x0, y1) on the displayed page.
            px, py = {0: (x0 - bx0, y1 - by0), 90: (y1 - by0, bx1 - x0),
                      180: (bx1 - x0, by1 - y1), 270: (by1 - y1, x0 - bx0)}[rotate]
            w, h = x1 - x0, y1 - y0
            print("%d %d %.3f %.3f %.3f %.3f" % (i, a.objgen[0], px, py - h, px + w, py))


def render(pdf_path, page, out_prefix):
    subprocess.run(["pdftoppm", "-r", "72", "-cropbox", "-f", str(page + 1), "-l", str(page + 1), "-singlefile",
                    pdf_path, out_prefix], check=True)
    from PIL import Image
    return Image.open(out_prefix + ".ppm").convert("RGB")


def stamp_diff(path, page, rect, jpeg):
    import numpy
    from PIL import Image
    x0, y0, x1, y1 = [float(v) for v in rect.split(",")]
    with tempfile.TemporaryDirectory() as tmp:
        ours = render(path, page, os.path.join(tmp, "ours"))
        width, height = ours.size
        ref = Pdf.new()
        with Image.open(jpeg) as im:
            w, h = im.size
        with open(jpeg, "rb") as f:
            image = pikepdf.Stream(ref, f.read(), Type=Name.XObject, Subtype=Name.Image, Width=w, Height=h,
                                   ColorSpace=Name.DeviceRGB, BitsPerComponent=8, Filter=Name.DCTDecode)
        content = b"q %f 0 0 %f %f %f cm /Im Do Q\n" % (x1 - x0, y1 - y0, x0, y0)
        ref.pages.append(pikepdf.Page(Dictionary(Type=Name.Page, MediaBox=Array([0, 0, width, height]),
                                                  Resources=Dictionary(XObject=Dictionary(Im=image)),
                                                  Contents=ref.make_stream(content))))
        ref_path = os.path.join(tmp, "ref.pdf")
        ref.save(ref_path)
        theirs = render(ref_path, 0, os.path.join(tmp, "ref"))
        box = (int(round(x0)) + 1, int(round(height - y1)) + 1, int(round(x1)) - 1, int(round(height - y0)) - 1)
        a = numpy.asarray(ours.crop(box), dtype=float)
        b = numpy.asarray(theirs.crop(box), dtype=float)
        print("%.3f" % numpy.abs(a - b).mean())


if __name__ == "__main__":
    if sys.argv[1] == "entries":
        entries(sys.argv[2])
    elif sys.argv[1] == "upright":
        upright(sys.argv[2])
    elif sys.argv[1] == "stamp-diff":
        stamp_diff(sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5])
    else:
        sys.exit("unknown command " + sys.argv[1])
