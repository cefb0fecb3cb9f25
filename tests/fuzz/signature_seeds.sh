#!/usr/bin/env bash
# Seeds of the signature fuzz target (byte 0 even: a PDF file follows; odd:
# the PKCS#7 bytes of the target's own signed file follow). Made with a
# throwaway RSA and P-256 key each run: files whose signature matches the
# bytes it covers (whole file, and an earlier revision under an update),
# ByteRange and Contents damaged every way, a field whose V is no
# dictionary; PKCS#7 data detached and attached, with and without signed
# attributes and certificates, cut short, naming an unknown digest, and not
# PKCS#7 at all; the signed files of the corpus (copied when ../shared/corpus
# is there).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
corpus=$here/../../../shared/corpus
out=$here/corpus/signature
rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/rsa.key" -out "$tmp/rsa.pem" -subj "/CN=Fuzz RSA/O=Seeds" \
  -days 3650 2>/dev/null
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$tmp/ec.key" -out "$tmp/ec.pem" \
  -subj "/CN=Fuzz P-256" -days 3650 2>/dev/null
if [ -d "$corpus" ]; then
  { printf '\000'; cat "$corpus/qpdf/digitally-signed.pdf"; } > "$out/corpus-digitally-signed"
fi
/usr/bin/python3 - "$out" "$here" "$tmp" <<'PY'
import subprocess
import sys
sys.path.insert(0, sys.argv[2])
from seed_pdf import pdf

out, tmp = sys.argv[1], sys.argv[3]


def sign(data, key="rsa", extra=()):
    """A detached PKCS#7 signature (DER) of data."""
    open(tmp + "/data", "wb").write(data)
    return subprocess.run(["openssl", "smime", "-sign", "-binary", "-outform", "DER", "-in", tmp + "/data",
                           "-signer", tmp + "/%s.pem" % key, "-inkey", tmp + "/%s.key" % key] + list(extra),
                          check=True, capture_output=True).stdout


def seed(name, mode, data):
    open(out + "/" + name, "wb").write(bytes([mode]) + data)


# The PKCS#7 bytes placed by the target (odd byte 0; bits 1-2 the
# SubFilter, bit 3 a ByteRange one byte short).
body = b"signed bytes"
seed("p7-rsa", 1, sign(body))
seed("p7-rsa-sha1-filter", 3, sign(body, extra=["-md", "sha1"]))
seed("p7-ec-cades", 5, sign(body, "ec", ["-md", "sha384"]))
seed("p7-noattr-short-range", 9, sign(body, extra=["-noattr"]))
seed("p7-nocerts", 1, sign(body, extra=["-nocerts"]))
seed("p7-attached", 7, sign(body, extra=["-nodetach"]))
seed("p7-cut", 1, sign(body)[:200])
# A digest algorithm nobody knows: the check left a copy of the signed bytes
# behind (found by fuzzing this target).
sha256 = bytes.fromhex("0609608648016503040201")
seed("regress-p7-unknown-digest", 1, sign(body).replace(sha256, sha256[:-1] + b"\x7f"))
seed("p7-empty", 1, b"")
seed("p7-zeros", 1, bytes(64))
seed("p7-der-junk", 1, b"\x30\x82\xff\xff\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02\xa0\x80" + bytes(range(40)))


def signed_file(v_extra=b"", reserve=4096, key="rsa", byte_range=None, contents=None, update=b""):
    """A one-page file with a signature field whose signature covers every
    byte but its Contents string (or the ByteRange given); update is
    appended after signing."""
    slot = b"[0 0000000000 0000000000 0000000000]"
    objs = [b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>",
            b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig1) /Rect [10 10 90 40] /P 3 0 R /V 5 0 R >>",
            b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange " + slot +
            b" /M (D:20240102030405+01'00') /Name (Seed) /Reason <FEFF00520065> /Location (here) /ContactInfo (me)"
            + v_extra + b" /Contents <" + b"0" * reserve + b"> >>"]
    data = bytearray(pdf(objs))
    start = data.index(b"/Contents <") + len(b"/Contents ")
    end = start + reserve + 2
    ranges = byte_range or [0, start, end, len(data) - end]
    text = b"[" + b" ".join(b"%d" % v for v in ranges) + b"]"
    at = data.index(slot)
    data[at:at + len(slot)] = text.ljust(len(slot))
    covered = b"".join(bytes(data[ranges[i]:ranges[i] + ranges[i + 1]]) for i in range(0, len(ranges) - 1, 2)
                       if ranges[i] >= 0 and ranges[i + 1] >= 0)
    sig = contents if contents is not None else sign(covered, key).hex().upper().encode()
    data[start + 1:start + 1 + len(sig)] = sig[:reserve]
    return bytes(data) + update


seed("pdf-valid", 0, signed_file())
seed("pdf-valid-ec", 0, signed_file(key="ec"))
update = (b"\n6 0 obj\n<< /Changed true >>\nendobj\nxref\n6 1\n0000000000 00000 n \ntrailer\n"
          b"<< /Size 7 /Root 1 0 R >>\n%%EOF\n")
seed("pdf-revision", 0, signed_file(update=update))
seed("pdf-range-negative", 0, signed_file(byte_range=[0, -5, 100, 2 ** 40]))
seed("pdf-range-overlap", 0, signed_file(byte_range=[0, 900, 800, 100, 50, 7]))
seed("pdf-range-odd", 0, signed_file(byte_range=[0, 100, 5000]))
seed("pdf-range-beyond", 0, signed_file(byte_range=[0, 10, 2 ** 62, 2 ** 62]))
seed("pdf-contents-zeros", 0, signed_file(contents=b"0" * 16))
seed("pdf-contents-junk", 0, signed_file(contents=b"30800680"))
seed("pdf-literal-contents", 0, signed_file(v_extra=b" /Contents (abc\\) /Contents 5 /ByteRange (x)"))
objs = [b"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R] >> /Perms << /DocMDP 5 0 R >> >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 6 0 R] >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (a) /Rect [0 0 9 9] /V 7 0 R >>",
        b"<< /Type /Sig /ByteRange [0 1 2 3] /Contents <3003020100> /Reference [<< /TransformMethod /DocMDP"
        b" /TransformParams << /P 1 >> >> 5] >>",
        b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (b) /Rect [0 0 9 9] /V 5 0 R /Kids [6 0 R] >>",
        b"[/Type /Sig]"]
seed("pdf-odd-values", 0, pdf(objs))
PY
echo "seeds written"
