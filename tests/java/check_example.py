#!/usr/bin/python3
"""The Java program of the README (examples/RenderFirstPage.java), built and
run with the README's own javac and java lines (and its jar build command
named as the README gives it): the engine and its helper library copied
together into a folder of their own (so the helper is found through the
engine's $ORIGIN run path, not the build tree) that stands for
build/release/lib, the program compiled against vexdoc.jar alone, page 1 of
the sample rendered to a PNG and compared with pdftoppm's rendering of it.

usage: check_example.py SOURCE_DIR LIB_DIR RESOURCES_DIR WORK_DIR JAVA JAVAC [NAME=VALUE...]
(the settings given last are for the JVM only: the sanitizer runtimes it
preloads in the sanitizer tree)
"""
import os
import re
import shlex
import shutil
import subprocess
import sys

import numpy
from PIL import Image

# Mean channel difference from pdftoppm allowed (anti-aliasing of edges).
MEAN_BAR = 4.0


def run(cmd, **kw):
    print('+', ' '.join(cmd), flush=True)
    return subprocess.run(cmd, check=True, **kw)


def readme_commands(source):
    """The README's indented command lines (continuations joined), in order."""
    lines = open(os.path.join(source, 'README.md'), encoding='utf-8').read().split('\n')
    out, current = [], ''
    for line in lines:
        if not line.startswith('    '):
            current = ''
            continue
        current += line.strip()
        if current.endswith('\\'):
            current = current[:-1] + ' '
            continue
        out.append(current)
        current = ''
    return out


def main():
    source, lib_dir, resources, work, java, javac = sys.argv[1:7]
    jvm_env = dict(a.split('=', 1) for a in sys.argv[7:])
    shutil.rmtree(work, ignore_errors=True)
    pkg = os.path.join(work, 'app')
    classes = os.path.join(work, 'classes')
    os.makedirs(pkg)
    os.makedirs(classes)
    for name in ('libvexdoc.old.so', 'libandroid_bitmap.so', 'vexdoc.jar'):
        shutil.copy2(os.path.join(lib_dir, name), pkg)

    dynamic = subprocess.run(['readelf', '-d', os.path.join(pkg, 'libvexdoc.old.so')], capture_output=True,
                             text=True, check=True).stdout
    paths = [line.split('[', 1)[1].rstrip(']') for line in dynamic.splitlines()
             if '(RUNPATH)' in line or '(RPATH)' in line]
    if paths != ['$ORIGIN']:
        sys.exit('the engine\'s run path is %r, not $ORIGIN' % paths)

    commands = readme_commands(source)
    jar_build = [c for c in commands if c.startswith('sh tools/java_jar.sh')]
    if not jar_build or not os.path.isfile(os.path.join(source, 'tools', 'java_jar.sh')):
        sys.exit('the README names no jar build command that exists')
    javac_lines = [c for c in commands if c.startswith('javac ') and 'RenderFirstPage' in c]
    java_lines = [c for c in commands if c.startswith('java ') and 'RenderFirstPage' in c]
    if len(javac_lines) != 1 or len(java_lines) != 1:
        sys.exit('the README gives %d javac and %d java lines for the example' % (len(javac_lines), len(java_lines)))
    out = os.path.join(work, 'page1.png')
    # The README's paths, for this tree: the copied folder stands for
    # build/release/lib, the tree's resources for build/release/resources.
    swaps = [('build/release/lib', pkg), ('build/release/resources', resources), ('/tmp/ex', classes),
             ('page1.png', out)]

    def for_here(line):
        args = []
        for a in shlex.split(line):
            for old, new in swaps:
                a = re.sub(r'(?<![\w/.])' + re.escape(old) + r'(?![\w])', new, a)
            args.append(a)
        return args

    javac_args = for_here(javac_lines[0])
    run([javac] + ['-nowarn'] + javac_args[1:], cwd=source)
    java_args = for_here(java_lines[0])
    # No LD_LIBRARY_PATH: the helper must come through the run path.
    env = dict(os.environ)
    env.pop('LD_LIBRARY_PATH', None)
    env.update(jvm_env)
    proc = subprocess.run([java, '-Xcheck:jni', '-Djava.awt.headless=true'] + java_args[1:], cwd=source, env=env,
                          capture_output=True, text=True)
    sys.stdout.write(proc.stdout + proc.stderr)
    if proc.returncode != 0:
        sys.exit('the program failed (%d)' % proc.returncode)
    if 'WARNING' in proc.stderr + proc.stdout:
        sys.exit('the JVM printed JNI warnings')
    sample = os.path.join(source, 'tests', 'fixtures', 'sample.pdf')

    ref_base = os.path.join(work, 'ref')
    run(['pdftoppm', '-r', '72', '-f', '1', '-l', '1', '-singlefile', '-png', sample, ref_base])
    ours = numpy.asarray(Image.open(out).convert('RGB'), dtype=numpy.int16)
    ref = numpy.asarray(Image.open(ref_base + '.png').convert('RGB'), dtype=numpy.int16)
    # Sizes are rounded (ours) or rounded up (pdftoppm): a pixel apart at most.
    if abs(ours.shape[0] - ref.shape[0]) > 1 or abs(ours.shape[1] - ref.shape[1]) > 1:
        sys.exit('size %s, pdftoppm %s' % (ours.shape, ref.shape))
    h, w = min(ours.shape[0], ref.shape[0]), min(ours.shape[1], ref.shape[1])
    ours, ref = ours[:h, :w], ref[:h, :w]
    mean = float(numpy.abs(ours - ref).mean())
    print('mean difference from pdftoppm: %.3f' % mean)
    if (ours < 250).sum() == 0:
        sys.exit('the page came out blank')
    if mean > MEAN_BAR:
        sys.exit('differs from pdftoppm by %.3f on average (bar %.1f)' % (mean, MEAN_BAR))


if __name__ == '__main__':
    main()
