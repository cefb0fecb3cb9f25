#!/usr/bin/python3
"""pikepdf readings of attachments, rich media and imported annotations.

media FILE
    One line per FileAttachment or RichMedia annotation of every page:
    "page subtype key=value ..." with F, Name, C, the embedded files as
    name:sha256-of-decoded-bytes, and for RichMedia the trees: Names (name and
    file pairs), Configurations (subtype, instance subtype, the instance's
    Asset file name, FlashVars or "-"), Activation and Deactivation (Type and
    Condition, whether Activation names the configuration), and AP N (the
    poster form's XObject names).
streams FILE
    The sha256 of the decoded data of every stream object, one a line.
annot FILE PAGE INDEX
    The annotation's entries as "key=value" lines, sorted (nested values
    written out, references to pages as pageN, other indirect objects as
    their entries), for comparing an import with its source.
annots FILE PAGE
    The same for every annotation of the page, each line led by its index
    in Annots and a space.
"""
import hashlib
import sys

import pikepdf
from pikepdf import Pdf


def num(v):
    f = float(v)
    return ("%.4f" % f).rstrip("0").rstrip(".")


def sha(data):
    return hashlib.sha256(bytes(data)).hexdigest()


def filespec(fs):
    name = str(fs.get("/F", ""))
    data = fs.EF.F.read_bytes()
    return "%s:%s" % (name, sha(data))


def media(path):
    pdf = Pdf.open(path)
    for i, page in enumerate(pdf.pages):
        for a in page.obj.get("/Annots") or []:
            st = str(a.get("/Subtype"))
            if st not in ("/FileAttachment", "/RichMedia"):
                continue
            words = ["%d %s" % (i, st[1:])]
            if "/F" in a:
                words.append("F=%d" % int(a.F))
            if st == "/FileAttachment":
                words.append("Name=%s" % a.Name)
                words.append("C=" + ",".join(num(v) for v in a.C))
                words.append("FS=" + filespec(a.FS))
            else:
                content = a.RichMediaContent
                names = content.Assets.Names
                pairs = []
                for k in range(0, len(names), 2):
                    pairs.append("%s=%s" % (str(names[k]), filespec(names[k + 1])))
                words.append("Type=%s" % content.Type)
                words.append("Names=" + ";".join(pairs))
                configs = []
                for c in content.Configurations:
                    inst = c.Instances
                    parts = [str(c.Type)[1:], str(c.Subtype)[1:], "instances=%d" % len(inst)]
                    for ins in inst:
                        parts.append(str(ins.Type)[1:])
                        parts.append(str(ins.Subtype)[1:])
                        parts.append("asset=" + str(ins.Asset.get("/F", "")))
                        params = ins.get("/Params")
                        parts.append("vars=" + (str(params.FlashVars) if params is not None else "-"))
                        if params is not None:
                            parts.append(str(params.Type)[1:])
                    configs.append(",".join(parts))
                words.append("Configurations=" + ";".join(configs))
                s = a.RichMediaSettings
                act = s.Activation
                words.append("Settings=%s Activation=%s,%s,%s Deactivation=%s,%s" % (
                    str(s.Type)[1:], str(act.Type)[1:], str(act.Condition)[1:],
                    "config" if act.Configuration.objgen == content.Configurations[0].objgen else "other",
                    str(s.Deactivation.Type)[1:], str(s.Deactivation.Condition)[1:]))
                ap = a.AP.N
                words.append("AP=" + ",".join(sorted(str(k) for k in ap.Resources.XObject.keys())))
            print(" ".join(words))


def streams(path):
    pdf = Pdf.open(path)
    for obj in pdf.objects:
        if isinstance(obj, pikepdf.Stream):
            try:
                print(sha(obj.read_bytes()))
            except pikepdf.PdfError:
                print("undecodable")


def show(v, pages, depth=0):
    if depth > 8:
        return "..."
    if isinstance(v, pikepdf.Dictionary):
        if v.objgen in pages:
            return "page%d" % pages[v.objgen]
        return "<<" + " ".join("%s=%s" % (k[1:], show(v[k], pages, depth + 1)) for k in sorted(v.keys())) + ">>"
    if isinstance(v, pikepdf.Stream):
        return "stream"
    if isinstance(v, pikepdf.Array):
        return "[" + " ".join(show(x, pages, depth + 1) for x in v) + "]"
    if isinstance(v, pikepdf.Name):
        return str(v)
    if isinstance(v, pikepdf.String):
        return "(" + bytes(v).hex() + ")"
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)) or type(v).__name__ == "Decimal":
        return num(v)
    return str(v)


def annot_lines(a, pages, lead=""):
    print("%sobjnum=%d" % (lead, a.objgen[0]))
    for k in sorted(a.keys()):
        print("%s%s=%s" % (lead, k[1:], show(a[k], pages)))


def annot(path, page, index):
    pdf = Pdf.open(path)
    pages = {p.obj.objgen: i for i, p in enumerate(pdf.pages)}
    annot_lines(pdf.pages[page].obj.Annots[index], pages)


def annots(path, page):
    pdf = Pdf.open(path)
    pages = {p.obj.objgen: i for i, p in enumerate(pdf.pages)}
    for i, a in enumerate(pdf.pages[page].obj.get("/Annots") or []):
        if isinstance(a, pikepdf.Dictionary):
            annot_lines(a, pages, "%d " % i)


if __name__ == "__main__":
    if sys.argv[1] == "media":
        media(sys.argv[2])
    elif sys.argv[1] == "streams":
        streams(sys.argv[2])
    elif sys.argv[1] == "annots":
        annots(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "annot":
        annot(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit("unknown command " + sys.argv[1])
