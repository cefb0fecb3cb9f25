#!/bin/sh
# Builds what a Java application needs into build/release/lib/ (the engine,
# its bitmap helper and vexdoc.jar) and the engine's data files into
# build/release/resources/. On a fresh clone it first installs what is
# missing (tools/setup.sh, as root on Debian 12) and configures the Release
# tree, as ./vexdoc does on first use; afterwards it only rebuilds what
# changed. Usage: sh tools/java_jar.sh
set -eu
case $0 in
  */*) tools=${0%/*} ;;
  *) tools=. ;;
esac
root=$(cd "$tools/.." && pwd)
build=$root/build/release
if [ ! -f "$build/build.ninja" ]; then
  bash "$root/tools/setup.sh" >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEX_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target vexdoc_java
echo "built: $build/lib/libvexdoc.old.so $build/lib/libandroid_bitmap.so $build/lib/vexdoc.jar"
