#!/usr/bin/env python3
"""Checks that the folders of src/ depend one way.

The order is the one src/CMakeLists.txt declares: every vex_module names its
DEPS, each of them declared before it. A file under src/<folder>/ or
tests/<folder>/ may include headers of its own folder and of the folders its
module depends on (directly or through them), nothing else. Prints every
include against the order and exits 1 when there is one.

usage: check_includes.py [SOURCE_DIR]
"""
import os
import re
import sys

MODULE = re.compile(r'^\s*vex_module\(\s*(\w+)(.*)\)\s*$')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')


def declared_order(cmake_file):
    """Module name -> the set of modules it may include, in declared order."""
    allowed, order, errors = {}, [], []
    with open(cmake_file, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            m = MODULE.match(line)
            if not m:
                continue
            name, rest = m.group(1), m.group(2).split()
            deps = []
            if 'DEPS' in rest:
                for word in rest[rest.index('DEPS') + 1:]:
                    if word.isupper():  # the next keyword (LIBS ...)
                        break
                    deps.append(word)
            reach = {name}
            for d in deps:
                if d not in allowed:
                    errors.append(f'{cmake_file}:{number}: {name} depends on {d}, which is not declared before it')
                    continue
                reach |= allowed[d]
            allowed[name] = reach
            order.append(name)
    return allowed, order, errors


def check_tree(root, top, allowed):
    errors = []
    base = os.path.join(root, top)
    for folder in sorted(os.listdir(base)):
        if folder not in allowed:
            continue
        for directory, _, files in os.walk(os.path.join(base, folder)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp', '.c')):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in allowed and m.group(1) not in allowed[folder]:
                            rel = os.path.relpath(path, root)
                            errors.append(f'{rel}:{number}: {folder} includes {m.group(1)}/ against the module order')
    return errors


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    allowed, order, errors = declared_order(os.path.join(root, 'src', 'CMakeLists.txt'))
    if not order:
        print('check_includes: no vex_module declarations found', file=sys.stderr)
        return 1
    errors += check_tree(root, 'src', allowed)
    errors += check_tree(root, 'tests', allowed)
    for e in errors:
        print(e)
    if errors:
        print(f'{len(errors)} include(s) against the order ' + ' < '.join(order), file=sys.stderr)
        return 1
    print('includes follow the order ' + ' < '.join(order))
    return 0


if __name__ == '__main__':
    sys.exit(main())
