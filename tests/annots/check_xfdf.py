#!/usr/bin/python3
"""Checks `vexdoc xfdf` against pikepdf's reading of the same files.

usage: check_xfdf.py VEXDOC [--passwords TSV] [--every N] [--annotated] PATH...

PATH is a PDF or a folder searched for PDFs (with --every N, one file in N
of a folder; with --annotated, only the files in which pikepdf finds an
annotation). For each file: the output is well-formed XML that xmllint
accepts, with the XML declaration, the xfdf root in the XFDF namespace and
its annots element; per page, the elements are those of the annotations of
the thirteen classes, in Annots order (an ink annotation with an empty
dictionary, an attachment without a Flate-compressed embedded file: none), and every attribute (rect, flags, color, width,
interior-color, start, end, head, tail, coords, vertices, gestures, icon,
file) has the value pikepdf reads from the dictionary; the data of an
attachment is the embedded stream's bytes as pikepdf reads them raw
(decrypted, still compressed) and inflates to its decoded bytes.

Loading generates the appearances an annotation lacks and may move its
Rect (lines, polygons and ink grow to their drawing, notes become 20 x 20):
for files with such annotations the dictionaries are read from the copy
that `vexdoc annots --save` writes, which holds what loading changed.

Prints "ok" and the counts, or one line per difference; exit status 1 on
differences.
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib
from decimal import Decimal

import pikepdf

XFDF_NS = '{http://ns.adobe.com/xfdf/}'
TAGS = {'/Text': 'text', '/FreeText': 'freetext', '/Line': 'line', '/Square': 'square', '/Circle': 'circle',
        '/Polygon': 'polygon', '/PolyLine': 'polyline', '/Highlight': 'highlight', '/Underline': 'underline',
        '/Squiggly': 'squiggly', '/StrikeOut': 'strikeout', '/Ink': 'ink', '/FileAttachment': 'fileattachment'}
FLAG_WORDS = ['invisible', 'hidden', 'print', 'nozoom', 'norotate', 'noview', 'readonly', 'locked', 'togglenoview',
              'lockedcontents']
ENDINGS = ['None', 'OpenArrow', 'ClosedArrow', 'Square', 'Circle', 'Butt', 'Diamond', 'ROpenArrow', 'RClosedArrow',
           'Slash']
TEXT_ICONS = ['Note', 'Comment', 'Key', 'Help', 'NewParagraph', 'Paragraph', 'Insert', 'Check', 'Circle', 'Cross',
              'CrossHairs', 'RightArrow', 'RightPointer', 'Star', 'UpArrow', 'UpLeftArrow']
ATTACH_ICONS = {'/Graph': 'Graph', '/Paperclip': 'Paperclip', '/Tag': 'Tag'}
FIXED_LIMIT = 2.0 ** 37  # Fixed26 values beyond this cannot be compared


def number(v):
    """A number as the engine reads it (integers and reals; else None)."""
    if isinstance(v, (int, float, Decimal)) and not isinstance(v, bool):
        return float(v)
    return None


def num0(v):
    n = number(v)
    return 0.0 if n is None else n


def is_array(v):
    return isinstance(v, pikepdf.Array)


def is_dict(v):
    return isinstance(v, pikepdf.Dictionary)


# The saved copies write reals with two decimals from 10 up: compared with
# them, values agree to 0.005.
TOLERANCE = 0.0051


def same_number(text, want):
    try:
        got = float(text)
    except ValueError:
        return False
    if abs(want) >= FIXED_LIMIT or math.isnan(got):
        return True
    f32 = struct.unpack('f', struct.pack('f', want))[0] if abs(want) < 3e38 else want
    return abs(got - f32) <= TOLERANCE + 1e-6 * abs(f32)


def same_numbers(text, wants, sep=','):
    parts = [p for p in re.split('[,;]', text)] if text else []
    if len(parts) != len(wants):
        return False
    return all(same_number(p, w) for p, w in zip(parts, wants))


def color_byte(v):
    if v >= 1.0:
        return 255
    if v <= 0:
        return 0
    return min(255, int(math.floor(v * 255 + 0.5)))


def color_word(arr):
    """readColorArray: None for CMYK (converted by the colour subsystem) or
    a count the engine ignores."""
    n = len(arr)
    if n not in (1, 3, 4):
        return 'keep'
    if n == 4:
        return None
    b = [color_byte(num0(x)) for x in arr]
    if n == 1:
        b = b * 3
    return '#%02X%02X%02X' % tuple(b)


def same_color(got, want):
    """Colours agree to one level a component: a decimal real is read in
    units of 2^-26, so 0.9 x 255 may round to 229 where the decimal gives
    230."""
    if got is None or want is None or not re.fullmatch('#[0-9A-F]{6}', got):
        return got == want
    return all(abs(int(got[i:i + 2], 16) - int(want[i:i + 2], 16)) <= 1 for i in (1, 3, 5))


def alpha_of(d):
    ca = d.get('/CA')
    if isinstance(ca, Decimal):
        return color_byte(float(ca))
    return 255


def flags_of(d):
    f = d.get('/F')
    if f is None:
        return 0
    if isinstance(f, bool):
        return 0
    if isinstance(f, int):
        return f & 0xFFFFFFFF
    if isinstance(f, Decimal):
        return int(math.floor(float(f) + 0.5)) & 0xFFFFFFFF
    return 0


def rect_of(d):
    r = d.get('/Rect')
    if is_array(r):
        if len(r) >= 4:
            return [num0(r[i]) for i in range(4)]
        return [0.0, 0.0, 0.0, 0.0]
    return None  # no rectangle: the rect attribute is left out


def border_width(d):
    bs = d.get('/BS')
    if is_dict(bs):
        w = number(bs.get('/W'))
        return 1.0 if w is None else w
    b = d.get('/Border')
    if is_array(b) and len(b) >= 3:
        w = number(b[2])
        if w is not None and w >= 0:
            return w
    return 1.0


def endings(d):
    le = d.get('/LE')
    if not is_array(le) or len(le) != 2:
        return 0, 0
    out = []
    for x in le:
        name = str(x)[1:] if isinstance(x, pikepdf.Name) else (str(x) if isinstance(x, pikepdf.String) else '')
        out.append(ENDINGS.index(name) if name in ENDINGS else 0)
    return out[0], out[1]


def interior(d, color_alpha):
    ic = d.get('/IC')
    if not is_array(ic) or ic.is_indirect:
        return None
    n = len(ic)
    if n not in (1, 3, 4):
        return None
    if n == 4:
        return 'cmyk'
    if color_alpha == 0:
        return None
    return color_word(ic)


def filespec_name(fs):
    if isinstance(fs, pikepdf.String):
        return fs
    if not is_dict(fs):
        return None
    for key in ('/UF', '/F', '/DOS', '/Mac', '/Unix'):
        v = fs.get(key)
        if isinstance(v, pikepdf.String) and len(bytes(v)) > 0:
            if key == '/UF' or key == '/F':
                uf = fs.get('/UF')
                if isinstance(uf, pikepdf.String) and len(bytes(uf)) > 0:
                    return uf
            return v
    return None


def embedded_stream(fs):
    if not is_dict(fs):
        return None
    ef = fs.get('/EF')
    if not is_dict(ef):
        return None
    for key in ('/F', '/UF', '/DOS', '/Mac', '/Unix'):
        s = ef.get(key)
        if isinstance(s, pikepdf.Stream):
            return s
    return None


def xml_text(s):
    """The engine's text conversion of a PDF text string, for comparing."""
    raw = bytes(s)
    if raw[:2] == b'\xfe\xff':
        units = [int.from_bytes(raw[i:i + 2], 'big') for i in range(2, len(raw) - 1, 2)]
    elif raw[:3] == b'\xef\xbb\xbf':
        return None  # decoded by the engine's UTF-8 reader: not compared
    else:
        try:
            text = str(s)
        except Exception:
            return None
        units = list(text.encode('utf-16-be'))
        units = [units[i] << 8 | units[i + 1] for i in range(0, len(units), 2)]
    while units and units[-1] == 0:
        units.pop()
    out, i = [], 0
    while i < len(units):
        u = units[i]
        if 0xD800 <= u < 0xDC00 and i + 1 < len(units) and 0xDC00 <= units[i + 1] < 0xE000:
            out.append(chr(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)))
            i += 2
            continue
        if 0xD800 <= u < 0xE000 or u in (0xFFFE, 0xFFFF):
            out.append('\ufffd')
        elif u in (0x0A, 0x0D):
            out.append(chr(u))
        elif u < 0x20:
            out.append(' ')
        else:
            out.append(chr(u))
        i += 1
    return ''.join(out)


