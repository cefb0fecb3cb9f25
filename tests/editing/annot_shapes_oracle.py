#!/usr/bin/python3
"""Independent readings of the shape, line and edit-box annotations the
creation tests make.

dump FILE
    One line per annotation of every page, read by pikepdf:
    "page index Subtype key=value ...", keys in a fixed order: F, Rect, C,
    IC, CA, BS (its entries), L, LE, Vertices, Rotate, DA, DS, then
    BBox=... of the normal appearance form, Res=... its ExtGState names with
    their ca/CA (or "none" without Resources), and Text=... the decoded
    appearance content with CR and LF written as \\r and \\n. Numbers are
    printed with up to four decimals.
compare BEFORE AFTER PAGE KIND GEOMETRY
    Renders the page (from 0) of both files with pdftoppm and mutool draw at
    144 dpi and takes, per renderer, the pixels the new annotation changed;
    draws the same geometry with pycairo on a blank page of the displayed
    size. GEOMETRY is in page coordinates (y up), numbers separated by ','
    and groups by ';':
      square X0,Y0,X1,Y1;W;STROKE;FILL     circle (same)
      line X1,Y1,X2,Y2;W;STROKE            glyph X,Y,X,Y,...;COLOR (a polygon)
      polyline X,Y,...;W;STROKE            polygon X,Y,...;W;STROKE;FILL
    colours as RRGGBB hex, FILL "-" for none. Prints, for each pair of the
    three pictures (pdftoppm-mutool, pdftoppm-cairo, mutool-cairo), the
    share of changed pixels farther than one pixel from the other picture's
    (both ways, the larger) and the symmetric difference over the union.
"""
import io
import os
import subprocess
import sys
import tempfile

import pikepdf

SCALE = 2.0  # 144 dpi


def num(v):
    f = float(v)
    s = ("%.4f" % f).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def value(v):
    if isinstance(v, pikepdf.Array):
        return "[" + " ".join(value(x) for x in v) + "]"
    if isinstance(v, pikepdf.Dictionary):
        return "<<" + " ".join("%s=%s" % (k[1:], value(v[k])) for k in sorted(v.keys())) + ">>"
    if isinstance(v, pikepdf.Name):
        return str(v)
    if isinstance(v, pikepdf.String):
        return "(" + str(v) + ")"
    if isinstance(v, (int, float)) or type(v).__name__ == "Decimal":
        return num(v)
    return str(v)


def dump(path):
    pdf = pikepdf.Pdf.open(path)
    for i, page in enumerate(pdf.pages):
        for k, a in enumerate(page.obj.get("/Annots") or []):
            words = ["%d %d %s" % (i, k, str(a.get("/Subtype")))]
            for key in ("F", "Rect", "C", "IC", "CA", "BS", "L", "LE", "Vertices", "Rotate", "DA", "DS"):
                if "/" + key in a:
                    words.append("%s=%s" % (key, value(a["/" + key])))
            ap = a.get("/AP")
            form = ap.get("/N") if ap is not None else None
            if isinstance(form, pikepdf.Stream):
                words.append("BBox=%s" % value(form.BBox))
                res = form.get("/Resources")
                if res is None:
                    words.append("Res=none")
                else:
                    gs = res.get("/ExtGState") or {}
                    words.append("Res=" + ",".join(
                        "%s:%s/%s" % (n[1:], num(gs[n].get("/ca", -1)), num(gs[n].get("/CA", -1)))
                        for n in sorted(gs.keys())))
                text = form.read_bytes().decode("latin-1")
                words.append("Text=" + text.replace("\r", "\\r").replace("\n", "\\n"))
            print(" ".join(words))


def render(tool, path, page, tmp, tag):
    import numpy
    from PIL import Image
    out = os.path.join(tmp, tag)
    if tool == "pdftoppm":
        subprocess.run(["pdftoppm", "-cropbox", "-r", str(72 * SCALE), "-f", str(page + 1), "-l", str(page + 1),
                        "-singlefile", "-png", path, out], check=True, capture_output=True)
    else:
        subprocess.run(["mutool", "draw", "-q", "-r", str(72 * SCALE), "-o", out + ".png", path, str(page + 1)],
                       check=True, capture_output=True)
    return numpy.asarray(Image.open(out + ".png").convert("RGB"), dtype=int)


