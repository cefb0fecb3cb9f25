#!/usr/bin/env bash
# Seeds of the annot_import fuzz target: export data of every kind the
# import re-anchors (upright and not), with the entries exports carry
# (colours, borders, texts, quadrilaterals, ink lists, a widget's field
# entries), and the data the import must refuse or cut short (no "<<",
# fewer than two bytes, no Subtype, a string Subtype, an unclosed
# dictionary, deep nesting, references).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/corpus/annot_import
rm -rf "$out"
mkdir -p "$out"
seed() { printf '%s' "$2" > "$out/$1"; }
seed square '<</Type/Annot/Subtype/Square/Rect[10 10 50 50]/C[1 0 0]/IC[0 1 0]/BS<</W 3/S/D/D[3 2]>>/NM(sq)/F 4>>'
seed stamp '<</Type/Annot/Subtype/Stamp/Rect[0 0 100 40]/Name/Approved/CA 0.5>>'
seed text '<</Subtype/Text/Rect[0 0 20 20]/Name/Comment/Contents(<note>)/T(me)/Open true>>'
seed freetext '<</Subtype/FreeText/Rect[0 0 90 30]/DA(/Helv 12 Tf 1 0 0 rg)/Contents(Hello)/RC(<body>x</body>)/CL[0 0 10 10 20 10]/LE/OpenArrow>>'
seed line '<</Subtype/Line/Rect[0 0 90 30]/L[0 0 90 30]/LE[/Circle/ClosedArrow]/LL 5/LLE 2/Cap true/Contents(cap)>>'
seed polygon '<</Subtype/Polygon/Rect[0 0 90 90]/Vertices[0 0 90 0 45 90]/IC[0 0 1]>>'
seed ink '<</Subtype/Ink/Rect[0 0 90 90]/InkList[[0 0 10 10 20 0][5 5 50 50]]/BS<</W 2>>>>'
seed markup '<</Subtype/Highlight/Rect[0 0 90 10]/QuadPoints[0 10 90 10 0 0 90 0]/C[1 1 0]>>'
seed attach '<</Subtype/FileAttachment/Rect[0 0 20 20]/Name/Tag/FS<</Type/Filespec/F(a.txt)>>>>'
seed widget '<</Subtype/Widget/Rect[0 0 90 20]/FT/Tx/T(f)/V(v)/DA(/Helv 0 Tf 0 g)/MK<</BG[1 1 1]/BC[0 0 0]>>>>'
seed popup '<</Subtype/Popup/Rect[0 0 90 90]/Open true/Parent 5 0 R>>'
seed link '<</Subtype/Link/Rect[0 0 90 20]/A<</S/URI/URI(http://x/)>>/Border[0 0 1[3]]>>'
seed refs '<</Subtype/Square/Rect[0 0 9 9]/C 7 0 R/P 3 0 R/Popup 999999 0 R/AP<</N 5 0 R>>>>'
seed no_subtype '<</Type/Annot/Rect[0 0 10 10]>>'
seed string_subtype '<</Subtype(Square)/Rect[0 0 10 10]>>'
seed unclosed '<</Subtype/Square/Rect[0 0 10 10]/C[1 0'
seed unclosed_string '<</Subtype/Text/Contents(abc'
seed one_byte '<'
seed open_only '<<'
seed not_dict '[/Subtype/Square]'
seed leading_space ' <</Subtype/Square/Rect[0 0 10 10]>>'
seed bad_rect '<</Subtype/Square/Rect[1e400 -1e400 (x) /N]>>'
/usr/bin/python3 - "$out" <<'PY'
import sys
out = sys.argv[1]
open(out + '/deep', 'wb').write(b'<</Subtype/Square/Rect[0 0 9 9]/X ' + b'[' * 600 + b']' * 600 + b'>>')
open(out + '/deep_dicts', 'wb').write(b'<</Subtype/Square' + b'/A<<' * 400 + b'>>' * 400 + b'>>')
open(out + '/long_string', 'wb').write(b'<</Subtype/Text/Rect[0 0 9 9]/Contents(' + b'x' * 5000 + b')>>')
open(out + '/many_keys', 'wb').write(b'<</Subtype/Square/Rect[0 0 9 9]' + b''.join(b'/K%d %d' % (i, i) for i in range(3000)) + b'>>')
open(out + '/binary', 'wb').write(b'<<' + bytes(range(256)) * 4)
PY
