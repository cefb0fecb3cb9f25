#!/usr/bin/python3
"""Rendering speed and peak memory of `./vexdoc render` against `mutool draw` on the same pages
(with --text: of `./vexdoc text` against `pdftotext`).

usage: render_corpus.py [--dpi 150] [--page 1] [--jobs 2] [--timeout 120] [--tool BINARY]
                        [--worst 10] [--csv FILE] [--text] [DIR_OR_FILE...]

Default input: the PDFs of ../shared/corpus/pdfjs (first pages). The ./vexdoc wrapper is run once to
build the Release tree; the pages are then rendered by the built binary (build/release/tools/vexdoc)
itself, so the wrapper's per-call build check is not timed; --tool names another binary or command. Each page is rendered by both tools
back to back in the same worker, so load on a shared machine falls on both alike. For every page the
wall time and the peak resident set (from wait4's rusage) of each run are recorded; pages that either
tool fails on are left out of the totals. Prints the total time of each tool and their ratio, the pages
whose peak memory exceeds mutool's, and the slowest pages relative to mutool, by wall and by CPU time.
A benchmark program, not a test: nothing here asserts.
"""
import argparse, concurrent.futures as cf, os, subprocess, sys, tempfile, time

def run(cmd, timeout):
    """(exit code, wall seconds, peak RSS in kB, CPU seconds) of one child run."""
    t = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = t + timeout
    while True:
        pid, status, ru = os.wait4(p.pid, os.WNOHANG)
        if pid != 0:
            p.returncode = os.waitstatus_to_exitcode(status)
            return p.returncode, time.monotonic() - t, ru.ru_maxrss, ru.ru_utime + ru.ru_stime
        if time.monotonic() > deadline:
            p.kill()
            _, _, ru = os.wait4(p.pid, 0)
            return 124, time.monotonic() - t, ru.ru_maxrss, ru.ru_utime + ru.ru_stime
        time.sleep(0.002)

def one(f, a, tmp):
    if a.text:
        ref = run(['pdftotext', '-q', '-f', str(a.page), '-l', str(a.page), f, '/dev/null'], a.timeout)
        return f, run([a.tool, 'text', f, '--page', str(a.page)], a.timeout), ref
    base = os.path.join(tmp, '%08x' % (hash(f) & 0xffffffff))
    mu = run(['mutool', 'draw', '-q', '-r', str(a.dpi), '-o', base + '-mu.png', f, str(a.page)], a.timeout)
    us = run([a.tool, 'render', f, '--page', str(a.page), '--dpi', str(a.dpi), '--out', base + '-us.png'],
             a.timeout)
    for p in (base + '-mu.png', base + '-us.png'):
        if os.path.exists(p):
            os.remove(p)
    return f, us, mu

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--dpi', type=int, default=150)
    ap.add_argument('--page', type=int, default=1)
    ap.add_argument('--jobs', type=int, default=2)
    ap.add_argument('--timeout', type=float, default=120)
    ap.add_argument('--tool')
    ap.add_argument('--worst', type=int, default=10)
    ap.add_argument('--csv')
    ap.add_argument('--text', action='store_true')
    ap.add_argument('inputs', nargs='*')
    a = ap.parse_args()
    inputs = a.inputs or [os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'shared',
                                       'corpus', 'pdfjs')]
    files = []
    for i in inputs:
        if os.path.isdir(i):
            files += sorted(os.path.join(i, n) for n in os.listdir(i) if n.lower().endswith('.pdf'))
        else:
            files.append(i)
    if not files:
        sys.exit('no PDF files')
    if a.tool is None:
        # Build the release tree once before timing anything.
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
        subprocess.run([os.path.join(root, 'vexdoc'), '--help'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        a.tool = os.path.join(root, 'build', 'release', 'tools', 'vexdoc')
    rows = []
    with tempfile.TemporaryDirectory() as tmp, cf.ThreadPoolExecutor(a.jobs) as ex:
        for f, us, mu in ex.map(lambda f: one(f, a, tmp), files):
            rows.append((os.path.basename(f), us, mu))
    both = [r for r in rows if r[1][0] == 0 and r[2][0] == 0]
    t_us = sum(r[1][1] for r in both)
    t_mu = sum(r[2][1] for r in both)
    peer = 'pdftotext' if a.text else 'mutool'
    print('pages: %d, done by both: %d, ours failed: %d, %s failed: %d' % (
        len(rows), len(both), sum(r[1][0] != 0 for r in rows), peer, sum(r[2][0] != 0 for r in rows)))
    print('timeouts (ours): %s' % ([r[0] for r in rows if r[1][0] == 124] or 'none'))
    print('total time%s: ours %.1f s, %s %.1f s, ratio %.2f' % (
        '' if a.text else ' at %d dpi' % a.dpi, t_us, peer, t_mu, t_us / max(t_mu, 1e-9)))
    # On a loaded machine wall time includes waiting for a core; CPU time does not.
    c_us = sum(r[1][3] for r in both)
    c_mu = sum(r[2][3] for r in both)
    print('total CPU time: ours %.2f s, %s %.2f s, ratio %.2f' % (c_us, peer, c_mu, c_us / max(c_mu, 1e-9)))
    over = sorted((r for r in both if r[1][2] > r[2][2]), key=lambda r: r[1][2] - r[2][2], reverse=True)
    print('peak memory above %s on %d of %d pages' % (peer, len(over), len(both)))
    for name, us, mu in over[:a.worst]:
        print('  %-44s ours %7.1f MB  %s %7.1f MB' % (name[:44], us[2] / 1024, peer, mu[2] / 1024))
    print('slowest against %s (seconds ours / %s):' % (peer, peer))
    for name, us, mu in sorted(both, key=lambda r: r[1][1] - r[2][1], reverse=True)[:a.worst]:
        print('  %-44s %7.2f / %7.2f' % (name[:44], us[1], mu[1]))
    print('furthest over %s in CPU time (ours / %s, ratio):' % (peer, peer))
    for name, us, mu in sorted(both, key=lambda r: r[1][3] / max(r[2][3], 0.01), reverse=True)[:a.worst]:
        print('  %-44s %7.3f / %7.3f  %5.1f' % (name[:44], us[3], mu[3], us[3] / max(mu[3], 1e-9)))
    if a.csv:
        with open(a.csv, 'w') as out:
            out.write('file,ours_rc,ours_s,ours_kb,ours_cpu,{0}_rc,{0}_s,{0}_kb,{0}_cpu\n'.format(peer))
            for name, us, mu in rows:
                out.write('%s,%d,%.3f,%d,%.3f,%d,%.3f,%d,%.3f\n' % ((name,) + us + mu))

if __name__ == '__main__':
    main()
