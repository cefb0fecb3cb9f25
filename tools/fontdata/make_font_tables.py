#!/usr/bin/python3
"""Writes the font subsystem's built-in tables as C++ include files:

  glyph_list.inc      glyph names and their (first) Unicode values: the whole
                      Adobe Glyph List (texlive-base's glyphlist.txt) and the
                      printable ASCII characters as names of themselves
  glyph_sequences.inc the AGL names that stand for several characters
  encoding_tables.inc the six simple-font encodings (reportlab's tables, the
                      Mac OS Roman additions, the WinAnsi notes, the
                      Type 1 / CFF expert encoding)
  std_widths.inc      advance widths of the 14 standard fonts

Widths: reportlab's core-14 metrics for the glyphs it lists; the Central
European additions of the Latin fonts from the metric-compatible URW AFMs of
fonts-urw-base35 (checked to agree with reportlab wherever both list a
glyph). Run with the Debian python3 (reportlab):

  /usr/bin/python3 tools/fontdata/make_font_tables.py src/fonts/tables
"""
import importlib
import os
import re
import sys

URW = '/usr/share/fonts/type1/urw-base35'

# The Adobe Glyph List as Debian's texlive-base installs it: "name;XXXX" or
# "name;XXXX YYYY ..." for names that stand for several characters.
AGL = '/usr/share/texlive/texmf-dist/fonts/map/glyphlist/glyphlist.txt'

# Record order of the standard fonts: (name, reportlab module, URW AFM).
STD_FONTS = [
    ('Courier', 'courier', 'NimbusMonoPS-Regular'),
    ('Courier-Bold', 'courierbold', 'NimbusMonoPS-Bold'),
    ('Courier-BoldOblique', 'courierboldoblique', 'NimbusMonoPS-BoldItalic'),
    ('Courier-Oblique', 'courieroblique', 'NimbusMonoPS-Italic'),
    ('Helvetica', 'helvetica', 'NimbusSans-Regular'),
    ('Helvetica-Bold', 'helveticabold', 'NimbusSans-Bold'),
    ('Helvetica-BoldOblique', 'helveticaboldoblique', 'NimbusSans-BoldItalic'),
    ('Helvetica-Oblique', 'helveticaoblique', 'NimbusSans-Italic'),
    ('Symbol', 'symbol', 'StandardSymbolsPS'),
    ('Times-Roman', 'timesroman', 'NimbusRoman-Regular'),
    ('Times-Bold', 'timesbold', 'NimbusRoman-Bold'),
    ('Times-BoldItalic', 'timesbolditalic', 'NimbusRoman-BoldItalic'),
    ('Times-Italic', 'timesitalic', 'NimbusRoman-Italic'),
    ('ZapfDingbats', 'zapfdingbats', 'D050000L'),
]

# The Central European glyphs of the core Latin fonts beyond reportlab's set.
LATIN_EXTRA = '''
Abreve Amacron Aogonek Cacute Ccaron Dcaron Dcroat Delta Ecaron Edotaccent Emacron Eogonek
Gbreve Gcommaaccent Idotaccent Imacron Iogonek Kcommaaccent Lacute Lcaron Lcommaaccent Nacute
Ncaron Ncommaaccent Ohungarumlaut Omacron Racute Rcaron Rcommaaccent Sacute Scedilla Scommaaccent
Tcaron Tcommaaccent Uhungarumlaut Umacron Uogonek Uring Zacute Zdotaccent
abreve amacron aogonek cacute ccaron dcaron dcroat ecaron edotaccent emacron eogonek gbreve
gcommaaccent imacron iogonek kcommaaccent lacute lcaron lcommaaccent nacute ncaron ncommaaccent
ohungarumlaut omacron racute rcaron rcommaaccent sacute scedilla scommaaccent tcaron tcommaaccent
uhungarumlaut umacron uogonek uring zacute zdotaccent
commaaccent greaterequal lessequal lozenge notequal partialdiff radical summation
'''.split()

