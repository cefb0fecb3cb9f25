#!/usr/bin/python3
"""pikepdf's side of the export comparison of annot_export_corpus_test.

    /usr/bin/python3 export_canon.py LIST

LIST holds lines "FILE<TAB>PAGE<TAB>INDEX<TAB>CANONICAL" (page and index
from 0) with the engine's export of that Annots entry in canonical text. For
each, the annotation dictionary pikepdf reads is brought to the same form:
without P, AP, AS, StructParent, OC, Popup, IRT and R; an RC stream as the
string of its decoded bytes; every reference resolved, a reference already
on the path from the annotation dropped (no cycles); streams, nulls and
dictionaries inside arrays dropped. Canonical text: << /key value ... >> with
keys sorted, [ ... ], numbers with at most three decimals, /names,
<hex strings>, true and false.

Prints one line per disagreement and a last line "N compared, M differ".
"""
import re
import sys
from decimal import Decimal

import pikepdf

DROPPED = {'/P', '/AP', '/AS', '/StructParent', '/OC', '/Popup', '/IRT', '/R'}


def number(v):
    """Three decimals at most, trailing zeros dropped: 1.500 -> 1.5, 2.000 -> 2."""
    text = ('%.3f' % float(v)).rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


def canon(v, path, in_array):
    """The canonical text of v, or None when the export drops it."""
    key = v.objgen if isinstance(v, pikepdf.Object) and v.is_indirect else None
    if key is not None:
        if key in path:
            return None
        path = path | {key}
    if isinstance(v, bool):
        return 'true' if v else 'false'
    if isinstance(v, (int, Decimal, float)):
        return number(v)
    if isinstance(v, pikepdf.Name):
        return str(v)
    if isinstance(v, pikepdf.String):
        return '<' + bytes(v).hex() + '>'
    if isinstance(v, pikepdf.Array):
        items = [canon(x, path, True) for x in v]
        return '[' + ' '.join(x for x in items if x is not None) + ']'
    if isinstance(v, pikepdf.Stream):
        return None
    if isinstance(v, pikepdf.Dictionary):
        if in_array:
            return None
        parts = []
        for k in sorted(v.keys()):
            c = canon(v[k], path, False)
            if c is not None:
                parts.append(k + ' ' + c)
        return '<<' + ' '.join(parts) + '>>'
    return None


def annot_canon(a):
    parts = []
    for k in sorted(a.keys()):
        if k in DROPPED:
            continue
        v = a[k]
        if k == '/RC' and isinstance(v, pikepdf.Stream):
            parts.append(k + ' <' + v.read_bytes().hex() + '>')
            continue
        c = canon(v, {a.objgen} if a.is_indirect else set(), False)
        if c is not None:
            parts.append(k + ' ' + c)
    return '<<' + ' '.join(parts) + '>>'


TOKEN = re.compile(r'<<|>>|<[0-9a-f]*>|/[^\s/\[\]<>]*|\[|\]|[^\s\[\]<>/]+')


def same(ours, theirs):
    """Equal texts, numbers within 0.002 of each other (the engine keeps
    reals to 26 fraction bits, so the third decimal may round the other way)."""
    a, b = TOKEN.findall(ours), TOKEN.findall(theirs)
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        if x == y:
            continue
        try:
            if abs(float(x) - float(y)) <= 0.002:
                continue
        except ValueError:
            pass
        return False
    return True


def main(list_path):
    rows = [line.rstrip('\n').split('\t') for line in open(list_path, encoding='latin-1') if line.strip()]
    compared = differ = 0
    opened = {}
    for path, page, index, ours in rows:
        if path not in opened:
            try:
                opened[path] = pikepdf.open(path)
            except Exception:
                opened[path] = None
        pdf = opened[path]
        if pdf is None:
            continue
        try:
            a = pdf.pages[int(page)].obj.Annots[int(index)]
        except Exception:
            continue
        compared += 1
        theirs = annot_canon(a)
        if not same(ours, theirs):
            differ += 1
            at = next((i for i, (x, y) in enumerate(zip(ours, theirs)) if x != y), min(len(ours), len(theirs)))
            start = max(0, at - 80)
            print('%s p%s #%s at %d:\n  ours    %s\n  pikepdf %s' % (path, page, index, at, ours[start:at + 200],
                                                                    theirs[start:at + 200]))
    print('%d compared, %d differ' % (compared, differ))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
