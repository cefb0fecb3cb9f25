#!/usr/bin/python3
"""What pikepdf reads of a page's annotations, mapped to page coordinates,
for the Java tests of the annotation access, geometry, popup and action
exports.

usage: annot_facts.py FILE...

Page coordinates: the CropBox (clipped to the MediaBox) moved to the origin
and turned by Rotate as the page is displayed, y up; computed here from the
dictionaries alone. A NoRotate annotation keeps its size, anchored at its
mapped upper-left corner. One fact a line, fields separated by tabs, texts as
hex of UTF-8 ('-' for none); each file's facts follow a line "file PATH":
  page   P COUNT ROTATE
  annot  P I KIND X0 Y0 X1 Y1 F NM
  none   P I                                       (an item that is no annotation)
  popup  P I POPUP_INDEX OPEN TEXT SUBJECT LABEL    (texts of the popup owner;
         '-' for the kinds that keep none, '' for an absent entry)
  quads  P I X0 Y0 X1 Y1 ...                       (markup boxes)
  line   P I SX SY EX EY STYLE_WORD
  points P I KIND X Y X Y ...                       (Ink strokes joined, Vertices)
  action P I DEST URI JS FILE REMOTE                (Link, Screen, Widget)
"""
import os
import sys

import pikepdf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from document_facts import inherited, rect as norm  # noqa: E402

KINDS = ['Text', 'Link', 'FreeText', 'Line', 'Square', 'Circle', 'Polygon', 'PolyLine', 'Highlight',
         'Underline', 'Squiggly', 'StrikeOut', 'Stamp', 'Caret', 'Ink', 'Popup', 'FileAttachment', 'Sound',
         'Movie', 'Widget', 'Screen', 'PrinterMark', 'TrapNet', 'Watermark', '3D', 'RichMedia']
ENDINGS = ['None', 'OpenArrow', 'ClosedArrow', 'Square', 'Circle', 'Butt', 'Diamond', 'ROpenArrow',
           'RClosedArrow', 'Slash']
# Kinds that keep no subject, text or label (the engine answers none for them).
WITHOUT_TEXTS = {'Link', 'Popup', 'Widget', 'Movie', 'Screen', '3D', 'PrinterMark', 'TrapNet', 'Watermark'}
NAMED = {'NextPage': 1, 'PrevPage': 2, 'FirstPage': 3, 'LastPage': 4}


def hx(s):
    return '-' if s is None else s.encode('utf-8').hex()


def decode(raw):
    """A PDF text string as the engine decodes it: UTF-16BE or UTF-8 by their marks, else PDFDocEncoding."""
    if raw is None:
        return None
    b = bytes(raw)
    if b[:2] == b'\xfe\xff':
        return b[2:].decode('utf-16-be', errors='replace')
    if b[:3] == b'\xef\xbb\xbf':
        return b[3:].decode('utf-8', errors='replace')
    return b.decode('pdfdoc', errors='replace')


def string_bytes(v):
    if v is None:
        return None
    if isinstance(v, pikepdf.Stream):
        return v.read_bytes()
    if isinstance(v, pikepdf.String):
        return bytes(v)
    return None


class PageSpace:
    def __init__(self, page):
        mb = norm(inherited(page, '/MediaBox') or [0, 0, 612, 792])
        cb = inherited(page, '/CropBox')
        c = norm(cb) if cb is not None else mb
        c = (max(c[0], mb[0]), max(c[1], mb[1]), min(c[2], mb[2]), min(c[3], mb[3]))
        self.x0, self.y0 = c[0], c[1]
        self.w, self.h = c[2] - c[0], c[3] - c[1]
        self.rotate = int(inherited(page, '/Rotate') or 0) % 360

    def point(self, x, y):
        u, v = x - self.x0, y - self.y0
        if self.rotate == 90:
            return v, self.w - u
        if self.rotate == 180:
            return self.w - u, self.h - v
        if self.rotate == 270:
            return self.h - v, u
        return u, v

    def rect(self, r, upright=False):
        x0, y0, x1, y1 = r
        if upright:
            # The size stays; the upper-left corner is mapped.
            px, py = self.point(x0, y1)
            return px, py - (y1 - y0), px + (x1 - x0), py
        pts = [self.point(x, y) for x, y in ((x0, y0), (x1, y0), (x0, y1), (x1, y1))]
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return min(xs), min(ys), max(xs), max(ys)


