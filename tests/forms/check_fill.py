#!/usr/bin/python3
"""Fills every fillable field of each form with `vexdoc fill` and checks the
result with independent tools.

usage: check_fill.py VEXDOC [--fidelity FIDELITY_PY] [--reset] FILE...

For each FILE a value is chosen per field (pikepdf reads the fields): a short
text for text fields (cut to MaxLen), the last option of a combo box, the
first option of a list box, a check box switched, a radio group set to a
state of another button. Then OUT must:
- pass `qpdf --check` without warnings;
- show the values in `qpdf --json --json-key=acroform`;
- keep AS and V of check boxes and radio groups (one button on) and I and V
  of choice fields consistent (pikepdf);
- have each text and combo value found by `pdftotext -bbox` inside its
  widget's Rect (one word of the value, its box centre in the Rect);
- pass fidelity.py (when given) unless the form asks for NeedAppearances.
With --reset the form is only reset (`vexdoc fill IN OUT --reset`): every
field with a DV holds it afterwards, and text values show in their Rect.
Prints one line per file and "checked N files"; exits 1 on the first miss.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

import pikepdf


def inherited(field, key):
    f = field
    for _ in range(64):
        if f is None:
            return None
        if key in f:
            return f[key]
        f = f.get('/Parent')
    return None


def full_name(field):
    parts = []
    f = field
    for _ in range(64):
        if f is None:
            break
        if '/T' in f:
            parts.append(str(f.T))
        f = f.get('/Parent')
    return '.'.join(reversed(parts))


def page_rotation(page):
    p = page
    for _ in range(64):
        if p is None:
            return 0
        if '/Rotate' in p:
            return int(p.Rotate)
        p = p.get('/Parent')
    return 0


def field_of(widget):
    """The terminal field a widget shows: itself when it has T, else its parent."""
    if '/T' in widget or '/FT' in widget:
        return widget
    return widget.get('/Parent', widget)


def option_texts(field):
    opt = inherited(field, '/Opt')
    out = []
    for o in opt or []:
        if isinstance(o, pikepdf.Array):
            out.append((str(o[0]), str(o[1]) if len(o) > 1 else str(o[0])))
        else:
            out.append((str(o), str(o)))
    return out


def plan(path):
    """(fill arguments, expectations) for the file."""
    pdf = pikepdf.open(path)
    args, texts, values = [], [], {}
    groups = {}
    seen = set()
    # Fields outside the form's tree (a broken Fields array) have only what
    # their widget dictionary says; a group of them cannot be named.
    in_form = set()
    acro = pdf.Root.get('/AcroForm')
    stack = list(acro.get('/Fields', [])) if acro is not None and isinstance(acro.get('/Fields'), pikepdf.Array) else []
    while stack and len(in_form) < 100000:
        f = stack.pop()
        if not isinstance(f, pikepdf.Dictionary) or f.objgen in in_form:
            continue
        in_form.add(f.objgen)
        stack.extend(f.get('/Kids', []))
    for pageno, page in enumerate(pdf.pages):
        for annot in page.obj.get('/Annots', []):
            if annot.get('/Subtype') != '/Widget':
                continue
            field = field_of(annot)
            if ('/Parent' in annot or '/T' not in annot) and field.objgen not in in_form and annot.objgen not in in_form:
                continue
            ft = inherited(field, '/FT')
            ff = int(inherited(field, '/Ff') or 0)
            name = full_name(field)
            if not name or ft is None:
                continue
            rect = [float(v) for v in annot.Rect]
            box = page.mediabox
            height = float(box[3]) - float(box[1])
            rotate = int(page_rotation(page.obj)) % 360
            if ft == '/Btn' and ff & 0x8000:
                group = name
                states = [str(k)[1:] for k in annot.get('/AP', {}).get('/N', {}).keys() if str(k) != '/Off']
                groups.setdefault(group, []).extend(states)
                continue
            if name in seen:
                continue
            seen.add(name)
            if ft == '/Tx':
                maxlen = int(inherited(field, '/MaxLen') or 0)
                # A value that fits the box on one line (narrow boxes get one
                # digit).
                value = 'Fill%d' % len(texts)
                if abs(rect[2] - rect[0]) < 40:
                    value = str(len(texts) % 10)
                if maxlen and len(value) > maxlen:
                    value = value[-maxlen:]
                args.append('%s=%s' % (name, value))
                # A password stays out of the file.
                values[name] = None if ff & 0x2000 else 'u:' + value
                comb = ff & 0x1000000 and maxlen > 0
                if not ff & 0x2000 and rotate == 0:
                    # Comb cells show one character each: pdftotext may take
                    # each for a word.
                    texts.append((pageno, value[0] if comb else value, rect, height))
            elif ft == '/Ch':
                opts = option_texts(field)
                if not opts:
                    continue
                if ff & 0x20000:
                    export, shown = opts[-1]
                    args.append('%s=%s' % (name, shown))
                    values[name] = 'u:' + export
                    if rotate == 0:
                        texts.append((pageno, shown, rect, height))
                else:
                    args.append('%s=0' % name)
            elif ft == '/Btn' and not ff & 0x10000:
                v = inherited(field, '/V')
                on = v is not None and str(v) != '/Off'
                args.append('%s=%s' % (name, 'off' if on else 'on'))
                if on:
                    values[name] = '/Off'
    for group, states in groups.items():
        if not states:
            continue
        cur = None
        args.append('%s=%s' % (group, states[-1]))
        values[group] = '/' + states[-1]
    need = False
    acro = pdf.Root.get('/AcroForm')
    if acro is not None and bool(acro.get('/NeedAppearances', False)):
        need = True
    return args, texts, values, need


def plan_reset(path):
    """The reset's expectations: each field with DV holds it, text values in
    their widget's Rect."""
    pdf = pikepdf.open(path)
    texts, values = [], {}
    for pageno, page in enumerate(pdf.pages):
        height = float(page.mediabox[3]) - float(page.mediabox[1])
        for annot in page.obj.get('/Annots', []):
            if annot.get('/Subtype') != '/Widget':
                continue
            field = field_of(annot)
            dv = field.get('/DV')
            name = full_name(field)
            if dv is None or not name:
                continue
            ft = inherited(field, '/FT')
            if isinstance(dv, pikepdf.String):
                shown = str(dv)
                if ft == '/Ch':
                    for export, text in option_texts(field):
                        if export == shown:
                            shown = text
                values[name] = 'u:' + str(dv)
                texts.append((pageno, shown, [float(v) for v in annot.Rect], height))
            elif isinstance(dv, pikepdf.Name):
                values[name] = str(dv)
    return texts, values


