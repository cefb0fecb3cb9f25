#!/usr/bin/env bash
# Seeds for the type0_decode fuzz target: CMap texts of one- to four-byte
# code spaces with the strings after a "%%STRINGS" line (first byte even),
# and code-space ranges given as bytes (first byte odd), with the flags of
# vertical writing, "EU-" fonts and JasmineUPC set in some.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/corpus/type0_decode
rm -rf "$out"
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
n = 0

def put(first, body):
    global n
    n += 1
    open("%s/seed%02d" % (out, n), "wb").write(bytes([first]) + body)

def cmap(body):
    return (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Seed-H def "
            b"/CMapType 1 def " + body + b" endcmap end end")

strings = b"\n%%STRINGS\n" + b"\x41\x81\x40\xa0\x41\xff\x81\xff\x00\x00\x00\x41\x42\xff\xd4\xc1\xd2\xa1\xff\x00\x96"
put(0, cmap(b"2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange "
            b"1 begincidrange <8140> <817E> 633 endcidrange 1 begincidchar <41> 300 endcidchar "
            b"1 beginbfchar <41> <0041> endbfchar 1 beginbfrange <8140> <8141> <3000> endbfrange") + strings)
put(2, cmap(b"1 begincodespacerange <0000> <FFFF> endcodespacerange "
            b"1 begincidrange <0000> <FFFF> 0 endcidrange") + strings)
put(4, cmap(b"3 begincodespacerange <00> <7F> <8000> <8FFF> <900000> <9FFFFF> endcodespacerange "
            b"1 beginbfchar <D4C1> <0041> endbfchar") + strings)
put(8, cmap(b"1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange "
            b"1 beginbfrange <00000000> <000000FF> [<F700> <F701>] endbfrange") + strings)
put(6, cmap(b"/Seed-Parent usecmap 1 begincodespacerange <A1A1> <FEFE> endcodespacerange"))
put(0, cmap(b"2 begincodespacerange <00> endcodespacerange"))
put(1, bytes([2, 1, 0x00, 0x80, 2, 0x81, 0x40, 0x9F, 0xFC]) + b"\x41\x81\x40\xa0\x41\x42")
put(3, bytes([4, 1, 0x00, 0x00, 2, 0x00, 0x00, 0xFF, 0xFF, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF])
    + b"\x00\x01\x02\x03\x04\x05\x06")
put(5, bytes([0]) + b"\x12\x34\x56")
PY
