#!/usr/bin/env bash
# Seeds for the jbig2 and jbig2_file fuzz targets. jbig2: embedded forms
# (file header removed, random-access files put in sequence) of small files
# of the JBIG2 fixtures,
# with a leading layout byte (0: data only, 1: two length bytes and globals
# first). Needs python3.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fixtures=$here/../fixtures/jbig2
mkdir -p "$here/corpus/jbig2"
python3 - "$fixtures" "$here/corpus/jbig2" <<'PY'
import struct, sys
src, out = sys.argv[1], sys.argv[2]
def embedded(d):
    if d[:8] != b'\x97JB2\r\n\x1a\n':
        return d
    flags = d[8]
    pos = 9 if flags & 2 else 13
    if flags & 1:
        return d[pos:]
    heads = []
    while pos < len(d):
        start = pos
        num, segflags = struct.unpack('>IB', d[pos:pos + 5]); pos += 5
        if d[pos] >> 5 == 7:
            count = struct.unpack('>I', d[pos:pos + 4])[0] & 0x1FFFFFFF; pos += 4 + (count + 8) // 8
        else:
            count = d[pos] >> 5; pos += 1
        pos += count * (1 if num <= 256 else 2 if num <= 65536 else 4)
        pos += 4 if segflags & 0x40 else 1
        length = struct.unpack('>I', d[pos:pos + 4])[0]; pos += 4
        heads.append((d[start:pos], length))
        if segflags & 0x3F == 51:
            break
    body = b''
    for h, n in heads:
        body += h + d[pos:pos + n]; pos += n
    return body
for name in ['sampledata', '042_11', '042_24', 'amb_1']:
    open(f'{out}/{name}', 'wb').write(b'\0' + embedded(open(f'{src}/{name}.jb2', 'rb').read()))
g = open(f'{src}/21.glob', 'rb').read()
open(f'{out}/21', 'wb').write(b'\1' + struct.pack('>H', len(g)) + g + open(f'{src}/21.jb2', 'rb').read())
PY

# Seeds for the jbig2_file target: whole small fixture files behind a path
# byte (0: decode as they are, 1: globals split off first).
mkdir -p "$here/corpus/jbig2_file"
for f in sampledata 21 amb_1; do
  { printf '\000'; cat "$fixtures/$f.jb2"; } > "$here/corpus/jbig2_file/$f"
done
{ printf '\001'; cat "$fixtures/sampledata.jb2"; } > "$here/corpus/jbig2_file/sampledata_split"
