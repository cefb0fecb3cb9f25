#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the fixture scripts need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev  # the raster benchmark's comparison
  clang libclang-rt-14-dev libfuzzer-14-dev
  # libraries the engine links
  libpng-dev  # the vexdoc tool's render output
  zlib1g-dev libjpeg62-turbo-dev libopenjp2-7-dev libfreetype-dev libssl-dev
  duktape-dev libtinyxml-dev liblcms2-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # Java binding and its tests
  default-jdk-headless junit5
  # oracles and fixture makers
  qpdf poppler-utils mupdf-tools ghostscript jbig2dec libtiff-tools libharfbuzz-bin
  libjpeg-turbo-progs libopenjp2-tools openssl liblcms2-utils imagemagick xxd libxml2-utils
  python3-pikepdf python3-fonttools python3-reportlab python3-cairo python3-cairo texlive-base
  # data the tools turn into engine resources, and locales for formatting tests
  poppler-data fonts-urw-base35 libgs-common locales
  # font files the font tests read (faces, names, GSUB)
  fonts-dejavu fonts-wqy-zenhei fonts-ipafont-gothic fonts-hosny-amiri fonts-noto-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A decimal-comma locale for the number formatting tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
