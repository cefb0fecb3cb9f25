#!/usr/bin/python3
"""What pikepdf reads of a PDF for the script tests, one fact a line.

usage: script_facts.py FILE...

Each line starts with the index of its file among the arguments.
  title   the Info Title's raw bytes as hex
  outline the top-level outline titles, then for each the children's titles
          (name:child,child), as UTF-8 hex of "X,Y:C1:C2,Z:Z1"
  pages   the page count
"""
import sys

import pikepdf


def titles(item, seen):
    out = []
    while isinstance(item, pikepdf.Dictionary) and item.objgen not in seen:
        seen.add(item.objgen)
        name = str(item.get('/Title', ''))
        kids = titles(item.get('/First'), seen)
        out.append(name + ''.join(':' + k for k in kids))
        item = item.get('/Next')
    return out


def facts(i, path):
    pdf = pikepdf.open(path)
    info = pdf.trailer.get('/Info')
    if isinstance(info, pikepdf.Dictionary) and isinstance(info.get('/Title'), pikepdf.String):
        print('%d\ttitle\t%s' % (i, bytes(info.Title).hex()))
    root = pdf.Root.get('/Outlines')
    if isinstance(root, pikepdf.Dictionary):
        print('%d\toutline\t%s' % (i, ','.join(titles(root.get('/First'), set())).encode('utf-8').hex()))
    print('%d\tpages\t%d' % (i, len(pdf.pages)))


if __name__ == '__main__':
    for i, path in enumerate(sys.argv[1:]):
        facts(i, path)