def consistency(path):
    """What pikepdf finds inconsistent after filling: a check box whose AS is
    not its V, a radio group with more than one button on or whose V is not
    the state shown, a choice field whose I and V name different options."""
    pdf = pikepdf.open(path)
    problems = []
    groups = {}
    met = set()
    for page in pdf.pages:
        for annot in page.obj.get('/Annots', []):
            if annot.get('/Subtype') != '/Widget' or annot.objgen in met:
                continue
            met.add(annot.objgen)
            field = field_of(annot)
            ft = inherited(field, '/FT')
            ff = int(inherited(field, '/Ff') or 0)
            name = full_name(field)
            state = str(annot.AS) if '/AS' in annot else '/Off'
            if ft == '/Btn' and ff & 0x8000:
                group = field if '/Kids' in field else field.get('/Parent', field)
                groups.setdefault(group.objgen, [group, []])[1].append(state)
            elif ft == '/Btn' and not ff & 0x10000:
                v = inherited(field, '/V')
                v = '/Off' if v is None else str(v)
                if '/AP' in annot and v != state and not (v == '/Off' and state == '/Off'):
                    problems.append('%s: AS %s, V %s' % (name, state, v))
            elif ft == '/Ch' and '/I' in field:
                opts = option_texts(field)
                sel = [int(i) for i in field.I]
                v = field.get('/V')
                values = [str(x) for x in v] if isinstance(v, pikepdf.Array) else ([str(v)] if v is not None else [])
                want = [opts[i][0] for i in sel if 0 <= i < len(opts)]
                if len(want) != len(sel) or (values and values != want):
                    problems.append('%s: I %s, V %s' % (name, sel, values))
    for group, shown in groups.values():
        on = [s for s in shown if s != '/Off']
        v = str(group.V) if '/V' in group else '/Off'
        if len(on) > 1 or (on and on[0] != v) or (not on and v != '/Off' and len(shown) > 1):
            problems.append('%s: buttons %s, V %s' % (full_name(group), shown, v))
    return problems