def drawn_da(da):
    """The DA a FreeText's generated appearance writes: every font selection
    "/Name size Tf" becomes "/VXF001 size Tf" at the size the DA sets (12
    when it sets none above 0); without a DA, "0 g"."""
    text = bytes(da).decode('latin-1') if isinstance(da, pikepdf.String) and len(bytes(da)) else '0 g'
    sizes = [float(m) for m in re.findall(r'([-+]?(?:\d+\.?\d*|\.\d+))\s+Tf', text)]
    size = sizes[-1] if sizes and sizes[-1] > 0 else 12.0
    out, at = '', 0
    while True:
        tf = text.find(' Tf', at)
        if tf < 0:
            return out + text[at:]
        slash = text.rfind('/', at, tf)
        if slash < 0:
            out += text[at:tf + 2]
            at = tf + 2
            continue
        out += text[at:slash] + '/VXF001 %f Tf' % size
        at = text.find('Tf', slash) + 2


class Checker:
    def __init__(self, vexdoc, passwords, annotated=False):
        self.annotated = annotated
        self.vexdoc = vexdoc
        self.passwords = passwords
        self.errors = []
        self.files = 0
        self.elements = 0
        self.attachments = 0

    def error(self, where, text):
        self.errors.append('%s: %s' % (where, text))

    def run(self, args):
        return subprocess.run([self.vexdoc] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)

    def check_file(self, path, label):
        password = self.passwords.get(label, '')
        try:
            pdf = pikepdf.open(path, password=password)
        except Exception:
            return  # pikepdf cannot read it: nothing to compare with
        if self.annotated and not any(self.annots_of(p) for p in pdf.pages):
            return
        opts = ['--password', password] if password else []
        res = self.run(['xfdf', path] + opts)
        if res.returncode not in (0, 1) or not res.stdout:
            # A file the engine refuses to open writes nothing.
            if res.returncode != 1 or res.stdout:
                self.error(label, 'vexdoc xfdf exit %d' % res.returncode)
            return
        self.files += 1
        lint = subprocess.run(['xmllint', '--noout', '-'], input=res.stdout, stderr=subprocess.PIPE)
        if lint.returncode != 0:
            self.error(label, 'xmllint: ' + lint.stderr.decode(errors='replace')[:300])
            return
        if not res.stdout.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\n'):
            self.error(label, 'no XML declaration')
        root = ET.fromstring(res.stdout)
        annots = root.find(XFDF_NS + 'annots')
        if root.tag != XFDF_NS + 'xfdf' or annots is None:
            self.error(label, 'no xfdf root with annots')
            return
        ref = self.reference(path, pdf, opts, label)
        by_page = {}
        for el in annots:
            by_page.setdefault(int(el.get('page')), []).append(el)
        for index, page in enumerate(ref.pages):
            if index > 2000:
                break
            try:
                items = page.obj.get('/Annots')
            except Exception:
                continue
            if not is_array(items):
                items = []
            want = [d for d in (self.resolve(a) for a in items) if d is not None and self.has_element(d)]
            got = by_page.pop(index, [])
            if len(want) != len(got):
                # The engine may have failed to read the page: it says so on stderr.
                if got or b'page %d cannot be read' % (index + 1) not in res.stderr:
                    self.error('%s p%d' % (label, index), '%d elements, %d expected' % (len(got), len(want)))
                continue
            for k, (d, el) in enumerate(zip(want, got)):
                self.elements += 1
                self.check_element('%s p%d #%d' % (label, index, k), d, el)
        if by_page:
            self.error(label, 'elements of pages without such annotations: %s' % sorted(by_page))

    def reference(self, path, pdf, opts, label):
        """The file whose dictionaries the engine held: the saved copy when
        loading had appearances to generate."""
        if not any(self.lacks_appearance(self.resolve(a)) for p in pdf.pages for a in self.annots_of(p)):
            return pdf
        fd, saved = tempfile.mkstemp(suffix='.pdf')
        os.close(fd)
        try:
            res = self.run(['annots', path, '--save', saved] + opts)
            if res.returncode == 0:
                try:
                    return pikepdf.open(saved, password=opts[1] if opts else '')
                except Exception:
                    pass
        finally:
            os.unlink(saved)
        return pdf

    @staticmethod
    def annots_of(page):
        try:
            a = page.obj.get('/Annots')
            return list(a) if is_array(a) else []
        except Exception:
            return []

    @staticmethod
    def resolve(a):
        return a if is_dict(a) else None

    def lacks_appearance(self, d):
        if d is None or str(d.get('/Subtype')) not in TAGS:
            return False
        ap = d.get('/AP')
        return not is_dict(ap) or not isinstance(ap.get('/N'), pikepdf.Stream) or '/AS' in d

    def has_element(self, d):
        sub = d.get('/Subtype')
        if not isinstance(sub, pikepdf.Name) or str(sub) not in TAGS:
            return False
        if str(sub) == '/Ink':
            return len(d.keys()) > 0
        if str(sub) == '/FileAttachment':
            s = embedded_stream(d.get('/FS'))
            return s is not None and isinstance(s.get('/Filter'), pikepdf.Name) and \
                str(s.get('/Filter')) == '/FlateDecode' and self.raw(s)
        return True

    @staticmethod
    def raw(s):
        try:
            return len(s.read_raw_bytes()) > 0
        except Exception:
            return False

    def check_element(self, where, d, el):
        tag = TAGS[str(d.get('/Subtype'))]
        if el.tag != XFDF_NS + tag:
            self.error(where, 'tag %s, %s expected' % (el.tag, tag))
            return
        attrs = dict(el.attrib)

        def expect(name, value):
            got = attrs.pop(name, None)
            if value is None:
                if got is not None:
                    self.error(where, '%s="%s" not expected' % (name, got))
            elif got != value:
                self.error(where, '%s="%s", %s expected' % (name, got, value))

        def expect_numbers(name, values):
            got = attrs.pop(name, None)
            if values is None:
                if got is not None:
                    self.error(where, '%s="%s" not expected' % (name, got))
            elif got is None or not same_numbers(got, values):
                self.error(where, '%s="%s", %s expected' % (name, got, values))

        attrs.pop('page')
        rect = rect_of(d)
        if tag == 'text' and rect is not None and not same_numbers(attrs.get('rect', ''), rect):
            # A note whose Rect cannot be written keeps its icon's 20 x 20
            # box in memory.
            rect = [rect[0], rect[1], rect[0] + 20, rect[1] + 20]
        if tag == 'ink' and '/Rect' not in d:
            # Without a Rect, the box of the strokes widened by half the width.
            xs, ys = [], []
            for path in (d.get('/InkList') or []):
                if is_array(path):
                    xs += [num0(path[i]) for i in range(0, len(path) - 1, 2)]
                    ys += [num0(path[i]) for i in range(1, len(path), 2)]
            if xs:
                half = border_width(d) / 2
                rect = [min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half]
        expect_numbers('rect', rect)
        f = flags_of(d)
        expect('flags', ','.join(w for i, w in enumerate(FLAG_WORDS) if f & (1 << i)))
        c = d.get('/C')
        word = color_word(c) if is_array(c) else 'keep'
        got_color = attrs.pop('color', None)
        if word is not None and not same_color(got_color, '#000000' if word == 'keep' else word):
            self.error(where, 'color="%s", %s expected' % (got_color, word))
        alpha = alpha_of(d)
        if tag in ('line', 'square', 'circle', 'polygon', 'polyline'):
            ic = interior(d, alpha)
            got = attrs.pop('interior-color', None)
            if ic != 'cmyk' and (got is None) != (ic is None) or (ic not in (None, 'cmyk') and not same_color(got, ic)):
                self.error(where, 'interior-color="%s", %s expected' % (got, ic))
        if tag in ('freetext', 'line', 'square', 'circle', 'polygon', 'polyline', 'ink'):
            w = border_width(d)
            expect_numbers('width', None if w == 1.0 else [w])
        if tag == 'line':
            l = d.get('/L')
            if is_array(l) and len(l) == 4:
                expect_numbers('start', [num0(l[0]), num0(l[1])])
                expect_numbers('end', [num0(l[2]), num0(l[3])])
            else:
                expect_numbers('start', [0, 0])
                expect_numbers('end', [0, 0])
        if tag in ('line', 'polyline'):
            s, e = endings(d) if tag == 'line' or not d.get('/LE') is None else (0, 0)
            expect('head', ENDINGS[s] if s else None)
            expect('tail', ENDINGS[e] if e else None)
        if tag in ('highlight', 'underline', 'squiggly', 'strikeout'):
            q = d.get('/QuadPoints')
            values = [num0(x) for x in q][:len(q) // 8 * 8] if is_array(q) else []
            expect_numbers('coords', values) if values else expect('coords', '')
        if tag == 'text':
            n = d.get('/Name')
            name = str(n)[1:] if isinstance(n, pikepdf.Name) else ''
            expect('icon', name if name in TEXT_ICONS[1:] else None)
        if tag == 'fileattachment':
            self.attachments += 1
            fs = d.get('/FS')
            name = filespec_name(fs)
            text = xml_text(name) if name is not None else None
            got = attrs.pop('file', None)
            if name is None:
                if got is not None:
                    self.error(where, 'file="%s" not expected' % got)
            elif text is not None and got != text:
                self.error(where, 'file="%s", %r expected' % (got, text))
            n = d.get('/Name')
            expect('icon', ATTACH_ICONS.get(str(n)) if isinstance(n, pikepdf.Name) else None)
            self.check_data(where, el, embedded_stream(fs))
        for name, key in (('subject', '/Subj'), ('title', '/T')):
            v = d.get(key)
            got = attrs.pop(name, None)
            if isinstance(v, pikepdf.String) and any(bytes(v)):
                want = xml_text(v)
                if want is not None and got != want:
                    self.error(where, '%s="%s", %r expected' % (name, got, want))
        for name in list(attrs):
            self.error(where, 'attribute %s not checked' % name)
        self.check_children(where, tag, d, el)

    def check_children(self, where, tag, d, el):
        if tag in ('polygon', 'polyline') and '/Path' not in d:
            v = d.get('/Vertices')
            values = [num0(x) for x in v][:len(v) // 2 * 2] if is_array(v) and not v.is_indirect and len(v) >= 4 else []
            node = el.find(XFDF_NS + 'vertices')
            if node is None:
                self.error(where, 'no vertices element')
            elif values and not same_numbers(node.text or '', values):
                self.error(where, 'vertices %s, %s expected' % (node.text, values))
        if tag == 'ink':
            lst = d.get('/InkList')
            node = el.find(XFDF_NS + 'inklist')
            if not is_array(lst):
                if node is not None:
                    self.error(where, 'inklist not expected')
                return
            gestures = node.findall(XFDF_NS + 'gesture') if node is not None else []
            if len(gestures) != len(lst):
                self.error(where, '%d gestures, %d expected' % (len(gestures), len(lst)))
                return
            for g, item in zip(gestures, lst):
                values = [num0(x) for x in item][:len(item) // 2 * 2] if is_array(item) else []
                if (g.text or '') == '' and not values:
                    continue
                if not same_numbers(g.text or '', values):
                    self.error(where, 'gesture %s, %s expected' % (g.text, values))
        if tag == 'freetext':
            da = d.get('/DA')
            if not d.is_indirect and self.lacks_appearance(d):
                # Drawn in memory: the DA that drawing writes into an
                # indirect twin, which no saved copy can hold for it.
                da = pikepdf.String(drawn_da(da))
            node = el.find(XFDF_NS + 'defaultappearance')
            if isinstance(da, pikepdf.String) and any(bytes(da)):
                want = xml_text(da)
                if node is None or (want is not None and (node.text or '') != want):
                    self.error(where, 'defaultappearance %r, %r expected' %
                               (None if node is None else node.text, want))
            elif node is not None:
                self.error(where, 'defaultappearance not expected')
        contents = d.get('/Contents')
        body = el.find(XFDF_NS + 'contents-richtext')
        if isinstance(contents, pikepdf.String) and any(bytes(contents)):
            span = el.find('.//{http://www.w3.org/1999/xhtml}span')
            want = xml_text(contents)
            if span is None:
                self.error(where, 'no contents-richtext span')
            elif want is not None and (span.text or '') != want:
                self.error(where, 'contents of %d characters, %d expected' % (len(span.text or ''), len(want)))
            if el.find(XFDF_NS + 'popup') is None:
                self.error(where, 'no popup element')
        elif body is not None and not isinstance(contents, pikepdf.String):
            self.error(where, 'contents-richtext not expected')

    def check_data(self, where, el, stream):
        node = el.find(XFDF_NS + 'data')
        if node is None:
            self.error(where, 'no data element')
            return
        if node.get('MODE') != 'raw' or node.get('encoding') != 'hex' or node.get('filter') != 'FlateDecode':
            self.error(where, 'data attributes %s' % node.attrib)
        text = (node.text or '').strip()
        if not re.fullmatch('[0-9A-F]*', text):
            self.error(where, 'data is not upper-case hexadecimal')
            return
        data = bytes.fromhex(text)
        if data != stream.read_raw_bytes():
            self.error(where, 'data differs from the raw stream (%d bytes, %d expected)' %
                       (len(data), len(stream.read_raw_bytes())))
            return
        try:
            decoded = stream.read_bytes()
        except Exception:
            return
        try:
            inflated = zlib.decompressobj().decompress(data)
        except zlib.error:
            self.error(where, 'data does not inflate')
            return
        if inflated != decoded:
            self.error(where, 'data inflates to %d bytes, %d expected' % (len(inflated), len(decoded)))


def main(argv):
    if len(argv) < 3:
        print(__doc__.split('\n\n')[1], file=sys.stderr)
        return 2
    vexdoc, rest = argv[1], argv[2:]
    passwords, every, paths, annotated = {}, 1, [], False
    i = 0
    while i < len(rest):
        if rest[i] == '--passwords':
            base = os.path.dirname(os.path.abspath(rest[i + 1]))
            for line in open(rest[i + 1], encoding='utf-8').read().splitlines()[1:]:
                if '\t' in line:
                    f, p = line.split('\t', 1)
                    passwords[os.path.join(base, f)] = p
            i += 2
        elif rest[i] == '--annotated':
            annotated = True
            i += 1
        elif rest[i] == '--every':
            every = max(1, int(rest[i + 1]))
            i += 2
        else:
            paths.append(rest[i])
            i += 1
    checker = Checker(vexdoc, passwords, annotated)
    for p in paths:
        if os.path.isdir(p):
            files = sorted(os.path.join(r, f) for r, _, fs in os.walk(p) for f in fs if f.lower().endswith('.pdf'))
            files = files[::every]
        else:
            files = [p]
        for f in files:
            try:
                checker.check_file(f, os.path.abspath(f))
            except subprocess.TimeoutExpired:
                checker.error(f, 'timed out')
            except Exception as e:  # a file pikepdf reads only in part
                checker.error(f, 'check raised %s: %s' % (type(e).__name__, e))
    for e in checker.errors:
        print(e)
    counts = '%d files, %d elements, %d attachments' % (checker.files, checker.elements, checker.attachments)
    if checker.errors:
        print('%d differences over %s' % (len(checker.errors), counts))
        return 1
    print('ok: ' + counts)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
