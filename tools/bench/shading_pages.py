#!/usr/bin/python3
"""Which corpus pages paint a shading or a pattern, and how those pages score in fidelity.py.

usage: shading_pages.py list [--cap 20] [--budget 30] FILE_OR_DIR...   > pages.tsv
       shading_pages.py score [--jobs 3] [--out DIR] [--dpi 72] [--first] [--gray] pages.tsv

`list` prints `file<TAB>page` for every page that uses one: an `sh` operator, or a colour set to a
pattern (`scn`/`SCN` ending in a name), in the page's content, in the forms it draws (nested), in the
soft-mask groups of the graphics states it sets, in its annotations' appearance streams, or in the glyph procedures of the Type 3 fonts it selects. Only the
first --cap such pages of a file are listed, so a long book does not outweigh the other files; a file
whose scan takes longer than --budget seconds keeps what was found by then. Files that do not open
without a password are left out.

`score` runs ../shared/tools/fidelity.py once per page number (it takes one --page for all its files)
with the release binary and adds the groups up; --first keeps only each file's first listed page.
Reference renderers run with a 4 GB address-space limit. Prints each group's summary and the total.
A benchmark driver, not a test: nothing here asserts. Needs /usr/bin/python3 with pikepdf.
"""
import argparse, collections, os, re, resource, subprocess, sys, time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def pdf_files(args):
    for p in args:
        if os.path.isdir(p):
            for n in sorted(os.listdir(p)):
                if n.lower().endswith('.pdf'):
                    yield os.path.join(p, n)
        else:
            yield p


class Scanner:
    """Looks through content streams for shading and pattern use; forms and Type 3 fonts are
    remembered by object number, so a form shared by many pages is parsed once."""

    def __init__(self, pikepdf, deadline):
        self.pk = pikepdf
        self.deadline = deadline
        self.memo = {}

    def key(self, obj):
        try:
            og = obj.objgen
            return og if og != (0, 0) else None
        except Exception:
            return None

    def stream_uses(self, stream, res, depth):
        """True when `stream` (a content stream, form or glyph procedure) paints a shading or pattern."""
        k = self.key(stream)
        if k is not None and k in self.memo:
            return self.memo[k]
        if k is not None:
            self.memo[k] = False  # a form drawing itself is not followed twice
        found = self.scan(stream, res, depth)
        if k is not None:
            self.memo[k] = found
        return found

    def scan(self, content, res, depth):
        pk = self.pk
        if depth > 8 or time.monotonic() > self.deadline:
            return False
        try:
            ops = pk.parse_content_stream(content)
        except Exception:
            return False
        for operands, op in ops:
            name = str(op)
            if name == 'sh':
                return True
            if name in ('scn', 'SCN') and operands and isinstance(operands[-1], pk.Name):
                return True
            if name == 'Do' and operands and res is not None:
                xo = self.child(res, '/XObject', operands[0])
                if xo is not None and xo.get('/Subtype') == '/Form':
                    if self.stream_uses(xo, xo.get('/Resources', res), depth + 1):
                        return True
            if name == 'gs' and operands and res is not None:
                mask = self.soft_mask_form(self.child(res, '/ExtGState', operands[0]))
                if mask is not None and self.stream_uses(mask, mask.get('/Resources'), depth + 1):
                    return True
            if name == 'Tf' and operands and res is not None:
                font = self.child(res, '/Font', operands[0])
                if font is not None and font.get('/Subtype') == '/Type3' and self.type3_uses(font, depth):
                    return True
        return False

    def child(self, res, kind, name):
        try:
            d = res.get(kind)
            return d.get(name) if d is not None else None
        except Exception:
            return None

    def soft_mask_form(self, state):
        try:
            mask = state.get('/SMask') if state is not None else None
            return mask.get('/G') if isinstance(mask, self.pk.Dictionary) else None
        except Exception:
            return None

    def type3_uses(self, font, depth):
        k = self.key(font)
        if k is not None and k in self.memo:
            return self.memo[k]
        found = False
        try:
            procs = font.get('/CharProcs')
            fres = font.get('/Resources')
            for _, proc in (procs.items() if procs is not None else []):
                if self.stream_uses(proc, fres, depth + 1):
                    found = True
                    break
        except Exception:
            pass
        if k is not None:
            self.memo[k] = found
        return found

    def page_uses(self, page):
        obj = page.obj
        res = obj.get('/Resources')
        try:
            if self.scan(page, res, 0):
                return True
        except Exception:
            pass
        try:
            for annot in obj.get('/Annots') or []:
                ap = annot.get('/AP')
                n = ap.get('/N') if ap is not None else None
                if n is None:
                    continue
                forms = [n] if isinstance(n, self.pk.Stream) else [v for _, v in n.items()]
                for form in forms:
                    if isinstance(form, self.pk.Stream) and self.stream_uses(form, form.get('/Resources'), 1):
                        return True
        except Exception:
            pass
        return False


