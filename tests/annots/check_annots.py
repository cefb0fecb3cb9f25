#!/usr/bin/python3
"""vexdoc annots against pikepdf over PDF files.

    /usr/bin/python3 check_annots.py VEXDOC [FILE_OR_DIR ...] [--jobs N] [--skip-code]

With no FILE_OR_DIR, every PDF of the shared corpus ($VEX_CORPUS_DIR, else
../shared/corpus beside the repository); without a corpus it prints "skipped" and exits 0 (77 with
--skip-code). For each file, `VEXDOC annots FILE --save OUT` runs (the
corpus password when passwords.tsv has one) under a time limit; the run must
not hang or report a sanitizer error, and each of its lines must agree with
pikepdf's reading of OUT (the saved copy, so that Rects the engine rewrote,
those of notes given an icon appearance, are compared as saved; FILE when
the save was refused): the same Annots entries, "null" exactly where the
entry is no dictionary or its Subtype no name, the Subtype, the first four
Rect numbers, F (reals rounded), Contents and T as text.

Exit status 0 when every file agrees, 1 otherwise; one line per
disagreement, then a summary line.
"""
import argparse
import concurrent.futures
import math
import os
import re
import subprocess
import sys
import tempfile

import pikepdf

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.environ.get('VEX_CORPUS_DIR') or os.path.normpath(os.path.join(HERE, '..', '..', '..', 'shared', 'corpus'))
SUBTYPES = ['Text', 'Link', 'FreeText', 'Line', 'Square', 'Circle', 'Polygon', 'PolyLine', 'Highlight',
            'Underline', 'Squiggly', 'StrikeOut', 'Stamp', 'Caret', 'Ink', 'Popup', 'FileAttachment', 'Sound',
            'Movie', 'Widget', 'Screen', 'PrinterMark', 'TrapNet', 'Watermark', '3D', 'RichMedia']
FLAG_WORDS = ['Invisible', 'Hidden', 'Print', 'NoZoom', 'NoRotate', 'NoView', 'ReadOnly', 'Locked',
              'ToggleNoView', 'LockedContents']
SANITIZER = re.compile(r'AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:')
LINE = re.compile(r'^p(\d+) #(\d+) (.*)$')
TIMEOUT = 120