def changed(before, after):
    import numpy
    if before.shape != after.shape:
        sys.exit("renders differ in size")
    return numpy.abs(before - after).max(axis=2) > 96


def colour(text):
    v = int(text, 16)
    return ((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0


def cairo_mask(shape, kind, geometry):
    import cairo
    import numpy
    h, w = shape
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    # Page coordinates (y up, points) to pixels.
    cr.transform(cairo.Matrix(SCALE, 0, 0, -SCALE, 0, h))
    g = geometry.split(";")
    pts = [float(v) for v in g[0].split(",")]
    if kind in ("square", "circle"):
        x0, y0, x1, y1 = pts
        width = float(g[1])
        if kind == "square":
            cr.rectangle(x0, y0, x1 - x0, y1 - y0)
            cr.rectangle(x0 + width, y0 + width, x1 - x0 - 2 * width, y1 - y0 - 2 * width)
            cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
            cr.set_source_rgb(*colour(g[2]))
            cr.fill()
            if g[3] != "-":
                cr.rectangle(x0 + width, y0 + width, x1 - x0 - 2 * width, y1 - y0 - 2 * width)
                cr.set_source_rgb(*colour(g[3]))
                cr.fill()
        else:
            def ellipse(cx, cy, rx, ry):
                cr.save()
                cr.translate(cx, cy)
                cr.scale(rx, ry)
                cr.arc(0, 0, 1, 0, 6.283185307)
                cr.restore()
            if g[3] != "-":
                ellipse((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0 - width) / 2, (y1 - y0 - width) / 2)
                cr.set_source_rgb(*colour(g[3]))
                cr.fill()
            ellipse((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2)
            cr.set_line_width(width)
            cr.set_source_rgb(*colour(g[2]))
            cr.stroke()
    elif kind == "glyph":
        cr.move_to(pts[0], pts[1])
        for i in range(2, len(pts), 2):
            cr.line_to(pts[i], pts[i + 1])
        cr.close_path()
        cr.set_source_rgb(*colour(g[1]))
        cr.fill()
    else:
        cr.move_to(pts[0], pts[1])
        for i in range(2, len(pts), 2):
            cr.line_to(pts[i], pts[i + 1])
        if kind == "polygon":
            cr.close_path()
            if len(g) > 3 and g[3] != "-":
                cr.set_source_rgb(*colour(g[3]))
                cr.fill_preserve()
        cr.set_line_width(float(g[1]))
        cr.set_source_rgb(*colour(g[2]))
        cr.stroke()
    surface.flush()
    data = numpy.frombuffer(surface.get_data(), dtype=numpy.uint8).reshape(h, surface.get_stride() // 4, 4)
    rgb = data[:, :w, :3].astype(int)
    return (255 - rgb).max(axis=2) > 96


def dilate(mask):
    import numpy
    out = mask.copy()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            out |= numpy.roll(numpy.roll(mask, dy, axis=0), dx, axis=1)
    return out


def agreement(a, b):
    import numpy
    far = max((a & ~dilate(b)).sum() / max(a.sum(), 1), (b & ~dilate(a)).sum() / max(b.sum(), 1))
    sym = (a ^ b).sum() / max((a | b).sum(), 1)
    return far, sym


def compare(before, after, page, kind, geometry):
    with tempfile.TemporaryDirectory() as tmp:
        masks = {}
        for tool in ("pdftoppm", "mutool"):
            masks[tool] = changed(render(tool, before, page, tmp, tool + "0"), render(tool, after, page, tmp, tool + "1"))
        masks["cairo"] = cairo_mask(masks["pdftoppm"].shape, kind, geometry)
        # The renderers may round the page's pixel size apart by one.
        h = min(m.shape[0] for m in masks.values())
        w = min(m.shape[1] for m in masks.values())
        masks = {k: m[:h, :w] for k, m in masks.items()}
        for x, y in (("pdftoppm", "mutool"), ("pdftoppm", "cairo"), ("mutool", "cairo")):
            far, sym = agreement(masks[x], masks[y])
            print("%s-%s %.5f %.5f %d" % (x, y, far, sym, masks[x].sum()))


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    elif sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6])
    else:
        sys.exit("unknown command " + sys.argv[1])
