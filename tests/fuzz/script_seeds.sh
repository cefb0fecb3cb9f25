#!/usr/bin/env bash
# Seeds of the script fuzz target: the document scripts of the shared corpus
# (every /JS string or stream, one seed each, when the corpus is there; the
# seeds already written stay otherwise), the scripts of the script tests
# (their raw JS strings), and scripts that would run without end or for
# minutes if nothing stopped them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$here/corpus/script
corpus=$here/../../../shared/corpus
mkdir -p "$out"
rm -f "$out"/test-* "$out"/endless-*
if [ -d "$corpus" ]; then
  rm -f "$out"/corpus-*
fi
/usr/bin/python3 - "$out" "$here/../script" "$corpus" <<'PY'
import hashlib
import os
import re
import sys

out, tests, corpus = sys.argv[1:4]


def write(name, data):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)


# The script tests' raw strings R"JS(...)JS".
n = 0
for name in sorted(os.listdir(tests)):
    if not name.endswith('.cpp'):
        continue
    text = open(os.path.join(tests, name), encoding='utf-8').read()
    for m in re.finditer(r'R"JS\((.*?)\)JS"', text, re.S):
        body = m.group(1).strip()
        if len(body) > 40:
            n += 1
            write('test-%s-%02d' % (name[:-4], n), body.encode('utf-8'))

endless = {
    'loop': 'while (true) {}',
    'loop-caught': 'for (;;) { try { while (true) {} } catch (e) {} }',
    'allocations': 'for (;;) { var a = []; for (var i = 0; i < 1000; i++) a.push({i: i}); }',
    'backtracking': "for (;;) { try { /(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!'); } catch (e) {} }",
    'json-nesting': "JSON.parse(Array(100001).join('['))",
    'recursion-caught': 'function f() { try { f(); } catch (e) { f(); } } f();',
    'native-recursion': 'function f() { [1].forEach(f); } f();',
    'finalizer': 'var kept = {}; Duktape.fin(kept, function () { for (;;) {} });',
    'compile-nesting': "eval(Array(3000).join('(') + '1' + Array(3000).join(')'));",
}
for name, script in endless.items():
    write('endless-' + name, script.encode('utf-8'))

# The corpus's document scripts, deduplicated.
if os.path.isdir(corpus):
    import pikepdf
    seen = set()
    for dirpath, _, files in sorted(os.walk(corpus)):
        for f in sorted(files):
            if not f.endswith('.pdf'):
                continue
            try:
                pdf = pikepdf.open(os.path.join(dirpath, f))
            except Exception:
                continue
            for obj in pdf.objects:
                try:
                    if not isinstance(obj, (pikepdf.Dictionary, pikepdf.Stream)) or '/JS' not in obj:
                        continue
                    js = obj.JS
                    data = js.read_bytes() if isinstance(js, pikepdf.Stream) else bytes(js)
                except Exception:
                    continue
                digest = hashlib.sha1(data).hexdigest()[:10]
                if data and digest not in seen and len(data) <= 16384:
                    seen.add(digest)
                    write('corpus-%s-%s' % (f[:-4], digest), data)
PY
echo "seeds written: $(ls "$out" | wc -l)"
