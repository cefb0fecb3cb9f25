#!/usr/bin/python3
"""Compares `vexdoc fonts FILE --page 1` with `pdffonts -f 1 -l 1 FILE` over
PDF files: a file agrees when both list the same font objects with the same
type, embedding and ToUnicode columns. Prints the files that differ (with
their rows) and the share that agrees. With --type0 only composite fonts
(the rows either tool types "CID ...") are compared, row by row, over the
files that have any.

--all compares the fonts of every page instead of page 1.

  compare_pdffonts.py VEXDOC_BINARY FILE_OR_DIR... [--limit N] [--type0] [--all]
"""
import os
import subprocess
import sys


def rows(text):
    """Rows keyed by 'object generation' (or the name for direct fonts):
    (type, emb, uni). Columns are fixed-width in both tools."""
    out = {}
    for line in text.splitlines()[2:]:
        if len(line) < 72:
            continue
        fields = line[72:].split()
        if len(fields) == 4 and fields[3] == '[none]':
            fields = fields[:3] + ['[none]', line[:36].strip()]  # a direct font: keyed by its name
        if len(fields) < 5:
            continue
        emb, _sub, uni, num, gen = fields[:5]
        key = '%s %s' % (num, gen)
        out[key] = (line[37:54].strip(), emb, uni)
    return out


def run(cmd):
    try:
        p = subprocess.run(cmd, capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return None
    if p.returncode != 0:
        return None
    return p.stdout.decode('latin-1')


def main():
    args = sys.argv[1:]
    limit = 0
    type0 = '--type0' in args
    if type0:
        args.remove('--type0')
    every = '--all' in args
    if every:
        args.remove('--all')
    if '--limit' in args:
        i = args.index('--limit')
        limit = int(args[i + 1])
        del args[i:i + 2]
    vexdoc, paths = args[0], args[1:]
    files = []
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                files += [os.path.join(root, n) for n in names if n.lower().endswith('.pdf')]
        else:
            files.append(p)
    files.sort()
    if limit:
        files = files[:limit]
    judged = agreed = 0
    rows_judged = rows_agreed = 0
    for f in files:
        pages = [] if every else ['-f', '1', '-l', '1']
        theirs = run(['pdffonts'] + pages + [f])
        if theirs is None:
            continue  # the oracle cannot read it: not judged
        ours = run([vexdoc, 'fonts', f] + ([] if every else ['--page', '1']))
        a, b = rows(theirs), rows(ours or '')
        if type0:
            keys = [k for k in set(a) | set(b)
                    if (a.get(k) or ('',))[0].startswith('CID') or (b.get(k) or ('',))[0].startswith('CID')]
            if not keys:
                continue
            a = {k: a.get(k) for k in keys}
            b = {k: b.get(k) for k in keys}
            rows_judged += len(keys)
            rows_agreed += sum(1 for k in keys if a[k] == b[k])
        judged += 1
        if a == b:
            agreed += 1
            continue
        print('DIFF', f)
        for k in sorted(set(a) | set(b)):
            if a.get(k) != b.get(k):
                print('   %-10s pdffonts %-40s ours %s' % (k, a.get(k), b.get(k)))
    share = 100.0 * agreed / judged if judged else 0.0
    print('agree %d of %d %s font lists (%.1f%%)' % (agreed, judged, 'whole-file' if every else 'page-1', share))
    if type0:
        print('agree %d of %d composite font rows' % (rows_agreed, rows_judged))


if __name__ == '__main__':
    main()
