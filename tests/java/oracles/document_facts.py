#!/usr/bin/python3
"""What pikepdf reads of a PDF, for the Java tests of the document exports.

usage: document_facts.py COMMAND FILE [PASSWORD]

Prints one fact a line, fields separated by tabs; texts and bytes as hex
(of UTF-8 for texts), so that the Java side needs no quoting rules.
  info     pages, displayed page sizes, page labels, Info strings, XMP, ID, DocMDP
  files    embedded files (tree order: a node's own pairs, then its kids) and scripts
  outline  the outline items depth first: depth, title, page index, URI
  links    whether Count, First, Last, Prev, Next and Parent of the outline agree
  widgets  widgets on pages and how many of them the AcroForm's Fields reach
  encrypt  R, V, Length, P and the ID strings of an encrypted file
"""
import hashlib
import sys

import pikepdf


def hx(b):
    return bytes(b).hex() if b is not None else '-'


def text(v):
    return str(v).encode('utf-8').hex()


def inherited(page, key):
    o = page
    for _ in range(64):
        if key in o:
            return o[key]
        if '/Parent' not in o:
            return None
        o = o.Parent
    return None


def rect(a):
    v = [float(x) for x in a]
    return min(v[0], v[2]), min(v[1], v[3]), max(v[0], v[2]), max(v[1], v[3])


def displayed(page):
    mb = rect(inherited(page, '/MediaBox') or [0, 0, 612, 792])
    cb = inherited(page, '/CropBox')
    c = rect(cb) if cb is not None else mb
    c = (max(c[0], mb[0]), max(c[1], mb[1]), min(c[2], mb[2]), min(c[3], mb[3]))
    w, h = c[2] - c[0], c[3] - c[1]
    r = int(inherited(page, '/Rotate') or 0) % 360
    if r % 90 != 0:
        return None
    return (h, w) if r in (90, 270) else (w, h)


def tree(node, out, key, depth=0):
    """The pairs of a name (key /Names) or number (key /Nums) tree: a node's own, then its kids'."""
    if depth > 64:
        return
    pairs = node.get(key)
    if pairs is not None:
        for i in range(0, len(pairs) - 1, 2):
            out.append((pairs[i], pairs[i + 1]))
    for kid in node.get('/Kids', []):
        tree(kid, out, key, depth + 1)


def number_tree(node, out):
    tree(node, out, '/Nums')
    out[:] = [(int(k), v) for k, v in out]


def name_tree(node, out):
    tree(node, out, '/Names')


def info(pdf):
    print('pages\t%d' % len(pdf.pages))
    for i, p in enumerate(pdf.pages):
        d = displayed(p.obj)
        if d is not None:
            print('size\t%d\t%.2f\t%.2f' % (i, d[0], d[1]))
    labels = []
    if '/PageLabels' in pdf.Root:
        number_tree(pdf.Root.PageLabels, labels)
    for key, value in labels:
        if key < 0 or key >= len(pdf.pages) or not isinstance(value, pikepdf.Dictionary):
            continue
        if '/S' in value and isinstance(value.S, pikepdf.Name):
            st = value.get('/St', 1)
            st = round(float(st)) if st is not None else 1
            label = '{"%s":%d}' % (str(value.S)[1], st if st > 0 else 1)
        elif '/P' in value and isinstance(value.P, pikepdf.String):
            label = str(value.P)
        else:
            continue
        print('label\t%d\t%s' % (key, text(label)))
    if '/Info' in pdf.trailer and isinstance(pdf.trailer.Info, pikepdf.Dictionary):
        for k, v in pdf.trailer.Info.items():
            if isinstance(v, pikepdf.String):
                print('meta\t%s\t%s' % (k[1:], text(v)))
    if '/Metadata' in pdf.Root and isinstance(pdf.Root.Metadata, pikepdf.Stream):
        data = pdf.Root.Metadata.read_bytes()
        try:
            if b'\0' not in data:
                data.decode('utf-8')
                print('xmp\t%s' % hashlib.sha256(data).hexdigest())
        except UnicodeDecodeError:
            pass
    ids = pdf.trailer.get('/ID')
    if isinstance(ids, pikepdf.Array) and len(ids) >= 2:
        for i in (0, 1):
            b = bytes(ids[i]) if isinstance(ids[i], pikepdf.String) else b''
            if len(b) == 16:
                print('id\t%d\t%s' % (i, hx(b)))
    mdp = 0
    perms = pdf.Root.get('/Perms')
    if isinstance(perms, pikepdf.Dictionary):
        mdp = 2
        sig = perms.get('/DocMDP')
        refs = sig.get('/Reference') if isinstance(sig, pikepdf.Dictionary) else None
        if isinstance(refs, pikepdf.Array):
            for r in refs:
                if isinstance(r, pikepdf.Dictionary) and r.get('/TransformMethod') == pikepdf.Name.DocMDP:
                    tp = r.get('/TransformParams')
                    if isinstance(tp, pikepdf.Dictionary) and isinstance(tp.get('/P'), int):
                        mdp = int(tp.P)
    print('docmdp\t%d' % mdp)