def cmd_list(a):
    import pikepdf
    for f in pdf_files(a.paths):
        try:
            pdf = pikepdf.open(f)
        except Exception:
            continue  # damaged beyond repair or needs a password
        with pdf:
            sc = Scanner(pikepdf, time.monotonic() + a.budget)
            hits = 0
            for idx, page in enumerate(pdf.pages):
                if hits >= a.cap:
                    break
                if time.monotonic() > sc.deadline:
                    print('%s: scan stopped at page %d (time budget)' % (f, idx + 1), file=sys.stderr)
                    break
                if sc.page_uses(page):
                    print('%s\t%d' % (f, idx + 1), flush=True)
                    hits += 1


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (4_000_000 * 1024, 4_000_000 * 1024))


def cmd_score(a):
    groups = collections.defaultdict(list)
    seen = set()
    with open(a.pages) as fh:
        for line in fh:
            f, page = line.rstrip('\n').split('\t')
            if a.first and f in seen:
                continue
            seen.add(f)
            groups[int(page)].append(f)
    tool = os.path.join(ROOT, 'build', 'release', 'tools', 'vexdoc')
    subprocess.run([os.path.join(ROOT, 'vexdoc'), 'version'], capture_output=True, check=True)
    fidelity = os.path.join(ROOT, '..', 'shared', 'tools', 'fidelity.py')
    total = collections.Counter()
    for page in sorted(groups):
        cmd = [sys.executable, fidelity, '--page', str(page), '--jobs', str(a.jobs), '--dpi', str(a.dpi),
               '--tool', tool] + (['--out', a.out] if a.out else []) + (['--gray'] if a.gray else []) + groups[page]
        p = subprocess.run(cmd, capture_output=True, text=True, preexec_fn=limit_memory)
        lines = p.stdout.strip().splitlines()
        for ln in lines:
            if not ln.startswith(('pages judged', 'time on')):
                print('page %d: %s' % (page, ln))
        summary = next((ln for ln in lines if ln.startswith('pages judged')), '')
        for k, v in re.findall(r'([a-z-]+) (\d+)(?:,|$)', summary.split(';', 1)[-1]):
            total[k] += int(v)
        print('page %d (%d files): %s' % (page, len(groups[page]), summary), flush=True)
    judged = sum(v for k, v in total.items() if k not in ('no-reference', 'ambiguous'))
    print('total: pages %d, judged %d, pass %d (%.1f%%); %s' % (
        sum(total.values()), judged, total['pass'], 100.0 * total['pass'] / max(judged, 1),
        ', '.join('%s %d' % kv for kv in sorted(total.items()))))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest='cmd', required=True)
    l = sub.add_parser('list')
    l.add_argument('paths', nargs='+')
    l.add_argument('--cap', type=int, default=20)
    l.add_argument('--budget', type=float, default=30.0)
    s = sub.add_parser('score')
    s.add_argument('pages')
    s.add_argument('--jobs', type=int, default=3)
    s.add_argument('--dpi', type=int, default=72)
    s.add_argument('--out')
    s.add_argument('--first', action='store_true')
    s.add_argument('--gray', action='store_true', help='render and compare in gray (the gray device)')
    a = p.parse_args()
    return cmd_list(a) if a.cmd == 'list' else cmd_score(a)


if __name__ == '__main__':
    sys.exit(main())
