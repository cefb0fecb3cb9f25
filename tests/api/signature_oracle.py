#!/usr/bin/env python3
"""The signing tests' independent check of a signed file: for every
signature dictionary written in the clear (ByteRange and a hexadecimal
Contents in one object), the covered bytes are cut out of the file and
handed with Contents, as stored, to `openssl cms -verify -binary -inform DER
-noverify`. Prints one line per signature: "[a b c d] ok" or "[a b c d]
fail" (the ByteRange values as written). Usage: signature_oracle.py FILE."""
import os
import re
import subprocess
import sys
import tempfile


def signatures(data):
    for m in re.finditer(rb"/ByteRange\s*\[([^\]]*)\]", data):
        start = data.rfind(b" obj", 0, m.start())
        end = data.find(b"endobj", m.end())
        if start < 0 or end < 0:
            continue
        body = data[start:end]
        c = re.search(rb"/Contents\s*<([0-9A-Fa-f\s]*)>", body)
        if c is None:
            continue
        values = [int(v) for v in m.group(1).split()]
        yield values, bytes.fromhex(re.sub(rb"\s", b"", c.group(1)).decode())


def der_prefix(blob):
    """The DER element at the start of blob (the zero bytes behind it, left
    of the reserve, dropped); blob itself when its header cannot be read."""
    if len(blob) < 2 or blob[0] != 0x30:
        return blob
    n = blob[1]
    if n < 0x80:
        return blob[:2 + n]
    k = n & 0x7F
    if k == 0 or len(blob) < 2 + k:
        return blob
    return blob[:2 + k + int.from_bytes(blob[2:2 + k], "big")]


def main():
    path = sys.argv[1]
    data = open(path, "rb").read()
    for values, der in signatures(data):
        covered = b"".join(data[values[i]:values[i] + values[i + 1]] for i in range(0, len(values) - 1, 2))
        with tempfile.TemporaryDirectory() as tmp:
            content, sig = os.path.join(tmp, "content"), os.path.join(tmp, "sig.der")
            open(content, "wb").write(covered)
            open(sig, "wb").write(der_prefix(der))
            r = subprocess.run(["openssl", "cms", "-verify", "-binary", "-inform", "DER", "-noverify",
                                "-in", sig, "-content", content, "-out", os.devnull],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print("[%s] %s" % (" ".join(str(v) for v in values), "ok" if r.returncode == 0 else "fail"))


if __name__ == "__main__":
    main()
