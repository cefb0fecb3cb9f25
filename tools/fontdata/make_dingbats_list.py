#!/usr/bin/python3
"""Writes dingbats_list.inc: the ZapfDingbats glyph names ("a1" to "a191" and the rest) with their
Unicode values, and the font's built-in encoding (code to Unicode), from the Adobe Dingbats encoding
file of Debian's xfonts-encodings (its PostScript names and its Unicode values, code by code).

  /usr/bin/python3 tools/fontdata/make_dingbats_list.py src/fonts/tables
"""
import gzip
import os
import sys

SOURCE = '/usr/share/fonts/X11/encodings/adobe-dingbats.enc.gz'


def mapping(lines, kind):
    out, inside = {}, False
    for line in lines:
        line = line.split('#')[0].strip()
        if line == 'STARTMAPPING ' + kind:
            inside = True
        elif line == 'ENDMAPPING':
            inside = False
        elif inside and line and not line.startswith('UNDEFINE'):
            code, value = line.split()[:2]
            out[int(code, 0)] = value
    return out


def main(out_dir):
    with gzip.open(SOURCE, 'rt') as f:
        lines = f.read().splitlines()
    names, unicodes = mapping(lines, 'postscript'), mapping(lines, 'unicode')
    by_name = {}
    for code, name in names.items():
        if name == 'space' or code not in unicodes:
            continue
        by_name[name] = int(unicodes[code], 0)
    rows = sorted(by_name.items(), key=lambda kv: kv[0].encode())
    with open(os.path.join(out_dir, 'dingbats_list.inc'), 'w') as f:
        f.write('// Made by tools/fontdata/make_dingbats_list.py from xfonts-encodings\' adobe-dingbats.enc.\n')
        f.write('#define DINGBATS_BY_NAME \\\n')
        f.write(' \\\n'.join('  {0x%04X, "%s"},' % (u, n) for n, u in rows) + '\n')
        f.write('#define DINGBATS_BY_CODE \\\n')
        codes = [int(unicodes[c], 0) if c in unicodes and c in names else 0 for c in range(256)]
        f.write(' \\\n'.join('  ' + ' '.join('0x%04X,' % v for v in codes[i:i + 8]) for i in range(0, 256, 8)) + '\n')
    print('%d names' % len(rows))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')
