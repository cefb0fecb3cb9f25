// Fonts made for new text, saved for real and read back by independent
// tools: qpdf --check, pdffonts (an embedded subset CID TrueType with
// ToUnicode), pdftotext (the text comes back), pikepdf and fontTools (the
// program holds exactly the used glyphs, W equals hmtx × 1000 / unitsPerEm,
// +40 when bold, vertical fonts write Identity-V, W2 and 'vert' glyphs, the
// ToUnicode CMap in blocks of 100). Also: two saves reuse the font's object
// numbers, glyphs taken through useGlyph get widths, a font read from the
// file is never rewritten, and a subset that cannot be written fails the
// save instead of dropping the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/doc_handle.h"
#include "api/document_file.h"
#include "base/io_stream.h"
#include "base/pdf_value.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/services.h"
#include "font_files.h"
#include "fonts/font_service_impl.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/registry/global_resources.h"
#include "embed_test_support.h"
#include "pdf_builder.h"
#include "test_support.h"
#include "writer/incremental_save.h"
#include "writer_test_support.h"

namespace vex {
namespace {

using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;
using namespace embedtest;

// The Python import has to run to learn whether both modules are there; any non-zero exit status
// makes the callers skip.
bool haveTools() {
  return haveTool("qpdf") && haveTool("pdffonts") && haveTool("pdftotext") &&
         runCommand("/usr/bin/python3 -c 'import pikepdf, fontTools' >/dev/null 2>&1") == 0;
}

// The oracle's lines by their first word (the object number dropped).
std::map<std::string, std::string> check(const std::string& pdf, const std::string& source, int face = 0,
                                         const std::string& vertChars = "") {
  // Runs the script and files each line of its output under its first word. A key that was not
  // printed reads as an empty string through operator[], which is why the tests assert that W or
  // W2 is not empty before comparing it. A repeated key keeps its last line.
  std::string out;
  std::vector<std::string> args = {pdf, source, std::to_string(face)};
  if (!vertChars.empty()) args.push_back(vertChars);
  EXPECT_TRUE(testfonts::runOracle("embed_check.py", args, &out)) << out;
  std::map<std::string, std::string> facts;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t sp = line.find(' ');
    std::string key = line.substr(0, sp), rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    // C and V lines carry no object number. For the others a line such as "W 7 36:684" is filed as
    // W with "36:684"; when nothing follows the number the value is empty.
    if (key != "C" && key != "V") rest = rest.substr(rest.find(' ') == std::string::npos ? rest.size() : rest.find(' ') + 1);
    // V lines come once per character, so the character joins the key: "V 61 68 68" is filed as "V
    // 61" with the value "68 68".
    if (key == "V") facts["V " + rest.substr(0, rest.find(' '))] = rest.substr(rest.find(' ') + 1);
    else facts[key] = rest;
  }
  return facts;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "g:w" pairs with w shifted by delta.
std::string shifted(const std::string& pairs, int delta) {
  std::string out;
  for (const std::string& p : words(pairs)) {
    const size_t c = p.find(':');
    // With a delta of 40, "36:684" becomes "36:724"; the glyph number and the order of the pairs
    // stay, so results can be compared as strings.
    out += (out.empty() ? "" : " ") + p.substr(0, c + 1) + std::to_string(std::stoi(p.substr(c + 1)) + delta);
  }
  return out;
}

// Reduces width pairs to their glyph numbers in the same order: "36:684 37:686" gives "36 37".
std::string glyphsOf(const std::string& pairs) {
  std::string out;
  for (const std::string& p : words(pairs)) out += (out.empty() ? "" : " ") + p.substr(0, p.find(':'));
  return out;
}

// Two digits make one byte, so "0D0A" gives CR LF; an odd digit at the end is dropped.
std::string hexText(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// An empty path means the font is not installed; the tests that use it then skip.
const std::string kSans = testfonts::fontFile("DejaVuSans.ttf");

TEST(EmbeddedFontSave, LatinHebrewArabicRoundTripThroughTheTools) {
  if (!haveTools() || kSans.empty()) GTEST_SKIP() << "tools or DejaVu Sans missing";
  struct Case {
    int32_t style;
    int delta;  // W against hmtx
  } cases[] = {{8, 0}, {9, 40}};
  // Style 9 is style 8 with bit 0 added, and that bit must show up as 40 more in every W entry.
  // Each style gets a file and an engine of its own, so no glyph use carries over.
  for (const Case& c : cases) {
    Engine engine({kSans});
    const std::string path = blankFile("embed_latin_" + std::to_string(c.style) + ".pdf");
    {
      // The inner block closes the document and its stream before the outside tools read the path.
      OpenFile f(path, &engine);
      ASSERT_NE(f.h(), nullptr);
      PdfFont* font = f.h()->newFontCID("DejaVu Sans", c.style);
      ASSERT_NE(font, nullptr);
      // (No lam-alef: pdftotext turns the text of a right-to-left ligature around.)
      appendText(f.doc(), font, u16("office \xEF\xAC\x81sh\nשלום עולם\nمرحبا بكم"), 700);
      ASSERT_EQ(f.h()->saveDocument(nullptr), 1);
      unloadFont(f.doc(), font);
    }
    ASSERT_TRUE(writertest::qpdfCheck(path)) << c.style;
    std::string fonts;
    runCommand("pdffonts " + shellQuote(path), &fonts);
    const size_t row = fonts.find("VXFONT+DejaVu Sans");
    ASSERT_NE(row, std::string::npos) << fonts;
    // Splitting at blanks cuts both the font name and the type "CID TrueType" in two, so the three
    // yes columns are words 5 to 7 and the object number is word 8. That number is compared with
    // itself because the test does not fix it; the generation after it must be 0.
    const std::vector<std::string> cols = words(fonts.substr(row, fonts.find('\n', row) - row));
    EXPECT_EQ(cols, (std::vector<std::string>{"VXFONT+DejaVu", "Sans", "CID", "TrueType", "Identity-H", "yes", "yes",
                                              "yes", cols.size() > 8 ? cols[8] : "", "0"}))
        << fonts;
    const std::string text = writertest::pdfText(path);
    // For the word that starts with the ligature character U+FB01 just "sh" is looked for, so the
    // result does not depend on how pdftotext spells the ligature.
    for (const char* expected : {"office", "sh", "שלום", "עולם", "مرحبا", "بكم"})
      EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    auto facts = check(path, kSans);
    EXPECT_EQ(facts["F"],
              "base=VXFONT+DejaVu Sans encoding=Identity-H sub=CIDFontType2 cidtogid=Identity tounicode=yes "
              "fontfile2=yes cidset=yes length1=yes");
    ASSERT_FALSE(facts["W"].empty());
    // H holds the widths worked out from the source font. Adding the delta to them, rather than
    // taking it from W, also catches a glyph missing on either side.
    EXPECT_EQ(facts["W"], shifted(facts["H"], c.delta));
    // Exactly the used glyphs that have outlines are in the program.
    EXPECT_EQ(facts["P"], facts["D"]);
    // Compared as strings, so the CS list must have the glyphs of W in the same order, with none
    // extra.
    EXPECT_EQ(facts["CS"], glyphsOf(facts["W"]));
  }
}


// Four upper-case digits, as the ToUnicode text needs them: 0x61 gives "0061". A V fact is looked
// up under the same spelling that was passed to the script, here with the leading zeros.
std::string hex4(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v);
  return b;
}

TEST(EmbeddedFontSave, TwoSavesReuseObjectNumbersAndBothRevisionsCheck) {
  if (!haveTools() || kSans.empty()) GTEST_SKIP() << "tools or DejaVu Sans missing";
  Engine engine({kSans});
  const std::string path = blankFile("embed_two_saves.pdf");
  int64_t firstSize = 0;
  {
    OpenFile f(path, &engine);
    ASSERT_NE(f.h(), nullptr);
    PdfFont* font = f.h()->newFontCID("DejaVu Sans", 8);
    ASSERT_NE(font, nullptr);
    appendText(f.doc(), font, u16("abc"), 700);
    ASSERT_EQ(f.h()->saveDocument(nullptr), 1);
    // The save appends to the file, so its size now marks where the first revision ends; the
    // prefix of that length is checked below as a file of its own.
    firstSize = f.file.getSize();
    // The same font object goes on after a save. The glyphs of "xyz" have to join those of "abc",
    // since the earlier content stream still uses them.
    appendText(f.doc(), font, u16("xyz"), 600);
    ASSERT_EQ(f.h()->saveDocument(nullptr), 1);
    unloadFont(f.doc(), font);
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::readFile(path, bytes));
  ASSERT_LT(firstSize, static_cast<int64_t>(bytes.size()));
  const std::string first = testsupport::scratchDir() + "/embed_two_saves_first.pdf";
  ASSERT_TRUE(testsupport::writeFile(first, bytes.data(), static_cast<size_t>(firstSize)));
  EXPECT_TRUE(writertest::qpdfCheck(first));
  EXPECT_TRUE(writertest::qpdfCheck(path));
  // Both revisions are asked about all six characters, including those the first one does not use
  // yet.
  auto before = check(first, kSans, 0, "61,62,63,78,79,7A");
  auto after = check(path, kSans, 0, "61,62,63,78,79,7A");
  // Equal lists mean that the second save wrote the font's objects under their old numbers instead
  // of adding a second set. The two checks after it make sure that five objects were really found,
  // none with number 0, so that two empty lists cannot pass.
  EXPECT_EQ(before["O"], after["O"]);
  EXPECT_EQ(words(after["O"]).size(), 5u);
  EXPECT_EQ(after["O"].find("=0"), std::string::npos) << after["O"];
  // W lists the glyphs of both texts; the first revision only the first's.
  const std::vector<std::string> w1 = words(glyphsOf(before["W"])), w2 = words(glyphsOf(after["W"]));
  for (const char* c : {"61", "62", "63", "78", "79", "7A"}) {
    const std::string g = words(after["V " + std::string(c)])[0];
    // 78, 79 and 7A are x, y and z, the text added after the first save; 61 to 63 are a, b and c.
    // The leading 7 tells the groups apart: a late glyph must be absent from the first W and be
    // listed once in the second.
    const bool late = c[0] == '7';
    EXPECT_EQ(std::count(w1.begin(), w1.end(), g), late ? 0 : 1) << c;
    EXPECT_EQ(std::count(w2.begin(), w2.end(), g), 1) << c;
  }
  EXPECT_EQ(after["P"], after["D"]);
  const std::string text = writertest::pdfText(path);
  EXPECT_NE(text.find("abc"), std::string::npos);
  EXPECT_NE(text.find("xyz"), std::string::npos);
}

TEST(EmbeddedFontSave, VerticalFontWritesIdentityVW2AndVertGlyphs) {
  const std::string ipa = testfonts::fontFile("ipag.ttf");
  if (!haveTools() || ipa.empty()) GTEST_SKIP() << "tools or IPAGothic missing";
  Engine engine({ipa});
  const std::string path = blankFile("embed_vertical.pdf");
  {
    OpenFile f(path, &engine);
    ASSERT_NE(f.h(), nullptr);
    // Style 0x10 through the document's entry: the vertical variant.
    PdfFont* font = f.h()->newFontCID("IPAGothic", 0x18);
    ASSERT_NE(font, nullptr);
    // The escapes are U+3001, U+30FC, U+FF08 and U+3002, punctuation and a long-vowel mark that
    // usually have forms of their own in vertical text.
    appendText(f.doc(), font, u16("日本\xE3\x80\x81\xE3\x83\xBC\xEF\xBC\x88\xE3\x80\x82"), 700);
    ASSERT_EQ(f.h()->saveDocument(nullptr), 1);
    unloadFont(f.doc(), font);
  }
  ASSERT_TRUE(writertest::qpdfCheck(path));
  // Listed in the order of the text, so that the expected codes can be joined character by
  // character and compared with the whole string shown.
  const std::string chars = "65E5,672C,3001,30FC,FF08,3002";
  auto facts = check(path, ipa, 0, chars);
  EXPECT_EQ(facts["F"],
            "base=VXFONT+IPAGothic encoding=Identity-V sub=CIDFontType2 cidtogid=Identity tounicode=yes "
            "fontfile2=yes cidset=no length1=yes");
  // The default vertical metrics: the origin lies 880 above the baseline and each glyph moves the
  // pen down by 1000.
  EXPECT_EQ(facts["DW2"], "880 -1000");
  // Glyphs are looked up in W2 with a blank before and a colon after the number, so that glyph 12
  // is not found inside 112.
  ASSERT_FALSE(facts["W2"].empty());
  // One glyph per character, the 'vert' form where the font has one.
  std::string expected;
  int substituted = 0;
  for (const std::string& c : {"65E5", "672C", "3001", "30FC", "FF08", "3002"}) {
    const std::vector<std::string> v = words(facts["V " + c]);
    // The first word is the glyph from the cmap, the second its vertical form; they are equal when
    // the font has no such form.
    ASSERT_EQ(v.size(), 2u) << c;
    expected += hex4(std::stoi(v[1])).c_str();
    substituted += v[0] != v[1];
    // Every glyph shown has a W2 entry [-v h a] with h half its advance.
    EXPECT_NE((" " + facts["W2"]).find(" " + v[1] + ":"), std::string::npos) << c;
  }
  // Without a lower limit the test would also pass if no glyph had been replaced, as the plain
  // glyphs would then match themselves.
  EXPECT_GE(substituted, 3);
  // hex4 writes upper-case digits while the C line has lower-case ones.
  for (char& ch : expected) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(facts["C"], expected);
  EXPECT_EQ(writertest::pdfText(path).find("日本") != std::string::npos, true);
}

TEST(EmbeddedFontSave, ToUnicodeIsByteExactInBlocksOfAHundred) {
  if (!haveTools() || kSans.empty()) GTEST_SKIP() << "tools or DejaVu Sans missing";
  // Letters separated by spaces (no ligature can form), each its cmap glyph.
  std::vector<int> chars;
  // The ranges give 52 Latin, 24 Greek, 32 Cyrillic and 33 Georgian letters, 141 in all. With the
  // space that is up to 142 glyphs, enough to fill one block and start another.
  for (int c = 'A'; c <= 'Z'; ++c) chars.push_back(c);
  for (int c = 'a'; c <= 'z'; ++c) chars.push_back(c);
  for (int c = 0x391; c <= 0x3A9; ++c)
    if (c != 0x3A2) chars.push_back(c);
  for (int c = 0x430; c <= 0x44F; ++c) chars.push_back(c);
  for (int c = 0x10D0; c <= 0x10F0; ++c) chars.push_back(c);  // Georgian
  std::u16string text;
  // The list starts with the space because the separators are shown as glyphs too and so need an
  // entry in the map.
  std::string list = "0020";
  for (int c : chars) {
    text += static_cast<char16_t>(c);
    text += u' ';
    list += "," + hex4(c);
  }
  Engine engine({kSans});
  const std::string path = blankFile("embed_tounicode.pdf");
  {
    OpenFile f(path, &engine);
    PdfFont* font = f.h()->newFontCID("DejaVu Sans", 8);
    ASSERT_NE(font, nullptr);
    appendText(f.doc(), font, text, 700);
    ASSERT_EQ(f.h()->saveDocument(nullptr), 1);
    unloadFont(f.doc(), font);
  }
  auto facts = check(path, kSans, 0, list);
  // The map is ordered by glyph number, not by character, and this gives the order in which the
  // entries are expected in the file.
  std::map<int, int> byGlyph;  // glyph -> character, from fontTools' cmap
  chars.insert(chars.begin(), 0x20);
  for (int c : chars) {
    const int g = std::stoi(words(facts["V " + hex4(c)])[0]);
    // Glyph 0 stands for a missing character. Several of them would fall together in the map and
    // spoil the expected text.
    ASSERT_NE(g, 0) << c;
    byGlyph[g] = c;
  }
  ASSERT_GT(byGlyph.size(), 100u);  // a full block and a partial one
  // The line ends are CR LF throughout; the comparison is by bytes, so a change of spacing in the
  // writer fails here as well.
  std::string expected =
      "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n/CIDSystemInfo\r\n"
      "<< /Registry (Identity)\r\n/Ordering (UCS)\r\n/Supplement 0\r\n>> def\r\n/CMapName /Identity def\r\n"
      "/CMapType 2 def\r\n1 begincodespacerange\r\n<0000> <FFFF>\r\nendcodespacerange\r\n";
  auto it = byGlyph.begin();
  while (it != byGlyph.end()) {
    // Each block states its own count: 142 entries give "100 beginbfchar" and then "42
    // beginbfchar".
    const size_t n = std::min<size_t>(100, static_cast<size_t>(std::distance(it, byGlyph.end())));
    expected += std::to_string(n) + " beginbfchar\r\n";
    // A glyph 36 for U+0041 would be written as <0024><0041>.
    for (size_t i = 0; i < n; ++i, ++it) expected += "<" + hex4(it->first) + "><" + hex4(it->second) + ">\r\n";
    expected += "endbfchar\r\n";
  }
  expected += "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
  EXPECT_EQ(hexText(facts["TU"]), expected);
}

TEST(EmbeddedFontSave, GlyphsTakenThroughUseGlyphGetWidths) {
  if (!haveTools() || kSans.empty()) GTEST_SKIP() << "tools or DejaVu Sans missing";
  Engine engine({kSans});
  const std::string path = blankFile("embed_use_glyph.pdf");
  int32_t smiley = 0;
  {
    OpenFile f(path, &engine);
    PdfFont* font = f.h()->newFontCID("DejaVu Sans", 8);
    ASSERT_NE(font, nullptr);
    // The character is taken through useGlyph alone and does not occur in the text appended below,
    // so its place in W can come from nowhere else.
    smiley = font->useGlyph(0x263A);
    EXPECT_NE(smiley, 0);
    EXPECT_EQ(font->useGlyph(0xE000), 0);  // a character the font does not map
    appendText(f.doc(), font, u16("ab"), 700);
    ASSERT_EQ(f.h()->saveDocument(nullptr), 1);
    unloadFont(f.doc(), font);
  }
  auto facts = check(path, kSans, 0, "263A");
  // The number returned by useGlyph must be the one fontTools finds in the source font, which
  // shows that the subset keeps the original glyph numbers.
  EXPECT_EQ(words(facts["V 263A"])[0], std::to_string(smiley));
  const std::vector<std::string> w = words(glyphsOf(facts["W"]));
  EXPECT_EQ(std::count(w.begin(), w.end(), std::to_string(smiley)), 1);
  EXPECT_EQ(facts["W"], facts["H"]);
  // The outline of the glyph must be in the program as well, not just its width.
  EXPECT_EQ(facts["P"], facts["D"]);
}

// A Type 0 font of the file whose BaseFont names a registered face: text
// slots do nothing with it and a save leaves every object of it alone.
TEST(EmbeddedFontSave, FontsReadFromTheFileAreNeverRewritten) {
  if (!haveTool("qpdf") || kSans.empty()) GTEST_SKIP() << "qpdf or DejaVu Sans missing";
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
              "/Contents 8 0 R >>");
  // #20 is the escape for a blank in a name, so BaseFont reads "DejaVu Sans", the same name the
  // registry knows. A match by name must not make this font writable.
  b.object(4, "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVu#20Sans /Encoding /Identity-H "
              "/DescendantFonts [5 0 R] >>");
  b.object(5, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVu#20Sans /CIDSystemInfo << /Registry (Adobe) "
              "/Ordering (Japan1) /Supplement 2 >> /FontDescriptor 6 0 R /W [1 [500]] >>");
  b.object(6, "<< /Type /FontDescriptor /FontName /DejaVu#20Sans /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
              "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>");
  // The embedded program is plain text on purpose; the save must leave even this stream alone.
  b.stream(7, "", "not a font program");
  b.stream(8, "", "BT /F1 12 Tf 72 700 Td <0001> Tj ET");
  b.startxref(b.xrefTable({0, 1, 2, 3, 4, 5, 6, 7, 8}, "/Root 1 0 R"));
  const std::string path = testsupport::scratchDir() + "/embed_loaded_font.pdf";
  ASSERT_TRUE(testsupport::writeFile(path, b.data));
  Engine engine({kSans});
  {
    OpenFile f(path, &engine);
    ASSERT_NE(f.h(), nullptr);
    PdfObject ref;
    setRefValue(&ref, 4, 0);
    PdfFont* font = loadFont(f.doc(), &ref);
    ASSERT_NE(font, nullptr);
    // The kind has to be known before the cast to PdfFontType0 below.
    ASSERT_EQ(font->kind, FONT_KIND_TYPE0);
    EXPECT_FALSE(static_cast<PdfFontType0*>(font)->hasEmbeddingRecord());
    GrowableMemoryStream out;
    const std::u16string text = u"abc";
    font->writeText(reinterpret_cast<const uint16_t*>(text.c_str()), 0, &out);
    // No byte may be written: codes for a font without an embedding record would show wrong glyphs
    // or none.
    EXPECT_EQ(out.end, 0u);
    EXPECT_EQ(font->useGlyph('a'), 0);
    EXPECT_EQ(font->textWidth(reinterpret_cast<const uint16_t*>(text.c_str()), 3), 0);
    // With nothing to embed the flush counts as done, so such a font does not stop the save below.
    EXPECT_EQ(font->flushEmbedding(), Status::ok);
    EXPECT_EQ(f.doc()->changed.size(), 0);
    ASSERT_EQ(f.h()->saveDocument(nullptr), 1);
    unloadFont(f.doc(), font);
  }
  EXPECT_TRUE(writertest::qpdfCheck(path));
  const std::string saved = writertest::fileText(path);
  // The save adds to the file even though no object was changed; this also makes sure that there
  // is an appended part to search.
  ASSERT_GT(saved.size(), b.data.size());
  // The original bytes must stay at the front unchanged, as an incremental save only appends.
  EXPECT_EQ(saved.substr(0, b.data.size()), b.data);
  const std::string appended = saved.substr(b.data.size());
  // The line feed in front keeps "14 0 obj" from being taken for object 4.
  for (int n : {4, 5, 6, 7}) EXPECT_EQ(appended.find("\n" + std::to_string(n) + " 0 obj"), std::string::npos) << n;
}

// The source file cut short after text was written: the subset cannot be
// written, the save fails and leaves the file and the font's objects as
// they were.
TEST(EmbeddedFontSave, ASubsetThatCannotBeWrittenFailsTheSave) {
  if (kSans.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  // The test cuts the font file short, so it works on a scratch copy and the installed font stays
  // whole.
  const std::string copy = testsupport::scratchDir() + "/embed_cut_DejaVuSans.ttf";
  std::vector<uint8_t> font;
  ASSERT_TRUE(testsupport::readFile(kSans, font));
  ASSERT_TRUE(testsupport::writeFile(copy, font.data(), font.size()));
  Engine engine({copy});
  const std::string path = blankFile("embed_cut.pdf");
  const std::string original = writertest::fileText(path);
  {
    OpenFile f(path, &engine);
    PdfFont* made = f.h()->newFontCID("DejaVu Sans", 8);
    ASSERT_NE(made, nullptr);
    appendText(f.doc(), made, u16("hello"), 700);
    // Taken while all is well, to find the descendant font's object again after the failed save.
    const int32_t cid = static_cast<PdfFontType0*>(made)->descendantRef.objNum;
    // The cut comes after the font was made and the text written, so both succeed and the failure
    // falls in the save, when the outlines are needed. 4096 bytes of the file remain.
    ASSERT_TRUE(testsupport::writeFile(copy, font.data(), 4096));
    EXPECT_EQ(f.h()->saveDocument(nullptr), 0);
    EXPECT_NE(made->flushEmbedding(), Status::ok);  // still due, still failing
    PdfObject* stored = f.doc()->getChangedObject(cid, 0);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->kind, KIND_DICT);
    // W belongs to the embedding; its absence shows that the failed save did not leave the
    // descendant font half updated.
    EXPECT_EQ(dictFind(stored->dict, "W"), nullptr);
    unloadFont(f.doc(), made);
  }
  // Read after the block has closed the document, so a write during the close would be noticed
  // too.
  EXPECT_EQ(writertest::fileText(path), original);
}

}  // namespace
}  // namespace vex
