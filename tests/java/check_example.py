#!/usr/bin/python3
"""The Java program of the README (examples/RenderFirstPage.java), built and
run as an application would: the engine and its helper library copied
together into a folder of their own (so the helper is found through the
engine's $ORIGIN run path, not the build tree), the program compiled against
vexdoc.jar alone, page 1 of the sample rendered to a PNG and compared with
pdftoppm's rendering of it.

usage: check_example.py SOURCE_DIR LIB_DIR RESOURCES_DIR WORK_DIR JAVA JAVAC [NAME=VALUE...]
(the settings given last are for the JVM only: the sanitizer runtimes it
preloads in the sanitizer tree)
"""
import os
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

    jar = os.path.join(pkg, 'vexdoc.jar')
    run([javac, '-nowarn', '-cp', jar, '-d', classes, os.path.join(source, 'examples', 'RenderFirstPage.java')])
    sample = os.path.join(source, 'tests', 'fixtures', 'sample.pdf')
    out = os.path.join(work, 'page1.png')
    # No LD_LIBRARY_PATH: the helper must come through the run path.
    env = dict(os.environ)
    env.pop('LD_LIBRARY_PATH', None)
    env.update(jvm_env)
    proc = subprocess.run([java, '-Xcheck:jni', '-Djava.awt.headless=true', '-Djava.library.path=' + pkg,
                '-cp', jar + os.pathsep + classes, 'RenderFirstPage', resources, sample, out, '72'],
               env=env, capture_output=True, text=True)
    sys.stdout.write(proc.stdout + proc.stderr)
    if proc.returncode != 0:
        sys.exit('the program failed (%d)' % proc.returncode)
    if 'WARNING' in proc.stderr + proc.stdout:
        sys.exit('the JVM printed JNI warnings')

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
