#!/usr/bin/python3
"""What pikepdf reads of a document's form fields, for the Java field tests
(Debian's python3, which has pikepdf). Texts are printed as hex of their
UTF-8 ("-" for none); fields are tab-separated.

field_facts.py widgets FILE
    one line per Widget annotation, in page order and Annots order:
    page, index in Annots, FT, Ff (inherited), names from the root field
    to the widget's field (hex each, "-" for a level without T, then "|"
    and the level's index among its parent's Kids; joined with ","), V of the field (text, name or "-"; inherited), AS, Opt as
    export:display pairs (hex, joined with ","), I (joined with ","),
    MaxLen (inherited, 0 none), the field's sibling index among its
    parent's Kids (0 for a top-level field), N appearance state names
    (joined with ",").
field_facts.py qsl FILE
    the pairs urllib.parse.parse_qsl reads from the text in FILE: name and
    value as hex, one pair a line.
field_facts.py sigvalue FILE
    the texts of the first signature value (Name, Reason, Location,
    ContactInfo, M; text as hex, "-" when absent), one a line.
field_facts.py xml FILE
    the leaf elements of the XML in FILE (tag, text as hex), one a line.
"""
import sys
import urllib.parse
import lxml.etree
import pikepdf


def hx(text):
    return "-" if text is None else text.encode("utf-8").hex()


def text_of(obj):
    if obj is None:
        return None
    if isinstance(obj, pikepdf.Name):
        return str(obj)[1:]
    if isinstance(obj, pikepdf.String):
        return str(obj)
    return None


def name_of(obj):
    return str(obj)[1:] if isinstance(obj, pikepdf.Name) else "-"


def inherited(d, key):
    seen = 0
    while d is not None and seen < 64:
        if key in d:
            return d[key]
        d = d.get("/Parent")
        seen += 1
    return None


def sibling_of(d):
    parent = d.get("/Parent")
    if parent is None:
        return 0
    for k, kid in enumerate(parent.get("/Kids", [])):
        if kid.objgen == d.objgen:
            return k
    return 0


def chain(d):
    out = []
    while d is not None and len(out) < 64:
        out.append(d)
        d = d.get("/Parent")
    return list(reversed(out))


def widgets(path):
    pdf = pikepdf.open(path)
    for pi, page in enumerate(pdf.pages):
        for ai, a in enumerate(page.obj.get("/Annots", [])):
            if a.get("/Subtype") != "/Widget":
                continue
            fields = chain(a)
            names = ",".join((hx(str(f.T)) if "/T" in f else "-") + "|" + str(sibling_of(f)) for f in fields)
            ff = inherited(a, "/Ff")
            opt = inherited(a, "/Opt")
            pairs = []
            for o in opt if opt is not None else []:
                if isinstance(o, pikepdf.Array):
                    pairs.append(hx(str(o[0])) + ":" + hx(str(o[1]) if len(o) > 1 else None))
                else:
                    pairs.append(hx(str(o)) + ":-")
            sel = inherited(a, "/I")
            sibling = sibling_of(a)
            ap = a.get("/AP")
            n = ap.get("/N") if ap is not None else None
            state_names = ",".join(str(k)[1:] for k in n.keys()) if isinstance(n, pikepdf.Dictionary) and \
                "/Type" not in n and "/BBox" not in n else ""
            print("\t".join([str(pi), str(ai), name_of(inherited(a, "/FT")),
                             str(int(ff) if ff is not None else 0), names, hx(text_of(inherited(a, "/V"))),
                             name_of(a.get("/AS")), ",".join(pairs),
                             ",".join(str(int(i)) for i in sel) if sel is not None else "",
                             str(int(inherited(a, "/MaxLen") or 0)), str(sibling), state_names]))


def sigvalue(path):
    pdf = pikepdf.open(path)
    for f in pdf.Root.AcroForm.Fields:
        v = inherited(f, "/V")
        if inherited(f, "/FT") == "/Sig" and isinstance(v, pikepdf.Dictionary):
            for key in ["Name", "Reason", "Location", "ContactInfo", "M"]:
                print(key + "\t" + hx(text_of(v.get("/" + key))))
            return


def qsl(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for k, v in urllib.parse.parse_qsl(text, keep_blank_values=True, strict_parsing=True):
        print(hx(k) + "\t" + hx(v))


def xml(path):
    # libxml2, as xmllint: element names may hold any character XML 1.0
    # (fifth edition) allows in names.
    root = lxml.etree.parse(path).getroot()
    for e in root.iter():
        if len(e) == 0:
            print(e.tag + "\t" + hx(e.text or ""))


if __name__ == "__main__":
    {"widgets": widgets, "sigvalue": sigvalue, "qsl": qsl, "xml": xml}[sys.argv[1]](sys.argv[2])
