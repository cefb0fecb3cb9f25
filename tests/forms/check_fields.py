#!/usr/bin/python3
"""Compares `vexdoc fields` with qpdf's view of a form, and checks the form
XML and submit text of the same files.

  check_fields.py VEXDOC [--xml] [--submit] FILE...

For every field qpdf lists (`qpdf --json --json-key=acroform`): the field of
the same object in vexdoc's tree has the same full name ("#n" parts of
unnamed kids dropped), type, flags, value and default (inherited from the
parents as qpdf does) and options. With --xml, `vexdoc fields --xml` must be
well-formed for xmllint and hold every text value qpdf reads; with --submit,
urllib.parse.parse_qsl of `vexdoc fields --submit` gives every named text
field's name and value. Files without fields are passed over. Prints one
line a difference; exit 1 on any, 77 when qpdf is missing."""
import concurrent.futures
import json
import re
import shutil
import subprocess
import sys
import urllib.parse
import xml.etree.ElementTree as ET

KINDS = {"text": "/Tx", "checkbox": "/Btn", "radio": "/Btn", "pushbutton": "/Btn", "combo": "/Ch", "list": "/Ch",
         "signature": "/Sig", "none": ""}


def parse_line(line):
    """One line of `vexdoc fields`: depth, name, kind and the key=value items."""
    depth = (len(line) - len(line.lstrip(" "))) // 2
    dec = json.JSONDecoder()
    name, pos = dec.raw_decode(line, depth * 2)
    rest = line[pos:].split(" ", 2)
    kind = rest[1]
    items = {}
    text = rest[2] if len(rest) > 2 else ""
    i = 0
    while i < len(text):
        eq = text.index("=", i)
        key = text[i:eq]
        j = eq + 1
        if text[j] in "\"[-0123456789tfn":
            try:
                value, j = dec.raw_decode(text, j)
            except ValueError:
                end = text.find(" ", j)
                end = len(text) if end < 0 else end
                value, j = text[j:end], end
        else:
            end = text.find(" ", j)
            end = len(text) if end < 0 else end
            value, j = text[j:end], end
        items[key] = value
        i = j + 1
    return depth, name, kind, items


def our_fields(vexdoc, path):
    out = subprocess.run([vexdoc, "fields", path], capture_output=True, timeout=300)
    if out.returncode != 0:
        return None
    fields = {}
    stack = []
    for raw in out.stdout.decode("utf-8", "replace").splitlines():
        if not raw.strip() or raw.startswith("#"):
            continue
        depth, name, kind, items = parse_line(raw)
        del stack[depth:]
        field = {"name": name, "kind": kind, "items": items, "parent": stack[-1] if stack else None}
        stack.append(field)
        fields.setdefault(int(items["obj"]), field)
    return fields


def inherited(field, key):
    while field is not None:
        if key in field["items"]:
            return field["items"][key]
        field = field["parent"]
    return None


def inherited_kind(field):
    while field is not None:
        if field["kind"] != "none":
            return field["kind"]
        field = field["parent"]
    return "none"


def qpdf_value(v):
    """qpdf's JSON value in the form vexdoc prints."""
    if v is None:
        return None
    if isinstance(v, str):
        if v.startswith("u:"):
            return v[2:]
        if v.startswith("b:"):
            try:
                return bytes.fromhex(v[2:]).decode("latin-1")
            except ValueError:
                return v
        return v
    if isinstance(v, list):
        return [qpdf_value(x) for x in v]
    return v


def qpdf_form(path):
    """qpdf's fields, without the widgets it finds on pages that the
    AcroForm does not reach (qpdf warns of them; the form has no such field)."""
    out = subprocess.run(["qpdf", "--json", "--json-key=acroform", path], capture_output=True, timeout=300)
    if out.returncode not in (0, 3):
        return None
    unreachable = set(int(n) for n in re.findall(r"object (\d+) \d+[^\n]*not reachable from /AcroForm",
                                                  out.stderr.decode("utf-8", "replace")))
    try:
        fields = json.loads(out.stdout)["acroform"]["fields"]
    except (ValueError, KeyError):
        return None
    return [f for f in fields if int(f["object"].split()[0]) not in unreachable]