def num(v):
    return '%.3f' % v


def name_tree(node, key, depth=0):
    if node is None or depth > 64:
        return None
    names = node.get('/Names')
    if names is not None:
        for i in range(0, len(names) - 1, 2):
            if bytes(names[i]) == key:
                return names[i + 1]
    for kid in node.get('/Kids', []):
        found = name_tree(kid, key, depth + 1)
        if found is not None:
            return found
    return None


class Doc:
    def __init__(self, pdf):
        self.pdf = pdf
        self.count = len(pdf.pages)
        self.index = {}
        for i, p in enumerate(pdf.pages):
            self.index[p.obj.objgen] = i

    def page_of_array(self, arr):
        if not isinstance(arr, pikepdf.Array) or len(arr) == 0:
            return -1
        first = arr[0]
        if isinstance(first, int):
            return int(first)
        if isinstance(first, pikepdf.Dictionary) and first.is_indirect:
            return self.index.get(first.objgen, -1)
        return -1

    def named_page(self, key):
        root = self.pdf.Root
        value = None
        names = root.get('/Names')
        if names is not None and '/Dests' in names:
            value = name_tree(names.Dests, key)
        if value is None and '/Dests' in root:
            value = root.Dests.get('/' + key.decode('latin-1'))
        if value is None:
            return -1
        if isinstance(value, pikepdf.Dictionary):
            value = value.get('/D')
        return self.page_of_array(value)

    def dest_page(self, d):
        if isinstance(d, pikepdf.Array):
            return self.page_of_array(d)
        if isinstance(d, (pikepdf.String, pikepdf.Name)):
            key = bytes(d) if isinstance(d, pikepdf.String) else str(d)[1:].encode('latin-1')
            return self.named_page(key)
        return -1


def chain(a):
    out, seen = [], set()
    while isinstance(a, pikepdf.Dictionary) and len(out) < 64:
        key = a.objgen if a.is_indirect else None
        if key is not None and key in seen:
            break
        if key is not None:
            seen.add(key)
        out.append(a)
        nxt = a.get('/Next')
        a = nxt[0] if isinstance(nxt, pikepdf.Array) and len(nxt) else nxt
    return out


def filespec_name(f):
    if isinstance(f, pikepdf.String):
        return decode(f) or None
    if isinstance(f, pikepdf.Dictionary):
        for k in ('/F', '/DOS', '/Mac', '/Unix'):
            s = f.get(k)
            if isinstance(s, pikepdf.String) and len(bytes(s)):
                return decode(s)
    return None


def actions(doc, a, current):
    kind = str(a.get('/Subtype', ''))[1:]
    acts = []
    if '/A' in a:
        acts = chain(a.A)
    elif kind == 'Link' and '/Dest' in a:
        acts = [pikepdf.Dictionary(S=pikepdf.Name.GoTo, D=a.Dest)]
    dest, uri, js, file, remote = -1, None, None, None, None
    for act in acts:
        s = str(act.get('/S', ''))[1:]
        if s == 'Named':
            code = NAMED.get(str(act.get('/N', ''))[1:], 0)
            if code == 1:
                dest = current + 1
            elif code == 2:
                dest = current - 1
            elif code == 3:
                dest = 0
            elif code == 4:
                dest = doc.count - 1
        elif s == 'GoTo':
            p = doc.dest_page(act.get('/D'))
            if p >= 0:
                dest = p
        elif s == 'URI' and uri is None:
            uri = decode(string_bytes(act.get('/URI'))) or ''
        elif s == 'JavaScript' and js is None:
            js = decode(string_bytes(act.get('/JS'))) or ''
        if s in ('GoToR', 'GoToE', 'Launch') and file is None and kind != 'Screen':
            file = filespec_name(act.get('/F'))
        if s == 'GoToR':
            name = filespec_name(act.get('/F'))
            if name:
                d = act.get('/D')
                page = int(d[0]) if isinstance(d, pikepdf.Array) and len(d) and isinstance(d[0], int) else -1
                remote = '%s/%d' % (name, page)
    if dest < 0 or dest >= doc.count:
        dest = -1
    return dest, uri, js, file, remote


def texts(a):
    def get(k):
        v = a.get(k)
        return decode(v) if isinstance(v, pikepdf.String) else ''
    return get('/Contents'), get('/Subj'), get('/T')


def main():
    for path in sys.argv[1:]:
        print('file\t%s' % path)
        with pikepdf.open(path) as pdf:
            facts(pdf)


