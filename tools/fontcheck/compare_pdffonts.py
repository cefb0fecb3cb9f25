#!/usr/bin/python3
"""Compares `vexdoc fonts FILE --page 1` with `pdffonts -f 1 -l 1 FILE` over
PDF files: a file agrees when both list the same font objects with the same
type, embedding and ToUnicode columns. Prints the files that differ (with
their rows) and the share that agrees.

  compare_pdffonts.py VEXDOC_BINARY FILE_OR_DIR... [--limit N]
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
    for f in files:
        theirs = run(['pdffonts', '-f', '1', '-l', '1', f])
        if theirs is None:
            continue  # the oracle cannot read it: not judged
        ours = run([vexdoc, 'fonts', f, '--page', '1'])
        judged += 1
        a, b = rows(theirs), rows(ours or '')
        if a == b:
            agreed += 1
            continue
        print('DIFF', f)
        for k in sorted(set(a) | set(b)):
            if a.get(k) != b.get(k):
                print('   %-10s pdffonts %-40s ours %s' % (k, a.get(k), b.get(k)))
    share = 100.0 * agreed / judged if judged else 0.0
    print('agree %d of %d page-1 font lists (%.1f%%)' % (agreed, judged, share))


if __name__ == '__main__':
    main()
