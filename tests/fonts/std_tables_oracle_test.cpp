// The built-in font tables against independent sources: the standard-14
// widths against the core-14 AFM metrics reportlab ships, the glyph list
// against fontTools' copy of the Adobe Glyph List, and the encoding tables
// against reportlab's encodings.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "fonts/tables/encodings.h"
#include "fonts/tables/glyph_names.h"
#include "fonts/tables/std_metrics.h"
#include "test_support.h"

namespace vex {
namespace {

// Lines of a Python snippet run by the Debian python3 (where fontTools and
// reportlab load); empty when it cannot run.
std::vector<std::string> pythonLines(const std::string& code) {
  std::string out;
  const std::string cmd = "/usr/bin/python3 -c " + testsupport::shellQuote(code) + " 2>/dev/null";
  if (testsupport::runCommand(cmd, &out) != 0) return {};
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

const char* const kStdNames[kStdFontCount] = {
    "Courier",   "Courier-Bold",     "Courier-BoldOblique",   "Courier-Oblique", "Helvetica",
    "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique", "Symbol", "Times-Roman",
    "Times-Bold", "Times-BoldItalic", "Times-Italic",          "ZapfDingbats"};

TEST(StdTablesOracle, WidthsEqualTheCore14Metrics) {
  // reportlab's widths are by code of each font's own encoding: name them
  // through that encoding.
  const auto lines = pythonLines(R"PY(
from reportlab.pdfbase import _fontdata as fd
for font in ['Courier', 'Courier-Bold', 'Courier-BoldOblique', 'Courier-Oblique', 'Helvetica',
             'Helvetica-Bold', 'Helvetica-BoldOblique', 'Helvetica-Oblique', 'Symbol', 'Times-Roman',
             'Times-Bold', 'Times-BoldItalic', 'Times-Italic', 'ZapfDingbats']:
    enc = fd.encodings['SymbolEncoding' if font == 'Symbol' else
                       'ZapfDingbatsEncoding' if font == 'ZapfDingbats' else 'WinAnsiEncoding']
    widths = fd.widthsByFontGlyph[font]
    for name, w in sorted(widths.items()):
        print(font, name, w)
)PY");
  if (lines.empty()) GTEST_SKIP() << "reportlab not available";
  std::map<std::string, int32_t> index;
  for (int32_t i = 0; i < kStdFontCount; ++i) index[kStdNames[i]] = i;
  int32_t compared = 0;
  std::map<int32_t, int32_t> perFont;
  for (const std::string& l : lines) {
    std::istringstream f(l);
    std::string font, name;
    int32_t width = 0;
    ASSERT_TRUE(static_cast<bool>(f >> font >> name >> width)) << l;
    const StdFontMetrics* m = stdFontMetrics(index.at(font));
    int32_t ours = -1;
    ASSERT_TRUE(stdGlyphWidth(m, name.c_str(), &ours)) << font << " " << name;
    EXPECT_EQ(ours, width) << font << " " << name;
    ++compared;
    ++perFont[index.at(font)];
  }
  EXPECT_GT(compared, 3000);
  for (int32_t i = 0; i < kStdFontCount; ++i) EXPECT_GT(perFont[i], 180) << kStdNames[i];
}

TEST(StdTablesOracle, GlyphNamesMapAsTheAdobeGlyphListSays) {
  // Every name of the list: the AGL's value, or for names the AGL maps twice
  // one of its values.
  const auto lines = pythonLines(R"PY(
from fontTools import agl
for name, values in sorted(agl.AGL2UV.items()):
    print(name, '%X' % values)
from fontTools.agl import _aglText
seen = {}
for line in _aglText.splitlines():
    if not line or line.startswith('#'):
        continue
    name, uni = line.split(';')[:2]
    for u in uni.split():
        print('ALT', name, u)
)PY");
  if (lines.empty()) GTEST_SKIP() << "fontTools not available";
  std::map<std::string, std::set<uint32_t>> agl;
  for (const std::string& l : lines) {
    std::istringstream f(l);
    std::string first, name, hex;
    f >> first;
    if (first == "ALT") f >> name >> hex;
    else name = first, f >> hex;
    agl[name].insert(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
  }
  int32_t compared = 0;
  for (int32_t i = 0; i < glyphListCount(); ++i) {
    const GlyphListEntry& e = glyphList()[i];
    if (i > 0) EXPECT_LT(std::strcmp(glyphList()[i - 1].name, e.name), 0) << e.name;
    if (std::strlen(e.name) == 1) {
      EXPECT_EQ(e.unicode, static_cast<uint32_t>(static_cast<unsigned char>(e.name[0])));
      continue;
    }
    auto it = agl.find(e.name);
    ASSERT_NE(it, agl.end()) << e.name << " is not in the AGL";
    EXPECT_TRUE(it->second.count(e.unicode)) << e.name;
    EXPECT_EQ(glyphNameToUnicode(e.name), e.unicode) << e.name;
    ++compared;
  }
  // The whole list but its 52 one-letter names (A-Z, a-z), checked above as
  // characters of their own.
  EXPECT_EQ(compared, 4229);
}

TEST(StdTablesOracle, EncodingTablesEqualReportlabs) {
  const auto lines = pythonLines(R"PY(
from reportlab.pdfbase import _fontdata as fd
for enc in ['StandardEncoding', 'MacRomanEncoding', 'WinAnsiEncoding', 'SymbolEncoding', 'MacExpertEncoding']:
    for code, name in enumerate(fd.encodings[enc]):
        print(enc, code, name or '-')
)PY");
  if (lines.empty()) GTEST_SKIP() << "reportlab not available";
  const std::map<std::string, const char* const*> tables = {{"StandardEncoding", standardEncodingTable},
                                                             {"MacRomanEncoding", macRomanEncodingTable},
                                                             {"WinAnsiEncoding", winAnsiEncodingTable},
                                                             {"SymbolEncoding", symbolEncodingTable},
                                                             {"MacExpertEncoding", macExpertEncodingTable}};
  // Where ours deliberately differs: Mac OS Roman's 15 extra codes, and no
  // euro in Symbol.
  int32_t same = 0, extra = 0;
  for (const std::string& l : lines) {
    std::istringstream f(l);
    std::string enc, name;
    int32_t code = 0;
    f >> enc >> code >> name;
    const char* ours = tables.at(enc)[code];
    if (name == "-") {
      if (ours != nullptr) ++extra;
      continue;
    }
    if (enc == "SymbolEncoding" && code == 160) {
      EXPECT_EQ(ours, nullptr);
      continue;
    }
    ASSERT_NE(ours, nullptr) << enc << " " << code;
    EXPECT_STREQ(ours, name.c_str()) << enc << " " << code;
    ++same;
  }
  EXPECT_GT(same, 700);
  EXPECT_EQ(extra, 15);
}

}  // namespace
}  // namespace vex
