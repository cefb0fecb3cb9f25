#!/usr/bin/python3
"""The annotation dictionaries of a PDF page as pikepdf reads them, for the
Java tests of the annotation exports.

usage: annot_entries.py FILE PAGE   (PAGE counts from 0)

Prints the page's object number and generation first ("page<TAB>n g"),
then one line per annotation entry: index in Annots, object number and
generation ("0 0" for a direct one), key without its slash, value. Values:
numbers with %g, names with their slash, strings as hex of their bytes,
arrays in [ ], dictionaries in { } with sorted keys, references as "n g R"
(a stream value as "stream"), so that the Java side can compare entries of
two annotations without quoting rules.
"""
import sys

import pikepdf


def show(v, depth=0):
    if isinstance(v, pikepdf.Stream):
        return 'stream'
    if depth > 0 and getattr(v, 'is_indirect', False):
        return '%d %d R' % v.objgen
    if isinstance(v, pikepdf.Array):
        return '[' + ' '.join(show(x, depth + 1) for x in v) + ']'
    if isinstance(v, pikepdf.Dictionary):
        return '{' + ' '.join(k[1:] + '=' + show(v[k], depth + 1) for k in sorted(v.keys())) + '}'
    if isinstance(v, pikepdf.Name):
        return str(v)
    if isinstance(v, pikepdf.String):
        return bytes(v).hex()
    if isinstance(v, bool):
        return 'true' if v else 'false'
    try:
        return '%g' % float(v)
    except (TypeError, ValueError):
        return repr(v)


def main():
    pdf = pikepdf.open(sys.argv[1])
    page = pdf.pages[int(sys.argv[2])].obj
    print('page\t%d %d' % page.objgen)
    for i, a in enumerate(page.get('/Annots', [])):
        ref = '%d %d' % a.objgen if a.is_indirect else '0 0'
        for k in sorted(a.keys()):
            v = a[k]
            print('%d\t%s\t%s\t%s' % (i, ref, k[1:], show(v, 1) if k == '/P' or k == '/Parent' else show(v)))


if __name__ == '__main__':
    main()