def words(path):
    out = subprocess.run(['pdftotext', '-bbox', path, '-'], capture_output=True, text=True).stdout
    pages, cur = [], None
    for line in out.splitlines():
        if '<page ' in line:
            cur = []
            pages.append(cur)
        m = re.search(r'xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', line)
        if m and cur is not None:
            cur.append(tuple(float(m.group(i)) for i in range(1, 5)) + (m.group(5),))
    return pages


def main():
    argv = sys.argv[1:]
    tool = argv.pop(0)
    fidelity = None
    if argv and argv[0] == '--fidelity':
        argv.pop(0)
        fidelity = argv.pop(0)
    reset = False
    if argv and argv[0] == '--reset':
        argv.pop(0)
        reset = True
    checked = 0
    tmp = tempfile.mkdtemp()
    for path in argv:
        if reset:
            texts, values = plan_reset(path)
            args, need = ['--reset'], False
        else:
            args, texts, values, need = plan(path)
        if not args:
            print('%s: nothing to fill' % path)
            continue
        out = os.path.join(tmp, os.path.basename(path))
        p = subprocess.run([tool, 'fill', path, out] + args, capture_output=True, text=True)
        if p.returncode != 0:
            print('%s: fill failed: %s' % (path, p.stderr.strip()))
            return 1
        q = subprocess.run(['qpdf', '--check', out], capture_output=True, text=True)
        if q.returncode != 0 or 'WARNING' in q.stdout + q.stderr:
            print('%s: qpdf --check: %s' % (path, (q.stdout + q.stderr).strip()[-400:]))
            return 1
        j = json.loads(subprocess.run(['qpdf', '--json', '--json-key=acroform', out], capture_output=True,
                                      text=True).stdout)
        got = {}
        for f in j['acroform']['fields']:
            got.setdefault(f['fullname'], f['value'])
        for name, want in values.items():
            if got.get(name) != want:
                print('%s: %s holds %r, not %r' % (path, name, got.get(name), want))
                return 1
        problems = consistency(out)
        if problems:
            print('%s: %s' % (path, '; '.join(problems)))
            return 1
        pages = words(out)
        for pageno, value, rect, height in texts:
            x0, y0, x1, y1 = min(rect[0], rect[2]), min(rect[1], rect[3]), max(rect[0], rect[2]), max(rect[1], rect[3])
            first = value.split()[0]
            found = False
            for (wx0, wy0, wx1, wy1, text) in pages[pageno] if pageno < len(pages) else []:
                cx, cy = (wx0 + wx1) / 2, height - (wy0 + wy1) / 2
                if (text == first or (len(first) == 1 and text.startswith(first))) and x0 - 1 <= cx <= x1 + 1 and y0 - 1 <= cy <= y1 + 1:
                    found = True
            if not found:
                print('%s: %r not found inside %s on page %d' % (path, value, rect, pageno + 1))
                return 1
        if fidelity is not None and not need:
            f = subprocess.run(['/usr/bin/python3', fidelity, '--tool', tool, '--jobs', '1', out], capture_output=True,
                               text=True)
            summary = [l for l in f.stdout.splitlines() if l.startswith('pages judged')]
            m = re.match(r'pages judged (\d+): pass (\d+)', summary[0]) if summary else None
            if f.returncode != 0 and m is None or (m is not None and m.group(1) != m.group(2)):
                print('%s: fidelity: %s' % (path, (summary or [f.stdout.strip()[-300:]])[0]))
                return 1
        print('%s: %d fields filled, %d texts placed' % (path, len(args), len(texts)))
        checked += 1
    print('checked %d files' % checked)
    return 0


if __name__ == '__main__':
    sys.exit(main())
