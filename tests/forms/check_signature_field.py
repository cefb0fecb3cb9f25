#!/usr/bin/python3
"""Reads a saved signature field back with pikepdf: check_signature_field.py
FILE NAME CONTENTS_SIZE SIGFLAGS. The field NAME has FT Sig and a V with
Type, Filter, SubFilter, ByteRange, Contents of CONTENTS_SIZE zero bytes and
M as D:YYYYMMDDHHmmSS+HH'mm' (or Z); the AcroForm's SigFlags is SIGFLAGS.
Exit 0 when all hold, 1 with the differences on stdout, 77 without pikepdf."""
import re
import sys

try:
    import pikepdf
except ImportError:
    sys.exit(77)


def main():
    path, name, size, flags = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    problems = []
    with pikepdf.open(path) as pdf:
        acro = pdf.Root.AcroForm
        if int(acro.get("/SigFlags", -1)) != flags:
            problems.append("SigFlags %s" % acro.get("/SigFlags"))
        fields = [f for f in acro.Fields if str(f.get("/T", "")) == name]
        if len(fields) != 1:
            problems.append("%d fields named %s" % (len(fields), name))
        else:
            field = fields[0]
            if field.get("/FT") != pikepdf.Name.Sig:
                problems.append("FT %s" % field.get("/FT"))
            v = field.V
            for key, want in (("/Type", "/Sig"), ("/Filter", "/Adobe.PPKLite"),
                              ("/SubFilter", "/adbe.pkcs7.detached")):
                if str(v.get(key)) != want:
                    problems.append("%s %s" % (key, v.get(key)))
            if [int(x) for x in v.ByteRange] != [0, 0, 0, 0]:
                problems.append("ByteRange %s" % list(v.ByteRange))
            contents = bytes(v.Contents)
            if len(contents) != size or any(contents):
                problems.append("Contents of %d bytes" % len(contents))
            if not re.fullmatch(r"D:\d{14}(Z|[+-]\d\d'\d\d')", str(v.M)):
                problems.append("M %s" % v.M)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