def facts(pdf):
    doc = Doc(pdf)
    for p, page in enumerate(pdf.pages):
        space = PageSpace(page.obj)
        # Items that are no annotation dictionary keep their place (the engine lists none there).
        annots = list(page.obj.get('/Annots', []))
        print('page\t%d\t%d\t%d' % (p, len(annots), space.rotate))
        numbers = {a.objgen[0]: i for i, a in enumerate(annots)
                   if isinstance(a, pikepdf.Dictionary) and a.is_indirect}
        for i, a in enumerate(annots):
            if not isinstance(a, pikepdf.Dictionary) or not isinstance(a.get('/Subtype'), pikepdf.Name):
                print('none\t%d\t%d' % (p, i))
                continue
            kind = str(a.get('/Subtype', ''))[1:]
            code = KINDS.index(kind) + 1 if kind in KINDS else 0
            flags = int(a.get('/F', 0))
            upright = (flags & 16) != 0
            r = space.rect(norm(a.Rect), upright) if '/Rect' in a else (0, 0, 0, 0)
            nm = decode(a.NM) if isinstance(a.get('/NM'), pikepdf.String) else None
            print('annot\t%d\t%d\t%d\t%s\t%d\t%s' % (p, i, code, '\t'.join(num(v) for v in r), flags, hx(nm)))
            if kind == 'Popup':
                popup = i
            else:
                ref = a.get('/Popup')
                popup = numbers.get(ref.objgen[0], -1) if isinstance(ref, pikepdf.Dictionary) and ref.is_indirect \
                    else -1
            owner = a
            if kind == 'Popup' and isinstance(a.get('/Parent'), pikepdf.Dictionary) and a.Parent.is_indirect:
                j = numbers.get(a.Parent.objgen[0])
                if j is not None:
                    owner = annots[j]
            okind = str(owner.get('/Subtype', ''))[1:]
            opened = kind == 'Popup' and bool(a.get('/Open', False))
            t = (None, None, None) if okind in WITHOUT_TEXTS else texts(owner)
            print('popup\t%d\t%d\t%d\t%d\t%s\t%s\t%s' % (p, i, popup, 1 if opened else 0, hx(t[0]), hx(t[1]),
                                                       hx(t[2])))
            if kind in ('Highlight', 'Underline', 'Squiggly', 'StrikeOut') and '/QuadPoints' in a:
                q = [float(v) for v in a.QuadPoints]
                boxes = []
                for k in range(len(q) // 8):
                    xs, ys = q[8 * k:8 * k + 8:2], q[8 * k + 1:8 * k + 8:2]
                    boxes.extend(space.rect((min(xs), min(ys), max(xs), max(ys)), upright))
                print('quads\t%d\t%d\t%s' % (p, i, '\t'.join(num(v) for v in boxes)))
            if kind == 'Line' and '/L' in a:
                l_ = [float(v) for v in a.L]
                s, e = space.point(l_[0], l_[1]), space.point(l_[2], l_[3])
                le = [str(n)[1:] for n in a.get('/LE', [])]
                st = [ENDINGS.index(n) if n in ENDINGS else 0 for n in le] + [0, 0]
                print('line\t%d\t%d\t%s\t%s\t%s\t%s\t%d' % (p, i, num(s[0]), num(s[1]), num(e[0]), num(e[1]),
                                                           (st[1] << 16) | st[0]))
            if kind == 'Ink' and '/InkList' in a:
                pts = [space.point(float(s[k]), float(s[k + 1])) for s in a.InkList for k in range(0, len(s) - 1, 2)]
                print('points\t%d\t%d\t%d\t%s' % (p, i, code, '\t'.join(num(v) for pt in pts for v in pt)))
            if kind in ('Polygon', 'PolyLine') and '/Vertices' in a:
                v = a.Vertices
                pts = [space.point(float(v[k]), float(v[k + 1])) for k in range(0, len(v) - 1, 2)]
                print('points\t%d\t%d\t%d\t%s' % (p, i, code, '\t'.join(num(c) for pt in pts for c in pt)))
            if kind in ('Link', 'Screen', 'Widget'):
                dest, uri, js, file, remote = actions(doc, a, p)
                print('action\t%d\t%d\t%d\t%s\t%s\t%s\t%s' % (p, i, dest, hx(uri), hx(js), hx(file), hx(remote)))


if __name__ == '__main__':
    main()
