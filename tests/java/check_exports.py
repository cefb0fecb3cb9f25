#!/usr/bin/python3
"""Every native method the binding classes under java/ declare has its JNI
export in the built library, and the library exports no Java_ symbol that no
class declares (a renamed method or class would otherwise fail only when an
application first calls it).

usage: check_exports.py JAVA_DIR LIBRARY
"""
import glob
import os
import re
import subprocess
import sys


def mangle(s):
    return s.replace('_', '_1').replace('.', '_')


def declared(java_dir):
    names = set()
    for path in glob.glob(os.path.join(java_dir, '**', '*.java'), recursive=True):
        src = open(path, encoding='utf-8').read()
        src = re.sub(r'/\*.*?\*/', ' ', src, flags=re.S)
        src = re.sub(r'//[^\n]*', ' ', src)
        src = re.sub(r'"(?:\\.|[^"\\])*"', '""', src)
        pkg = re.search(r'\bpackage\s+([\w.]+)\s*;', src)
        if pkg is None:
            continue
        cls = os.path.splitext(os.path.basename(path))[0]
        for m in re.finditer(r'\bnative\b[^;{}()]*?\b(\w+)\s*\(', src):
            names.add('Java_%s_%s_%s' % (mangle(pkg.group(1)), mangle(cls), mangle(m.group(1))))
    return names


def exported(library):
    out = subprocess.run(['nm', '-D', '--defined-only', library], capture_output=True, text=True, check=True).stdout
    # Overloaded methods carry their signature after a double underscore.
    return {line.split()[-1].split('__')[0] for line in out.splitlines() if ' Java_' in line}


def main():
    java_dir, library = sys.argv[1], sys.argv[2]
    d, e = declared(java_dir), exported(library)
    missing, stray = sorted(d - e), sorted(e - d)
    for name in missing:
        print('declared native without an export:', name)
    for name in stray:
        print('export without a declared native:', name)
    print('%d natives declared, %d exported' % (len(d), len(e)))
    if not d or missing or stray:
        sys.exit(1)


if __name__ == '__main__':
    main()