def files(pdf):
    names = pdf.Root.get('/Names')
    entries = []
    if isinstance(names, pikepdf.Dictionary) and '/EmbeddedFiles' in names:
        name_tree(names.EmbeddedFiles, entries)
    for i, (key, filespec) in enumerate(entries):
        name = ''
        for k in ('/UF', '/F', '/DOS', '/Mac', '/Unix'):
            if isinstance(filespec, pikepdf.Dictionary) and isinstance(filespec.get(k), pikepdf.String) and str(filespec[k]):
                name = str(filespec[k])
                break
        desc = str(filespec.Desc) if isinstance(filespec, pikepdf.Dictionary) and '/Desc' in filespec else ''
        print('ef\t%d\t%s\t%s\t%s' % (i, text(str(key)), text(name), text(desc)))
    scripts = []
    if isinstance(names, pikepdf.Dictionary) and '/JavaScript' in names:
        name_tree(names.JavaScript, scripts)
    for i, (key, action) in enumerate(scripts):
        js = action.get('/JS') if isinstance(action, pikepdf.Dictionary) else None
        if isinstance(js, pikepdf.Stream):
            body = pikepdf.String(js.read_bytes())
        else:
            body = js
        print('js\t%d\t%s\t%s' % (i, text(key), text(body) if body is not None else '-'))


def page_indices(pdf):
    return {p.obj.objgen: i for i, p in enumerate(pdf.pages)}


def dest_page(pdf, dest, pages):
    for _ in range(8):
        if isinstance(dest, (pikepdf.String, pikepdf.Name)):
            found = None
            names = pdf.Root.get('/Names')
            if isinstance(dest, pikepdf.String) and isinstance(names, pikepdf.Dictionary) and '/Dests' in names:
                entries = []
                name_tree(names.Dests, entries)
                for k, v in entries:
                    if bytes(k) == bytes(dest):
                        found = v
                        break
            if found is None and '/Dests' in pdf.Root:
                key = '/' + (str(dest)[1:] if isinstance(dest, pikepdf.Name) else str(dest))
                found = pdf.Root.Dests.get(key)
            dest = found
            continue
        if isinstance(dest, pikepdf.Dictionary):
            dest = dest.get('/D')
            continue
        break
    if isinstance(dest, pikepdf.Array) and len(dest) > 0:
        first = dest[0]
        if isinstance(first, int):
            return int(first)
        if isinstance(first, pikepdf.Dictionary):
            return pages.get(first.objgen, -1)
    return -1


def outline(pdf):
    pages = page_indices(pdf)
    root = pdf.Root.get('/Outlines')
    if not isinstance(root, pikepdf.Dictionary):
        return
    seen = set()

    def walk(item, depth):
        while isinstance(item, pikepdf.Dictionary) and item.objgen not in seen and len(seen) < 100000:
            seen.add(item.objgen if item.objgen != (0, 0) else ('direct', len(seen)))
            page, uri = -1, '-'
            if '/Dest' in item:
                page = dest_page(pdf, item.Dest, pages)
            a = item.get('/A')
            if isinstance(a, pikepdf.Dictionary):
                if a.get('/S') == pikepdf.Name.GoTo:
                    page = dest_page(pdf, a.get('/D'), pages)
                elif a.get('/S') == pikepdf.Name.URI and isinstance(a.get('/URI'), pikepdf.String):
                    uri = hx(bytes(a.URI))
            title = text(item.Title) if '/Title' in item else ''
            print('item\t%d\t%s\t%d\t%s' % (depth, title, page, uri))
            walk(item.get('/First'), depth + 1)
            item = item.get('/Next')

    walk(root.get('/First'), 0)


