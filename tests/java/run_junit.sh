#!/bin/sh
# Runs the JVM command given as arguments and fails when it fails or when
# -Xcheck:jni printed any warning (the JVM itself keeps running after one).
out=$(mktemp)
"$@" >"$out" 2>&1
rc=$?
cat "$out"
if grep -q "WARNING" "$out"; then
  echo "run_junit: the JVM printed JNI warnings" >&2
  rc=1
fi
rm -f "$out"
exit $rc
