#!/usr/bin/python3
"""What pikepdf reads of every annotation's properties, for the tests of the
script Annot object (setters and setProps saved from Java).

usage: annot_props_facts.py FILE

One fact a line, "PAGE/INDEX/KEY<TAB>VALUE", PAGE and INDEX 0-based in the
page's Annots order. Numbers are printed with two decimals, arrays joined by
",", names without their slash, texts decoded (UTF-16BE by its mark, else
PDFDocEncoding) and written as hex of UTF-8. Absent entries give no line.
Keys: sub, nm, t, contents, subj (texts), rect, c, ic, cl, le (arrays), ca,
w (BS W), f, name (Name), p (the index of the page P refers to, -1 when none
matches), da (DA as text), count (per page: "PAGE/-/count").
"""
import sys

import pikepdf


def num(v):
    return '%.2f' % float(v)


def text(v):
    b = bytes(v)
    if b[:2] == b'\xfe\xff':
        s = b[2:].decode('utf-16-be', errors='replace')
    else:
        s = b.decode('pdfdoc', errors='replace')
    return s.encode('utf-8').hex()


def value(v):
    if isinstance(v, pikepdf.Array):
        return ','.join(value(x) for x in v)
    if isinstance(v, pikepdf.Name):
        return str(v)[1:]
    if isinstance(v, pikepdf.String):
        return text(v)
    return num(v)


def main(path):
    pdf = pikepdf.open(path)
    pages = {p.obj.objgen: i for i, p in enumerate(pdf.pages)}
    for pi, page in enumerate(pdf.pages):
        annots = page.obj.get('/Annots', pikepdf.Array())
        print('%d/-/count\t%d' % (pi, len(annots)))
        for ai, a in enumerate(annots):
            if not isinstance(a, pikepdf.Dictionary):
                continue
            out = {}
            for key, entry in (('sub', '/Subtype'), ('nm', '/NM'), ('t', '/T'), ('contents', '/Contents'),
                               ('subj', '/Subj'), ('rect', '/Rect'), ('c', '/C'), ('ic', '/IC'), ('cl', '/CL'),
                               ('le', '/LE'), ('ca', '/CA'), ('f', '/F'), ('name', '/Name'), ('da', '/DA')):
                if entry in a:
                    out[key] = value(a[entry])
            bs = a.get('/BS')
            if isinstance(bs, pikepdf.Dictionary) and '/W' in bs:
                out['w'] = num(bs.W)
            p = a.get('/P')
            if p is not None:
                out['p'] = str(pages.get(p.objgen, -1))
            for k, v in out.items():
                print('%d/%d/%s\t%s' % (pi, ai, k, v))


if __name__ == '__main__':
    main(sys.argv[1])