def compare_tree(vexdoc, path, theirs, report):
    ours = our_fields(vexdoc, path)
    if ours is None:
        report.append("%s: vexdoc fields failed" % path)
        return
    for q in theirs:
        num = int(q["object"].split()[0])
        f = ours.get(num)
        if f is None:
            report.append("%s: field %s missing" % (path, q["object"]))
            continue
        where = "%s %s" % (path, q["object"])
        # Unnamed kids add "#n" to our names; parts named "#..." do not
        # show in full names at all.
        name = re.sub(r"#\d+", "", f["name"])
        qname = ".".join(p for p in q["fullname"].split(".") if not p.startswith("#"))
        if name != qname:
            report.append("%s: name %r, qpdf %r" % (where, name, q["fullname"]))
        kind = KINDS[inherited_kind(f)]
        if kind != q["fieldtype"]:
            report.append("%s: type %r, qpdf %r" % (where, kind, q["fieldtype"]))
        if int(f["items"].get("ff", 0)) != q["fieldflags"]:
            report.append("%s: flags %s, qpdf %s" % (where, f["items"].get("ff"), q["fieldflags"]))
        for key, qkey in (("V", "value"), ("DV", "defaultvalue")):
            want = qpdf_value(q[qkey])
            have = inherited(f, key)
            if have == "<<dict>>" or (isinstance(want, str) and want.startswith("<<")):
                continue  # a signature value: qpdf names its reference
            if want == "" and have is None and q["fieldtype"] in ("/Tx", "/Ch"):
                continue  # qpdf shows a missing text value as empty
            if have != want:
                report.append("%s: %s %r, qpdf %r" % (where, key, have, want))
        # qpdf lists the options given as plain strings.
        options = [o for o in inherited(f, "opt") or [] if o[1] == ""]
        choices = q.get("choices", [])
        if choices and (len(options) != len(choices) or any(c != o[0] for o, c in zip(options, choices))):
            report.append("%s: options %r, qpdf %r" % (where, options, choices))


def text_values(theirs):
    values = []
    for q in theirs:
        v = qpdf_value(q["value"])
        if q["fieldtype"] == "/Tx" and isinstance(v, str) and v and not v.startswith("<<"):
            values.append((q, v))
    return values


def check_xml(path, xml, theirs, report):
    lint = subprocess.run(["xmllint", "--noout", "-"], input=xml, capture_output=True, timeout=300)
    if lint.returncode != 0:
        report.append("%s: xmllint: %s" % (path, lint.stderr.decode("utf-8", "replace")[:300]))
        return
    texts = set()
    for e in ET.fromstring(xml).iter():
        if e.text:
            texts.add(e.text)
    for q, v in text_values(theirs):
        # XML 1.0 cannot carry control characters: they are written as spaces.
        v = "".join(" " if ord(c) < 0x20 and c not in "\t\n\r" else c for c in v)
        if not {v, v.replace("\r\n", "\n"), v.replace("\r", "\n")} & texts:
            report.append("%s %s: value %r not in the XML" % (path, q["object"], v))


def check_submit(path, text, theirs, report):
    pairs = set(urllib.parse.parse_qsl(text, keep_blank_values=True))
    for q, v in text_values(theirs):
        name = q["partialname"]
        if name.endswith("]") and "[" in name[1:]:
            name = name[:name.rindex("[")]
        if not name or name[0] in " #%&+/=?":
            continue
        if (name, v) not in pairs:
            report.append("%s %s: pair %r=%r not submitted" % (path, q["object"], name, v))


def check_file(vexdoc, path, xml, submit):
    """The differences of one file, or None when qpdf lists no field."""
    theirs = qpdf_form(path)
    if not theirs:
        return None
    report = []
    compare_tree(vexdoc, path, theirs, report)
    if xml or submit:
        # One run: the XML (ending with its root's end tag and a line break)
        # first, then the submit text.
        args = [vexdoc, "fields", path] + (["--xml"] if xml else []) + (["--submit"] if submit else [])
        out = subprocess.run(args, capture_output=True, timeout=300)
        if out.returncode != 0:
            report.append("%s: vexdoc fields --xml --submit failed" % path)
            return report
        first, rest = b"", out.stdout
        if xml:
            end = out.stdout.find(b"</fields>\n")
            end = len(out.stdout) if end < 0 else end + len(b"</fields>\n")
            first, rest = out.stdout[:end], out.stdout[end:]
        if xml:
            check_xml(path, first, theirs, report)
        if submit:
            check_submit(path, rest.decode("utf-8").rstrip("\n"), theirs, report)
    return report


def main():
    args = sys.argv[1:]
    if not args or not shutil.which("qpdf"):
        return 77
    vexdoc = args.pop(0)
    xml = "--xml" in args
    submit = "--submit" in args
    files = [a for a in args if not a.startswith("--")]
    if xml and not shutil.which("xmllint"):
        return 77
    report = []
    checked = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        for result in pool.map(lambda p: check_file(vexdoc, p, xml, submit), files):
            if result is not None:
                checked += 1
                report.extend(result)
    for line in report:
        print(line)
    print("checked %d files with fields, %d differences" % (checked, len(report)))
    return 1 if report else 0


if __name__ == "__main__":
    sys.exit(main())