def same(a, b):
    # Direct objects have no number to compare: they pass.
    if a.objgen == (0, 0) or b.objgen == (0, 0):
        return True
    return a.objgen == b.objgen


def links(pdf):
    root = pdf.Root.get('/Outlines')
    problems = []
    if not isinstance(root, pikepdf.Dictionary):
        print('links\tnone')
        return

    def visible(node):
        n = 0
        item = node.get('/First')
        seen = 0
        while isinstance(item, pikepdf.Dictionary) and seen < 100000:
            seen += 1
            n += 1
            c = int(item.get('/Count', 0))
            if c > 0:
                n += visible(item)
            item = item.get('/Next')
        return n

    def check(node, is_root):
        first, last = node.get('/First'), node.get('/Last')
        if first is None and last is None:
            if not is_root and int(node.get('/Count', 0)) != 0:
                problems.append('count without children')
            return
        if first is None or last is None:
            problems.append('First without Last')
            return
        prev, item, n = None, first, 0
        while isinstance(item, pikepdf.Dictionary):
            n += 1
            if n > 100000:
                problems.append('cycle')
                return
            if item.get('/Parent') is None or not same(item.Parent, node):
                problems.append('Parent of %s' % str(item.get('/Title')))
            p = item.get('/Prev')
            if (prev is None) != (p is None) or (prev is not None and not same(p, prev)):
                problems.append('Prev of %s' % str(item.get('/Title')))
            check(item, False)
            prev, item = item, item.get('/Next')
        if not same(prev, last):
            problems.append('Last of %s' % str(node.get('/Title', 'Outlines')))
        count = node.get('/Count')
        want = visible(node)
        if is_root:
            if count is not None and int(count) != want:
                problems.append('root Count %s, %d visible' % (count, want))
        elif count is not None and int(count) > 0 and int(count) != want:
            problems.append('Count of %s is %s, %d visible' % (str(node.get('/Title')), count, want))

    check(root, True)
    print('links\t%s' % ('ok' if not problems else '; '.join(problems)))


def widgets(pdf):
    reached = set()
    form = pdf.Root.get('/AcroForm')
    stack = list(form.get('/Fields', [])) if isinstance(form, pikepdf.Dictionary) else []
    while stack:
        f = stack.pop()
        if not isinstance(f, pikepdf.Dictionary) or f.objgen in reached:
            continue
        reached.add(f.objgen)
        stack.extend(f.get('/Kids', []))
    total = joined = 0
    for p in pdf.pages:
        for a in p.obj.get('/Annots', []):
            if isinstance(a, pikepdf.Dictionary) and a.get('/Subtype') == pikepdf.Name.Widget:
                total += 1
                joined += a.objgen in reached
    print('widgets\t%d\t%d' % (total, joined))


def encrypt(pdf):
    e = pdf.trailer.get('/Encrypt')
    if not isinstance(e, pikepdf.Dictionary):
        print('encrypt\tnone')
        return
    print('encrypt\t%d\t%d\t%d\t%d' % (int(e.R), int(e.V), int(e.get('/Length', 40)), int(e.P)))
    ids = pdf.trailer.get('/ID')
    for i in (0, 1):
        print('id\t%d\t%s' % (i, hx(bytes(ids[i]))))


def main():
    command, path = sys.argv[1], sys.argv[2]
    password = sys.argv[3] if len(sys.argv) > 3 else ''
    with pikepdf.open(path, password=password) as pdf:
        {'info': info, 'files': files, 'outline': outline, 'links': links, 'widgets': widgets,
         'encrypt': encrypt}[command](pdf)


if __name__ == '__main__':
    main()
