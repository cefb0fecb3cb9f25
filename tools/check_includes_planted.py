#!/usr/bin/env python3
"""Shows that check_includes.py refuses what it is there to refuse.

Copies src/ and the test folders into a scratch tree, checks that the copy
passes, then plants upward includes (a base header including the document,
a document file including the writer, a base test including the API) and a
module naming a later one in its DEPS, and checks that the checker fails
and names each of them. Exits 1 when the checker let one through.

usage: check_includes_planted.py [SOURCE_DIR]
"""
import os
import shutil
import subprocess
import sys
import tempfile

# (tree, folder, suffix of the file to plant in, the folder it includes)
PLANTED = [
    ('src', 'base', '.h', 'document'),
    ('src', 'document', '.cpp', 'writer'),
    ('tests', 'base', '_test.cpp', 'api'),
]


def first_file(root, top, folder, suffix):
    for directory, dirs, files in sorted(os.walk(os.path.join(root, top, folder))):
        for name in sorted(files):
            if name.endswith(suffix):
                return os.path.relpath(os.path.join(directory, name), root)
    return None


def run_check(checker, root):
    p = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    checker = os.path.join(source, 'tools', 'check_includes.py')
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        shutil.copytree(os.path.join(source, 'src'), os.path.join(scratch, 'src'))
        tests = os.path.join(source, 'tests')
        for folder in os.listdir(tests):
            if folder != 'fixtures' and os.path.isdir(os.path.join(tests, folder)):
                shutil.copytree(os.path.join(tests, folder), os.path.join(scratch, 'tests', folder))

        code, out = run_check(checker, scratch)
        if code != 0:
            failures.append('the unchanged copy does not pass:\n' + out)

        lines, expected = {}, []
        for top, folder, suffix, target in PLANTED:
            rel = first_file(scratch, top, folder, suffix)
            if rel is None:
                failures.append(f'no {suffix} file under {top}/{folder} to plant in')
                continue
            include = f'#include "{target}/planted.h"'
            path = os.path.join(scratch, rel)
            with open(path, encoding='utf-8') as f:
                text = f.read()
            lines[rel] = text.count('\n') + 1
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text + include + '\n')
            expected.append(f'{rel}:{lines[rel]}: {folder} includes {target}/')
        code, out = run_check(checker, scratch)
        print(out, end='')
        if code == 0:
            failures.append('the planted includes passed')
        for e in expected:
            if e not in out:
                failures.append('not reported: ' + e)

        # A module that names a later one in DEPS is refused too.
        cmake = os.path.join(scratch, 'src', 'CMakeLists.txt')
        with open(cmake, encoding='utf-8') as f:
            text = f.read()
        planted = text.replace('vex_module(raster DEPS base)', 'vex_module(raster DEPS base document)')
        if planted == text:
            failures.append('no raster module line to plant a later dependency in')
        with open(cmake, 'w', encoding='utf-8') as f:
            f.write(planted)
        code, out = run_check(checker, scratch)
        if code == 0 or 'raster depends on document, which is not declared before it' not in out:
            failures.append('a dependency on a later module was not refused:\n' + out)

    for f in failures:
        print('FAIL: ' + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
