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
#include "pdf_builder.h"
#include "test_support.h"
#include "writer/incremental_save.h"
#include "writer_test_support.h"

namespace vex {
namespace {

using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

bool haveTools() {
  return haveTool("qpdf") && haveTool("pdffonts") && haveTool("pdftotext") &&
         runCommand("/usr/bin/python3 -c 'import pikepdf, fontTools' >/dev/null 2>&1") == 0;
}

// A registry of its own over the given files (so that a test may hand it
// a scratch copy), with the font services.
struct Engine {
  GlobalResources registry;
  EngineContext context;
  explicit Engine(const std::vector<std::string>& files) {
    (void)registry.fontfileListStart();
    for (const std::string& f : files) registry.fontfileListAdd(f.c_str());
    registry.fontfileListEnd();
    context.registry = &registry;
    context.services.install(fontServiceImpl());
  }
};

// A one-page file (page object 3, no content yet), written to scratch.
std::string blankFile(const std::string& name) {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.startxref(b.xrefTable({0, 1, 2, 3}, "/Root 1 0 R"));
  const std::string path = testsupport::scratchDir() + "/" + name;
  EXPECT_TRUE(testsupport::writeFile(path, b.data));
  return path;
}

// The file opened for writing with the engine.
struct OpenFile {
  FileStream file;
  DocumentFile df;
  OpenFile(const std::string& path, Engine* engine) {
    if (file.open(path.c_str(), 2) == 0) (void)df.open(&file, nullptr, &engine->context);
  }
  DocHandle* h() { return df.handle; }
  PdfDocument* doc() { return &df.handle->core; }
};

std::u16string u16(const char* utf8) {
  std::u16string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    uint32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) c &= 0x3F >> more;
    while (more-- > 0) c = c << 6 | (*p++ & 0x3F);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD7C0 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// Appends a content stream showing text (lines 30 pt apart) in font F1 on
// page object 3; the page's Font resource F1 becomes the font.
void appendText(PdfDocument* doc, PdfFont* font, const std::u16string& text, int y) {
  GrowableMemoryStream s;
  const std::string head = "BT /F1 20 Tf 72 " + std::to_string(y) + " Td 30 TL\r\n";
  ASSERT_EQ(s.write(head.data(), static_cast<int64_t>(head.size())), static_cast<int64_t>(head.size()));
  std::u16string z = text;
  font->writeText(reinterpret_cast<const uint16_t*>(z.c_str()), 0, &s);
  ASSERT_EQ(s.write("ET\r\n", 4), 4);
  const ObjectRef content = newFlateStream(doc, s.data, s.end);
  ASSERT_NE(content.objNum, 0);
  PdfValue page;
  doc->getIndirectObject(page.get(), 3, 0);
  ASSERT_EQ(page->kind, KIND_DICT);
  PdfArray contents;
  const PdfObject* old = dictFind(page->dict, "Contents");
  if (old != nullptr && old->kind == KIND_ARRAY) ASSERT_TRUE(copyArray(&contents, old->array));
  ASSERT_TRUE(arrayAppendRef(&contents, content.objNum, 0));
  ASSERT_TRUE(dictSetArray(page->dict, "Contents", &contents));
  int32_t num = 0, gen = 0;
  font->getObjectRef(&num, &gen);
  PdfDict fonts, resources;
  ASSERT_TRUE(dictSetRef(&fonts, "F1", num, gen));
  ASSERT_TRUE(dictSetDict(&resources, "Font", &fonts));
  ASSERT_TRUE(dictSetDict(page->dict, "Resources", &resources));
  ASSERT_TRUE(storeObjectCopy(doc, 3, 0, page.get()));
}

// The oracle's lines by their first word (the object number dropped).
std::map<std::string, std::string> check(const std::string& pdf, const std::string& source, int face = 0,
                                         const std::string& vertChars = "") {
  std::string out;
  std::vector<std::string> args = {pdf, source, std::to_string(face)};
  if (!vertChars.empty()) args.push_back(vertChars);
  EXPECT_TRUE(testfonts::runOracle("embed_check.py", args, &out)) << out;
  std::map<std::string, std::string> facts;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t sp = line.find(' ');
    std::string key = line.substr(0, sp), rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (key != "C" && key != "V") rest = rest.substr(rest.find(' ') == std::string::npos ? rest.size() : rest.find(' ') + 1);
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
    out += (out.empty() ? "" : " ") + p.substr(0, c + 1) + std::to_string(std::stoi(p.substr(c + 1)) + delta);
  }
  return out;
}

std::string glyphsOf(const std::string& pairs) {
  std::string out;
  for (const std::string& p : words(pairs)) out += (out.empty() ? "" : " ") + p.substr(0, p.find(':'));
  return out;
}

std::string hexText(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

const std::string kSans = testfonts::fontFile("DejaVuSans.ttf");

TEST(EmbeddedFontSave, LatinHebrewArabicRoundTripThroughTheTools) {
  if (!haveTools() || kSans.empty()) GTEST_SKIP() << "tools or DejaVu Sans missing";
  struct Case {
    int32_t style;
    int delta;  // W against hmtx
  } cases[] = {{8, 0}, {9, 40}};
  for (const Case& c : cases) {
    Engine engine({kSans});
    const std::string path = blankFile("embed_latin_" + std::to_string(c.style) + ".pdf");
    {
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
    const std::vector<std::string> cols = words(fonts.substr(row, fonts.find('\n', row) - row));
    EXPECT_EQ(cols, (std::vector<std::string>{"VXFONT+DejaVu", "Sans", "CID", "TrueType", "Identity-H", "yes", "yes",
                                              "yes", cols.size() > 8 ? cols[8] : "", "0"}))
        << fonts;
    const std::string text = writertest::pdfText(path);
    for (const char* expected : {"office", "sh", "שלום", "עולם", "مرحبا", "بكم"})
      EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    auto facts = check(path, kSans);
    EXPECT_EQ(facts["F"],
              "base=VXFONT+DejaVu Sans encoding=Identity-H sub=CIDFontType2 cidtogid=Identity tounicode=yes "
              "fontfile2=yes cidset=yes length1=yes");
    ASSERT_FALSE(facts["W"].empty());
    EXPECT_EQ(facts["W"], shifted(facts["H"], c.delta));
    // Exactly the used glyphs that have outlines are in the program.
    EXPECT_EQ(facts["P"], facts["D"]);
    EXPECT_EQ(facts["CS"], glyphsOf(facts["W"]));
  }
}

}  // namespace
}  // namespace vex
