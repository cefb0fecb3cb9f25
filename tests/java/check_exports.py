#!/usr/bin/python3
"""Every native method the binding classes under java/ declare has its JNI
export in the built library, and the library exports no Java_ symbol that no
class declares (a renamed method or class would otherwise fail only when an
application first calls it). Given the script engine's public header (and
the C compiler and include folders that read it as the library's build
does), also every function and variable it declares for export is defined
and exported by the library itself (the engine is built into it), and
nothing else is exported but the JNI names and JNI_OnLoad.

usage: check_exports.py JAVA_DIR LIBRARY [ENGINE_HEADER CC INCLUDE_DIR...]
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


def defined_symbols(library):
    out = subprocess.run(['nm', '-D', '--defined-only', library], capture_output=True, text=True, check=True).stdout
    return [line.split()[-1] for line in out.splitlines() if len(line.split()) >= 3]


def exported(library):
    # Overloaded methods carry their signature after a double underscore.
    return {name.split('__')[0] for name in defined_symbols(library) if name.startswith('Java_')}


def engine_api(header, cc, include_dirs):
    """The names the engine's public header declares for export, read through
    the preprocessor with the library's configuration (some declarations
    are there only for compilers without variadic macros)."""
    command = [cc, '-E', '-P'] + ['-I' + d for d in include_dirs] + [header]
    src = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    return set(re.findall(r'visibility\s*\(\s*"default"\s*\)\s*\)\s*\)\s*extern\s+[^;{}]*?\b(duk_\w+)\s*[;(]', src))


def check_engine(library, header, cc, include_dirs):
    """Messages for engine API names not exported, and for exports that are
    neither JNI entry points nor the engine's API."""
    api, defined = engine_api(header, cc, include_dirs), set(defined_symbols(library))
    problems = ['engine API not exported: ' + n for n in sorted(api - defined)]
    for name in sorted(defined - api):
        if not name.startswith('Java_') and name != 'JNI_OnLoad' and not name.startswith('_'):
            problems.append('exported but neither JNI nor engine API: ' + name)
    print('%d engine API names declared, %d exported' % (len(api), len(api & defined)))
    return problems


def main():
    java_dir, library = sys.argv[1], sys.argv[2]
    d, e = declared(java_dir), exported(library)
    missing, stray = sorted(d - e), sorted(e - d)
    for name in missing:
        print('declared native without an export:', name)
    for name in stray:
        print('export without a declared native:', name)
    print('%d natives declared, %d exported' % (len(d), len(e)))
    problems = check_engine(library, sys.argv[3], sys.argv[4], sys.argv[5:]) if len(sys.argv) > 4 else []
    for p in problems:
        print(p)
    if not d or missing or stray or problems:
        sys.exit(1)


if __name__ == '__main__':
    main()