# The expert encoding of Type 1 and CFF fonts, as (first code, names...) runs.
EXPERT_RUNS = [
    (32, 'space exclamsmall Hungarumlautsmall'),
    (36, 'dollaroldstyle dollarsuperior ampersandsmall Acutesmall parenleftsuperior parenrightsuperior '
         'twodotenleader onedotenleader comma hyphen period fraction zerooldstyle oneoldstyle twooldstyle '
         'threeoldstyle fouroldstyle fiveoldstyle sixoldstyle sevenoldstyle eightoldstyle nineoldstyle colon '
         'semicolon commasuperior threequartersemdash periodsuperior questionsmall'),
    (65, 'asuperior bsuperior centsuperior dsuperior esuperior'),
    (73, 'isuperior'),
    (76, 'lsuperior msuperior nsuperior osuperior'),
    (82, 'rsuperior ssuperior tsuperior'),
    (86, 'ff fi fl ffi ffl parenleftinferior'),
    (93, 'parenrightinferior Circumflexsmall hyphensuperior Gravesmall Asmall Bsmall Csmall Dsmall Esmall '
         'Fsmall Gsmall Hsmall Ismall Jsmall Ksmall Lsmall Msmall Nsmall Osmall Psmall Qsmall Rsmall Ssmall '
         'Tsmall Usmall Vsmall Wsmall Xsmall Ysmall Zsmall colonmonetary onefitted rupiah Tildesmall'),
    (161, 'exclamdownsmall centoldstyle Lslashsmall'),
    (166, 'Scaronsmall Zcaronsmall Dieresissmall Brevesmall Caronsmall'),
    (172, 'Dotaccentsmall'),
    (175, 'Macronsmall'),
    (178, 'figuredash hypheninferior'),
    (182, 'Ogoneksmall Ringsmall Cedillasmall'),
    (188, 'onequarter onehalf threequarters questiondownsmall oneeighth threeeighths fiveeighths '
          'seveneighths onethird twothirds'),
    (200, 'zerosuperior onesuperior twosuperior threesuperior foursuperior fivesuperior sixsuperior '
          'sevensuperior eightsuperior ninesuperior zeroinferior oneinferior twoinferior threeinferior '
          'fourinferior fiveinferior sixinferior seveninferior eightinferior nineinferior centinferior '
          'dollarinferior periodinferior commainferior Agravesmall Aacutesmall Acircumflexsmall Atildesmall '
          'Adieresissmall Aringsmall AEsmall Ccedillasmall Egravesmall Eacutesmall Ecircumflexsmall '
          'Edieresissmall Igravesmall Iacutesmall Icircumflexsmall Idieresissmall Ethsmall Ntildesmall '
          'Ogravesmall Oacutesmall Ocircumflexsmall Otildesmall Odieresissmall OEsmall Oslashsmall '
          'Ugravesmall Uacutesmall Ucircumflexsmall Udieresissmall Yacutesmall Thornsmall Ydieresissmall'),
]

MAC_ROMAN_ADDITIONS = {173: 'notequal', 176: 'infinity', 178: 'lessequal', 179: 'greaterequal',
                       182: 'partialdiff', 183: 'summation', 184: 'product', 185: 'pi', 186: 'integral',
                       189: 'Omega', 195: 'radical', 197: 'approxequal', 198: 'Delta', 215: 'lozenge',
                       240: 'apple'}


def fail(msg):
    sys.exit('make_font_tables: ' + msg)


def reportlab_encoding(name):
    m = importlib.import_module('reportlab.pdfbase._fontdata_enc_' + name)
    table = [v for k, v in vars(m).items() if not k.startswith('_')][0]
    return [n if n else None for n in table]


def urw_widths(afm):
    widths = {}
    with open(os.path.join(URW, afm + '.afm'), encoding='latin-1') as f:
        for line in f:
            m = re.match(r'C -?\d+ ; WX (\d+) ; N (\S+) ;', line)
            if m:
                widths[m.group(2)] = int(m.group(1))
    return widths


def read_agl():
    names = {}
    with open(AGL, encoding='ascii') as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            name, values = line.split(';')
            if name in names:
                fail('%s listed twice' % name)
            names[name] = [int(v, 16) for v in values.split()]
    if len(names) != 4281:
        fail('%d AGL names, not 4281' % len(names))
    return names


def glyph_list(agl):
    entries = {chr(c): c for c in range(0x21, 0x7F) if chr(c) != '['}
    for n, values in agl.items():
        if n in entries and entries[n] != values[0]:
            fail('%s is not itself' % n)
        entries[n] = values[0]
    return sorted(entries.items(), key=lambda e: e[0].encode())