def unquote(text, pos):
    """The quoted string starting at text[pos] ('"'), and the index after it."""
    assert text[pos] == '"'
    out, i = [], pos + 1
    while text[i] != '"':
        c = text[i]
        if c == '\\':
            n = text[i + 1]
            if n == 'x':
                out.append(chr(int(text[i + 2:i + 4], 16)))
                i += 4
                continue
            out.append({'n': '\n', 'r': '\r', 't': '\t'}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return ''.join(out), i + 1


def parse_line(rest):
    """The fields of one annots line: subtype, Rect, F, Contents, T."""
    if rest == 'null':
        return None
    fields = {'subtype': rest.split('/', 1)[0]}
    m = re.search(r' Rect=(\[[^\]]*\]|none)', rest)
    fields['rect'] = None if m is None or m.group(1) == 'none' else [float(v) for v in m.group(1)[1:-1].split()]
    m = re.search(r' F=(\S+)', rest)
    flags = 0
    for word in m.group(1).split('|'):
        if word == '0':
            continue
        flags |= (1 << FLAG_WORDS.index(word)) if word in FLAG_WORDS else int(word, 16)
    fields['flags'] = flags
    for key in ('Contents', 'T'):
        at = rest.index(' %s="' % key) + len(key) + 2
        fields[key], _ = unquote(rest, at)
    fields['direct'] = ' direct' in rest
    return fields


def number(v):
    if isinstance(v, (int, float, pikepdf.objects.Object)) or hasattr(v, '__float__'):
        try:
            return float(v)
        except (TypeError, ValueError):
            return None
    return None


def text_of(v):
    if v is None:
        return ''
    if isinstance(v, pikepdf.Name):
        return str(v)[1:]
    if isinstance(v, pikepdf.String):
        try:
            return str(v)
        except Exception:
            return None
    return ''


def expected_entries(pdf):
    """Per page, per Annots entry: None (no object) or the fields pikepdf reads."""
    pages = []
    for page in pdf.pages:
        annots = page.obj.get('/Annots')
        entries = []
        if isinstance(annots, pikepdf.Array):
            for item in annots:
                if not isinstance(item, pikepdf.Dictionary):
                    entries.append(None)
                    continue
                subtype = item.get('/Subtype')
                if not isinstance(subtype, pikepdf.Name):
                    entries.append(None)
                    continue
                name = str(subtype)[1:]
                rect = item.get('/Rect')
                r = None
                if isinstance(rect, pikepdf.Array):
                    if len(rect) >= 4:
                        r = [number(rect[k]) for k in range(4)]
                        r = [0.0 if v is None else v for v in r]
                    else:
                        r = [0.0, 0.0, 0.0, 0.0]
                f = item.get('/F')
                flags = 0
                if isinstance(f, int) or (f is not None and isinstance(number(f), float) and
                                          not isinstance(f, (pikepdf.String, pikepdf.Name, pikepdf.Array,
                                                             pikepdf.Dictionary))):
                    fv = number(f)
                    flags = int(math.floor(fv + 0.5)) if fv is not None else 0
                    flags &= 0xFFFFFFFF
                    if flags >= 0x80000000:
                        flags -= 0x100000000
                entries.append({'subtype': name if name in SUBTYPES else '?', 'rect': r, 'flags': flags,
                                'Contents': text_of(item.get('/Contents')), 'T': text_of(item.get('/T'))})
        pages.append(entries)
    return pages


def close(a, b):
    # A dictionary that loading rewrote (a generated appearance) is saved with
    # the writer's reals: two decimals from 10 up, so the saved Rect may be
    # up to half a hundredth from the one in memory.
    return abs(a - b) <= max(0.002, 0.0051 if abs(b) >= 10 else 0, abs(b) * 1e-6)


def compare(path, lines, reference):
    problems = []
    try:
        with pikepdf.open(reference, password=password_of(path) or '') as pdf:
            want = expected_entries(pdf)
    except Exception as e:  # pikepdf cannot read it: nothing to compare
        return problems
    got = {}
    for line in lines:
        m = LINE.match(line)
        if m is None:
            problems.append('%s: unparsed line %r' % (path, line))
            continue
        got[(int(m.group(1)), int(m.group(2)))] = parse_line(m.group(3))
    count = sum(len(e) for e in want)
    if count != len(got):
        problems.append('%s: %d entries, pikepdf reads %d' % (path, len(got), count))
        return problems
    for p, entries in enumerate(want, 1):
        for i, w in enumerate(entries):
            g = got.get((p, i), 'missing')
            where = '%s p%d #%d' % (path, p, i)
            if g == 'missing':
                problems.append(where + ': missing')
            elif (w is None) != (g is None):
                problems.append('%s: %s, pikepdf %s' % (where, 'null' if g is None else g['subtype'],
                                                          'null' if w is None else w['subtype']))
            elif w is not None:
                if g['subtype'] != w['subtype']:
                    problems.append('%s: Subtype %s, pikepdf %s' % (where, g['subtype'], w['subtype']))
                if w['rect'] is not None and not (g['direct'] and g['subtype'] == 'Text'):
                    if g['rect'] is None or not all(close(a, b) for a, b in zip(g['rect'], w['rect'])):
                        problems.append('%s: Rect %s, pikepdf %s' % (where, g['rect'], w['rect']))
                if g['flags'] != w['flags']:
                    problems.append('%s: F %d, pikepdf %d' % (where, g['flags'], w['flags']))
                for key in ('Contents', 'T'):
                    if w[key] is not None and g[key] != w[key]:
                        problems.append('%s: %s %r, pikepdf %r' % (where, key, g[key][:60], w[key][:60]))
    return problems


PASSWORDS = {}


def password_of(path):
    rel = os.path.relpath(path, CORPUS)
    return PASSWORDS.get(rel)


def check_file(vexdoc, path, scratch):
    out = os.path.join(scratch, '%d-%s' % (abs(hash(path)), os.path.basename(path)))
    cmd = [vexdoc, 'annots', path, '--save', out]
    pw = password_of(path)
    if pw:
        cmd += ['--password', pw]
    env = dict(os.environ, ASAN_OPTIONS='detect_leaks=1', UBSAN_OPTIONS='print_stacktrace=1')
    try:
        run = subprocess.run(cmd, capture_output=True, timeout=TIMEOUT, env=env)
    except subprocess.TimeoutExpired:
        return ['%s: no answer within %d s' % (path, TIMEOUT)]
    stderr = run.stderr.decode('utf-8', 'replace')
    if SANITIZER.search(stderr):
        return ['%s: sanitizer report: %s' % (path, stderr[stderr.find('ERROR') if 'ERROR' in stderr else 0:][:300])]
    if run.returncode < 0 or run.returncode > 1:
        return ['%s: exit status %d' % (path, run.returncode)]
    lines = run.stdout.decode('utf-8', 'replace').splitlines()
    if 'cannot open' in stderr:
        return []  # refused with an open code: nothing to list
    reference = out if os.path.exists(out) and 'saved:' in stderr else path
    problems = compare(path, lines, reference)
    if os.path.exists(out):
        # Without annotations the saved update holds nothing of the
        # annotation code (the save's own ModDate and ID only).
        if reference == out and lines:
            check = subprocess.run(['qpdf', '--check'] + (['--password=' + pw] if pw else []) + [out],
                                   capture_output=True)
            orig = subprocess.run(['qpdf', '--check'] + (['--password=' + pw] if pw else []) + [path],
                                  capture_output=True)
            if check.returncode == 2 and orig.returncode != 2:
                problems.append('%s: qpdf --check fails on the saved copy' % path)
        os.remove(out)
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description='vexdoc annots against pikepdf')
    parser.add_argument('vexdoc')
    parser.add_argument('targets', nargs='*')
    parser.add_argument('--jobs', type=int, default=3)
    parser.add_argument('--skip-code', action='store_true', help='exit 77 when there is no corpus')
    opts = parser.parse_args(argv[1:])
    vexdoc, targets = opts.vexdoc, opts.targets
    if not targets:
        if not os.path.isdir(CORPUS):
            print('skipped: no corpus at %s' % CORPUS)
            return 77 if opts.skip_code else 0
        targets = [CORPUS]
    jobs = opts.jobs
    pw_file = os.path.join(CORPUS, 'passwords.tsv')
    if os.path.exists(pw_file):
        for line in open(pw_file, encoding='utf-8').read().splitlines()[1:]:
            if '\t' in line:
                f, p = line.split('\t', 1)
                PASSWORDS[f] = p
    files = []
    for t in targets:
        if os.path.isdir(t):
            for root, _, names in os.walk(t):
                files += [os.path.join(root, n) for n in names if n.lower().endswith('.pdf')]
        else:
            files.append(t)
    files.sort()
    problems = []
    with tempfile.TemporaryDirectory() as scratch, concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for result in pool.map(lambda f: check_file(vexdoc, f, scratch), files):
            for p in result:
                print(p, flush=True)
            problems += result
    bad = len({p.split(':', 1)[0].split(' p')[0] for p in problems})
    print('%d files, %d disagree (%d findings)' % (len(files), bad, len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
