#!/usr/bin/python3
"""What pikepdf reads of a page's content, for the Java content-builder tests.

  content_names.py names PDF PAGE
      One line per Tf, gs and Do of page PAGE (0-based), forms drawn with Do
      followed into their own content: DEPTH <tab> OPERATOR <tab> NAME <tab>
      WHAT, WHAT being what the name means in the resources in scope:
      font:<BaseFont>, gstate, image, form, or missing.
  content_names.py ops PDF PAGE
      One line per instruction of the page's own content streams, in order:
      OPERATOR <tab> operands unparsed, separated by tabs (text operands
      shown as <text>).
"""
import sys

import pikepdf


def resource(resources, category, name):
    if resources is None or category not in resources:
        return None
    table = resources[category]
    key = pikepdf.Name(str(name))
    return table[key] if key in table else None


def names(instructions, resources, depth, seen, out):
    for operands, operator in instructions:
        op = str(operator)
        if op not in ('Tf', 'gs', 'Do') or not operands:
            continue
        name = operands[0]
        if not isinstance(name, pikepdf.Name):
            out.append(f'{depth}\t{op}\t{name}\tno-name')
            continue
        category = {'Tf': '/Font', 'gs': '/ExtGState', 'Do': '/XObject'}[op]
        target = resource(resources, category, name)
        if target is None:
            what = 'missing'
        elif op == 'Tf':
            what = 'font:' + str(target.get('/BaseFont', ''))
        elif op == 'gs':
            what = 'gstate'
        else:
            subtype = str(target.get('/Subtype', ''))
            what = {'/Image': 'image', '/Form': 'form'}.get(subtype, 'other')
        out.append(f'{depth}\t{op}\t{name}\t{what}')
        if op == 'Do' and what == 'form' and target.objgen not in seen:
            seen.add(target.objgen)
            inner = pikepdf.parse_content_stream(target)
            names(inner, target.get('/Resources'), depth + 1, seen, out)


def operand_text(o):
    if isinstance(o, pikepdf.String):
        return '<text>'
    if isinstance(o, pikepdf.Array):
        return '[' + ' '.join(operand_text(x) for x in o) + ']'
    return str(o.unparse().decode('latin-1')) if hasattr(o, 'unparse') else str(o)


def main():
    command, path, index = sys.argv[1], sys.argv[2], int(sys.argv[3])
    pdf = pikepdf.open(path)
    page = pdf.pages[index]
    out = []
    instructions = pikepdf.parse_content_stream(page)
    if command == 'names':
        names(instructions, page.obj.get('/Resources'), 0, set(), out)
    elif command == 'ops':
        for operands, operator in instructions:
            out.append('\t'.join([str(operator)] + [operand_text(o) for o in operands]))
    else:
        sys.exit('unknown command ' + command)
    print('\n'.join(out))


if __name__ == '__main__':
    main()