def glyph_sequences(agl):
    seqs = sorted(((n, v) for n, v in agl.items() if len(v) > 1), key=lambda e: e[0].encode())
    if any(len(v) > 4 or max(v) > 0xFFFF for _, v in seqs):
        fail('a sequence does not fit four UTF-16 units')
    return seqs


def encodings():
    tables = {}
    tables['Standard'] = reportlab_encoding('standard')
    mac = reportlab_encoding('macroman')
    for code, n in MAC_ROMAN_ADDITIONS.items():
        if mac[code]:
            fail('Mac Roman code %d already defined' % code)
        mac[code] = n
    tables['MacRoman'] = mac
    win = reportlab_encoding('winansi')
    for code in (127, 129, 141, 143, 144, 157):
        win[code] = 'bullet'
    win[160] = 'space'
    win[173] = 'hyphen'
    tables['WinAnsi'] = win
    tables['MacExpert'] = reportlab_encoding('macexpert')
    expert = [None] * 256
    for first, names in EXPERT_RUNS:
        for i, n in enumerate(names.split()):
            expert[first + i] = n
    tables['Expert'] = expert
    sym = reportlab_encoding('symbol')
    if sym[160] == 'Euro':
        sym[160] = None
    tables['Symbol'] = sym
    counts = {k: sum(1 for n in t if n) for k, t in tables.items()}
    want = {'Standard': 149, 'MacRoman': 223, 'WinAnsi': 224, 'MacExpert': 165, 'Expert': 165, 'Symbol': 188}
    if counts != want:
        fail('encoding sizes %r' % counts)
    if set(n for n in expert if n) != set(n for n in tables['MacExpert'] if n):
        fail('the expert encodings do not share their glyphs')
    return tables


def std_widths():
    fonts = []
    for name, rl, afm in STD_FONTS:
        ref = importlib.import_module('reportlab.pdfbase._fontdata_widths_' + rl).widths
        urw = urw_widths(afm)
        widths = dict(ref)
        if name not in ('Symbol', 'ZapfDingbats'):
            for n in LATIN_EXTRA:
                if n == 'commaaccent':  # not drawn in the URW fonts: the accent's own core width
                    widths[n] = 600 if name.startswith('Courier') else 250
                    continue
                if n not in urw:
                    fail('%s lacks %s' % (afm, n))
                widths[n] = urw[n]
            # Shared glyphs must agree, or the URW additions are not the core metrics.
            diff = [n for n in ref if n in urw and urw[n] != ref[n]]
            if diff:
                print('%s: URW differs from reportlab for %s' % (afm, diff), file=sys.stderr)
            if name == 'Helvetica-Bold':
                widths['dbldaggerumlaut'] = 556
        fonts.append((name, sorted(widths.items(), key=lambda e: e[0].encode())))
    return fonts


def c_string(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def main():
    if len(sys.argv) != 2:
        fail('usage: make_font_tables.py OUTDIR')
    out = sys.argv[1]
    head = '// Made by tools/fontdata/make_font_tables.py; do not edit.\n'
    agl = read_agl()
    with open(os.path.join(out, 'glyph_list.inc'), 'w') as f:
        f.write(head)
        for n, v in glyph_list(agl):
            f.write('{0x%04X, %s},\n' % (v, c_string(n)))
    with open(os.path.join(out, 'glyph_sequences.inc'), 'w') as f:
        f.write(head)
        for n, v in glyph_sequences(agl):
            f.write('{%s, {%s}},\n' % (c_string(n), ', '.join('0x%04X' % u for u in v)))
    with open(os.path.join(out, 'encoding_tables.inc'), 'w') as f:
        f.write(head)
        for key, table in encodings().items():
            f.write('EncodingTable %sEncodingTable = {\n' % (key[0].lower() + key[1:]))
            for row in range(0, 256, 8):
                f.write('    ' + ' '.join((c_string(n) if n else 'nullptr') + ',' for n in table[row:row + 8]) + '\n')
            f.write('};\n')
    with open(os.path.join(out, 'std_widths.inc'), 'w') as f:
        f.write(head)
        for i, (name, widths) in enumerate(std_widths()):
            f.write('// %s: %d glyphs\n' % (name, len(widths)))
            f.write('StdWidthEntry kWidths%d[] = {\n' % i)
            for n, w in widths:
                f.write('    {%s, %d, nullptr},\n' % (c_string(n), w))
            f.write('};\n')


if __name__ == '__main__':
    main()
