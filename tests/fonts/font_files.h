// The system font files the font tests read (the packages tools/setup.sh
// installs), and the fontTools oracle scripts beside the fixtures.
#pragma once

#include <string>
#include <vector>

namespace vex::testfonts {

// Every .ttf/.ttc/.otf of DejaVu, WenQuanYi Zen Hei, IPAGothic, Amiri and
// Noto, sorted. With `sample`, Noto is thinned to every eighth file unless
// VEX_FULL_FONTS is set, so that CI stays fast.
std::vector<std::string> systemFontFiles(bool sample);

// The first installed file whose name ends with `name` ("" when none).
std::string fontFile(const std::string& name);

// Runs /usr/bin/python3 on tests/fixtures/fonts/<script> with the arguments
// (each quoted); false when it fails or fontTools is missing.
bool runOracle(const std::string& script, const std::vector<std::string>& args, std::string* out);

}  // namespace vex::testfonts
