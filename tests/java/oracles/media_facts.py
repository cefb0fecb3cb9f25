#!/usr/bin/python3
"""What pikepdf reads of annotation media and of single objects, for the
Java media and low-level object tests.

  media_facts.py streams PDF PAGE OUTDIR
      Writes the decoded media streams of the annotations of page PAGE
      (0-based) into OUTDIR and prints one line per file:
      INDEX <tab> KIND <tab> FILE, KIND one of sound, movie, 3d, attach,
      asset (a RichMedia asset, FILE then named asset-<index>-<n>, and a
      fourth column with the asset's name in hex).
  media_facts.py value PDF NUM...
      Prints each object NUM (generation 0), one line each, in a canonical text: null, true,
      false, i:<int>, r:<real %g>, s:<hex bytes>, n:<hex name bytes>,
      R:<num>.<gen>, [items], {<hex key>=value ...} in key-byte order,
      stream{dict}.
"""
import os
import sys

import pikepdf


def name_bytes(n):
    text = n.unparse() if hasattr(n, 'unparse') else bytes(str(n), 'utf-8')
    if isinstance(text, str):
        text = text.encode('latin-1')
    raw = bytearray()
    i = 1  # past the '/'
    while i < len(text):
        c = text[i]
        if c == ord("#") and i + 2 < len(text):
            raw.append(int(text[i + 1:i + 3], 16))
            i += 3
        else:
            raw.append(c)
            i += 1
    return bytes(raw)


def canon(v, depth=0):
    if depth > 50:
        return '...'
    if isinstance(v, pikepdf.Object) and v.is_indirect and depth > 0:
        return 'R:%d.%d' % (v.objgen[0], v.objgen[1])
    if v is None:
        return 'null'
    if isinstance(v, bool):
        return 'true' if v else 'false'
    if isinstance(v, int):
        return 'i:%d' % v
    if isinstance(v, pikepdf.Name):
        return 'n:' + name_bytes(v).hex()
    if isinstance(v, pikepdf.String):
        return 's:' + bytes(v).hex()
    if isinstance(v, pikepdf.Array):
        return '[' + ' '.join(canon(x, depth + 1) for x in v) + ']'
    if isinstance(v, pikepdf.Stream):
        return 'stream' + dict_canon(v.stream_dict, depth)
    if isinstance(v, pikepdf.Dictionary):
        return dict_canon(v, depth)
    try:
        import decimal
        if isinstance(v, (float, decimal.Decimal)):
            return 'r:%g' % float(v)
    except Exception:
        pass
    if isinstance(v, pikepdf.Object) and v._type_code == pikepdf.ObjectType.null:
        return 'null'
    return 'other:' + repr(v)


def dict_canon(d, depth):
    items = []
    for k in d.keys():
        kb = name_bytes(pikepdf.Name(k)) if not isinstance(k, bytes) else k
        items.append((kb, canon(d[k], depth + 1)))
    items.sort()
    return '{' + ' '.join(k.hex() + '=' + v for k, v in items) + '}'


def streams(pdf_path, page_index, out_dir):
    pdf = pikepdf.open(pdf_path)
    page = pdf.pages[int(page_index)].obj
    os.makedirs(out_dir, exist_ok=True)

    def write(i, kind, s, extra=None, suffix=''):
        path = os.path.join(out_dir, '%d.%s%s' % (i, kind, suffix))
        with open(path, 'wb') as f:
            f.write(s.read_bytes())
        print('\t'.join([str(i), kind, path] + ([extra] if extra is not None else [])))

    for i, a in enumerate(page.get('/Annots', [])):
        st = str(a.get('/Subtype', ''))
        try:
            if st == '/Sound' and isinstance(a.get('/Sound'), pikepdf.Stream):
                write(i, 'sound', a.Sound)
            elif st == '/Movie':
                ef = a.Movie.F.get('/EF') if isinstance(a.Movie.get('/F'), pikepdf.Dictionary) else None
                if ef is not None:
                    write(i, 'movie', ef.F)
            elif st == '/Screen':
                write(i, 'movie', a.A.R.C.D.EF.F)
            elif st == '/3D':
                write(i, '3d', a['/3DD'])
            elif st == '/FileAttachment' and '/EF' in a.FS:
                write(i, 'attach', a.FS.EF.F)
            elif st == '/RichMedia':
                names = a.RichMediaContent.Assets.Names
                for n in range(0, len(names), 2):
                    write(i, 'asset', names[n + 1].EF.F, bytes(names[n]).hex(), '-%d' % (n // 2))
        except (AttributeError, KeyError):
            pass


def main():
    if sys.argv[1] == 'streams':
        streams(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == 'value':
        pdf = pikepdf.open(sys.argv[2])
        for num in sys.argv[3:]:
            print(canon(pdf.get_object((int(num), 0))))
    else:
        sys.exit(2)


if __name__ == '__main__':
    main()
