#!/usr/bin/python3
"""Independent readings for the ink, note, popup and markup creation tests.

dump FILE
    One JSON object a line per annotation of every page, read by pikepdf:
    page, index, num (object number), subtype, and when present F, Rect,
    C, CA, InkList, QuadPoints, BS, Name, Open, Parent and Popup (object numbers),
    and ap: the normal appearance's BBox, its decoded content, and its
    graphics states {name: {ca, CA, BM}}; InkPage and QuadPage: InkList and
    QuadPoints mapped onto the displayed page (Rotate and CropBox applied),
    two decimals.
agree ORIGINAL FILE PAGE SHAPES
    Renders PAGE (from 0) of both files with pdftoppm and with mutool draw
    at 144 dpi and takes, per renderer, the pixels the annotations changed.
    SHAPES (JSON, page coordinates, y up) is drawn with pycairo into a mask
    of the same size: {"strokes": [{"points": [[x, y], ...], "closed": b,
    "width": w}], "fills": [[[x, y], ...], ...]} (fills as polygons,
    "bars" as [x0, y0, x1, y1] rectangles with ends bulged by a quarter of
    their height); "clip": [x0, y0, x1, y1] limits all three masks to that
    rectangle (other annotations of the page may be drawn anew). Prints JSON: for each pair of the three masks (p = pdftoppm,
    m = mutool, c = cairo) "a-b": {"sym": |a xor b| / |a or b|, "out": the
    pixels of either farther than 1 pixel from the other}.
darkness FILE PAGE X0,Y0,X1,Y1
    pdftoppm at 144 dpi: the mean luminance inside the rectangle (page
    coordinates) and the luminance of its darkest pixel, as JSON.
outside ORIGINAL FILE PAGE RECTS
    pdftoppm at 144 dpi of both files: the number of pixels that differ
    outside the rectangles (JSON list of [x0, y0, x1, y1], page
    coordinates), each grown by 2 pixels.
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy
import pikepdf
from PIL import Image

from annot_oracles import inherited

DPI = 144
SCALE = DPI / 72.0


def num(v):
    return round(float(v), 4)


def nums(a):
    return [num(x) for x in a]


def to_page(page):
    """User space to the displayed page: Rotate and CropBox applied."""
    rotate = int(inherited(page, "/Rotate") or 0) % 360
    box = [float(v) for v in (inherited(page, "/CropBox") or inherited(page, "/MediaBox"))]
    bx0, by0, bx1, by1 = min(box[0], box[2]), min(box[1], box[3]), max(box[0], box[2]), max(box[1], box[3])

    def f(x, y):
        return {0: (x - bx0, y - by0), 90: (y - by0, bx1 - x), 180: (bx1 - x, by1 - y),
                270: (by1 - y, x - bx0)}[rotate]
    return f


def mapped(f, flat):
    out = []
    for k in range(0, len(flat) - 1, 2):
        out.extend(f(float(flat[k]), float(flat[k + 1])))
    return [round(v, 2) + 0.0 for v in out]


def dump(path):
    pdf = pikepdf.open(path)
    for i, page in enumerate(pdf.pages):
        f = to_page(page)
        for k, a in enumerate(page.obj.get("/Annots") or []):
            out = {"page": i, "index": k, "num": a.objgen[0], "subtype": str(a.get("/Subtype"))[1:]}
            for key in ("F", "CA", "Open"):
                if "/" + key in a:
                    v = a["/" + key]
                    out[key] = bool(v) if key == "Open" else num(v)
            if "/Name" in a:
                out["Name"] = str(a.Name)
            for key in ("Rect", "C", "QuadPoints"):
                if "/" + key in a:
                    out[key] = nums(a["/" + key])
            if "/InkList" in a:
                out["InkList"] = [nums(s) for s in a.InkList]
                out["InkPage"] = [mapped(f, s) for s in a.InkList]
            if "/QuadPoints" in a:
                out["QuadPage"] = mapped(f, a.QuadPoints)
            if "/BS" in a:
                out["BS"] = {k[1:]: (str(v) if isinstance(v, pikepdf.Name) else num(v)) for k, v in a.BS.items()}
            for key in ("Parent", "Popup"):
                if "/" + key in a:
                    out[key] = a["/" + key].objgen[0]
            ap = a.get("/AP")
            if ap is not None and isinstance(ap.get("/N"), pikepdf.Stream):
                n = ap.N
                states = {}
                res = n.get("/Resources")
                if res is not None and "/ExtGState" in res:
                    for name, gs in res.ExtGState.items():
                        states[name[1:]] = {k[1:]: (str(v) if isinstance(v, pikepdf.Name) else num(v))
                                            for k, v in gs.items() if k in ("/ca", "/CA", "/BM")}
                out["ap"] = {"BBox": nums(n.BBox), "content": n.read_bytes().decode("latin-1"),
                             "states": states, "resources": res is not None}
            print(json.dumps(out, sort_keys=True))


def render(tool, path, page, prefix):
    if tool == "p":
        subprocess.run(["pdftoppm", "-r", str(DPI), "-f", str(page + 1), "-l", str(page + 1), "-singlefile",
                        path, prefix], check=True, stderr=subprocess.DEVNULL)
        name = prefix + ".ppm"
    else:
        name = prefix + ".png"
        subprocess.run(["mutool", "draw", "-q", "-r", str(DPI), "-o", name, path, str(page + 1)], check=True,
                       stderr=subprocess.DEVNULL)
    return numpy.asarray(Image.open(name).convert("RGB"), dtype=float)


def changed(a, b):
    return numpy.abs(a - b).max(axis=2) > 96


def cairo_mask(shapes, width, height):
    import cairo
    surface = cairo.ImageSurface(cairo.FORMAT_A8, width, height)
    cr = cairo.Context(surface)
    cr.scale(SCALE, -SCALE)
    cr.translate(0, -height / SCALE)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    for s in shapes.get("strokes", []):
        pts = s["points"]
        cr.move_to(*pts[0])
        for p in pts[1:]:
            cr.line_to(*p)
        if s.get("closed"):
            cr.close_path()
        cr.set_line_width(s["width"])
        cr.stroke()
    for poly in shapes.get("fills", []):
        cr.move_to(*poly[0])
        for p in poly[1:]:
            cr.line_to(*p)
        cr.close_path()
        cr.fill()
    for x0, y0, x1, y1 in shapes.get("bars", []):
        h = (y1 - y0) / 4
        cr.move_to(x0, y0)
        cr.line_to(x1, y0)
        cr.curve_to(x1 + h, y0, x1 + h, y1, x1, y1)
        cr.line_to(x0, y1)
        cr.curve_to(x0 - h, y1, x0 - h, y0, x0, y0)
        cr.close_path()
        cr.fill()
    surface.flush()
    stride = surface.get_stride()
    data = numpy.frombuffer(surface.get_data(), dtype=numpy.uint8).reshape(height, stride)[:, :width]
    return data > 127


def dilate(m):
    out = m.copy()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            out |= numpy.roll(numpy.roll(m, dy, axis=0), dx, axis=1)
    return out


def agree(original, path, page, shapes):
    masks = {}
    with tempfile.TemporaryDirectory() as tmp:
        for tool in ("p", "m"):
            a = render(tool, original, page, os.path.join(tmp, tool + "a"))
            b = render(tool, path, page, os.path.join(tmp, tool + "b"))
            masks[tool] = changed(a, b)
    h, w = masks["p"].shape
    shapes = json.loads(shapes)
    masks["c"] = cairo_mask(shapes, w, h)
    if "clip" in shapes:
        x0, y0, x1, y1 = shapes["clip"]
        keep = numpy.zeros((h, w), dtype=bool)
        keep[max(int((h / SCALE - y1) * SCALE), 0):int((h / SCALE - y0) * SCALE),
             max(int(x0 * SCALE), 0):int(x1 * SCALE)] = True
        for k in masks:
            masks[k] &= keep
    result = {}
    for x, y in (("p", "m"), ("p", "c"), ("m", "c")):
        a, b = masks[x], masks[y]
        union = max(int((a | b).sum()), 1)
        out = int((a & ~dilate(b)).sum() + (b & ~dilate(a)).sum())
        result[x + "-" + y] = {"sym": float((a ^ b).sum()) / union, "out": out, "area": int(a.sum())}
    print(json.dumps(result, sort_keys=True))


def darkness(path, page, rect):
    x0, y0, x1, y1 = [float(v) for v in rect.split(",")]
    with tempfile.TemporaryDirectory() as tmp:
        img = render("p", path, page, os.path.join(tmp, "d"))
    height = img.shape[0] / SCALE
    lum = img.mean(axis=2)
    box = lum[int(round((height - y1) * SCALE)):int(round((height - y0) * SCALE)),
              int(round(x0 * SCALE)):int(round(x1 * SCALE))]
    print(json.dumps({"mean": float(box.mean()), "min": float(box.min())}))


def outside(original, path, page, rects):
    with tempfile.TemporaryDirectory() as tmp:
        a = render("p", original, page, os.path.join(tmp, "a"))
        b = render("p", path, page, os.path.join(tmp, "b"))
    if a.shape != b.shape:
        print(-1)
        return
    diff = numpy.abs(a - b).max(axis=2) > 0
    height = a.shape[0] / SCALE
    for x0, y0, x1, y1 in json.loads(rects):
        r0 = max(int((height - y1) * SCALE) - 2, 0)
        r1 = int((height - y0) * SCALE) + 3
        c0 = max(int(x0 * SCALE) - 2, 0)
        c1 = int(x1 * SCALE) + 3
        diff[r0:r1, c0:c1] = False
    print(int(diff.sum()))


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "agree":
        agree(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
    elif sys.argv[1] == "darkness":
        darkness(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif sys.argv[1] == "outside":
        outside(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
    else:
        sys.exit("unknown command " + sys.argv[1])
