// Fonts made for new text, in the document before any save: one font per
// name and style with its use count, the BaseFont name by style, FontFile2
// and CIDToGIDMap only when embedded, object numbers in creation order,
// nothing stored for an unknown face, and what a flush does with a font
// never written with (nothing) or written with empty text (a full flush).
#include <gtest/gtest.h>

#include <string>

#include "api/doc_handle.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "embed_test_support.h"
#include "font_files.h"
#include "fonts/pdf/cid_font.h"

namespace vex {
namespace {

using namespace embedtest;

// Each test opens a blank file with an engine given just one face file, asks newFontCID for fonts,
// and then inspects the objects held by the open document instead of saving and parsing a file.
// The usual path runs from a font to its object number through objectOf, to a dictionary through
// storedDict, and to an entry through nameOf or refOf. These two accept a null dictionary, so a
// missing object shows up as a failed comparison and not as a crash. Each font obtained is given
// back with unloadFont, and a test skips when the face file is absent.
const std::string kSans = testfonts::fontFile("DejaVuSans.ttf");

// Finds the entry by pointer identity; -1 means the font is not in the list at all, which stays
// distinct from an entry whose count is 0.
int32_t useCount(PdfDocument* doc, PdfFont* font) {
  for (const FontCacheEntry& e : doc->fonts)
    if (e.font == font) return e.useCount;
  return -1;
}

int32_t objectOf(PdfFont* font) {
  int32_t num = 0, gen = 0;
  font->getObjectRef(&num, &gen);
  return num;
}

// The stored dictionary (a stream's dictionary) of an object, or null.
const PdfDict* storedDict(PdfDocument* doc, int32_t num) {
  // The result points into the document's stored value, so callers look it up again after a flush
  // and do not free it.
  PdfObject* v = doc->getChangedObject(num, 0);
  if (v == nullptr) return nullptr;
  if (v->kind == KIND_STREAM) return &v->stream->dict;
  return v->kind == KIND_DICT ? v->dict : nullptr;
}

// A null dictionary, a missing key and a value of another kind all give "", so an expected ""
// shows only that there is no name under the key.
std::string nameOf(const PdfDict* d, const char* key) {
  const PdfObject* v = d != nullptr ? dictFind(d, key) : nullptr;
  return v != nullptr && v->kind == KIND_NAME ? v->name : "";
}

// Object number 0 heads the free list in a PDF and is never a real target, so 0 can stand for "no
// reference".
int32_t refOf(const PdfDict* d, const char* key) {
  const PdfObject* v = d != nullptr ? dictFind(d, key) : nullptr;
  return v != nullptr && v->kind == KIND_REF ? v->objNum : 0;
}

TEST(NewCidFont, OneFontPerNameAndStyleWithItsUses) {
  if (kSans.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  Engine engine({kSans});
  OpenFile f(blankFile("newfont_reuse.pdf"), &engine);
  ASSERT_NE(f.h(), nullptr);
  PdfFont* a = f.h()->newFontCID("DejaVu Sans", 8);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(useCount(f.doc(), a), 2);  // the list's and the caller's
  EXPECT_EQ(f.h()->newFontCID("DejaVu Sans", 8), a);
  EXPECT_EQ(useCount(f.doc(), a), 3);
  PdfFont* bold = f.h()->newFontCID("DejaVu Sans", 9);
  // 0x18 is 8 plus 0x10; the added bit selects Identity-V and makes this a separate font from
  // style 8.
  PdfFont* vertical = f.h()->newFontCID("DejaVu Sans", 0x18);
  ASSERT_NE(bold, nullptr);
  ASSERT_NE(vertical, nullptr);
  EXPECT_NE(bold, a);
  EXPECT_NE(vertical, a);
  EXPECT_EQ(f.h()->newFontCID("DejaVu Sans", 0x18), vertical);
  EXPECT_EQ(nameOf(storedDict(f.doc(), objectOf(a)), "Encoding"), "Identity-H");
  EXPECT_EQ(nameOf(storedDict(f.doc(), objectOf(vertical)), "Encoding"), "Identity-V");
  // Five successful calls made three fonts: the repeats for styles 8 and 0x18 added none.
  EXPECT_EQ(f.doc()->newFonts.size(), 3);
  // One unload for each successful call. The count of a goes from 3 to 1, which leaves the list's
  // own use, so the font stays listed.
  for (PdfFont* font : {a, a, bold, vertical, vertical}) unloadFont(f.doc(), font);
  EXPECT_EQ(useCount(f.doc(), a), 1);

  // Counted before the failing calls, so an object stored by either of them would change the size.
  const int32_t stored = f.doc()->changed.size();
  EXPECT_EQ(f.h()->newFontCID("No Such Face", 8), nullptr);
  EXPECT_EQ(f.h()->newFontCID(nullptr, 8), nullptr);
  EXPECT_EQ(f.doc()->changed.size(), stored);
}

TEST(NewCidFont, NamesProgramAndObjectOrderByStyle) {
  if (kSans.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  // Bits 1 and 2 choose the Bold and Italic suffixes. Bit 8 embeds the program, and then the
  // prefixed name carries no suffix, as 11 (8 + 2 + 1) shows.
  struct Case {
    int32_t style;
    const char* base;
    bool embedded;
  } cases[] = {
      {8, "VXFONT+DejaVu Sans", true},      {0, "DejaVu Sans", false},
      {1, "DejaVu Sans,Bold", false},       {2, "DejaVu Sans,Italic", false},
      {3, "DejaVu Sans,BoldItalic", false}, {11, "VXFONT+DejaVu Sans", true},
  };
  for (const Case& c : cases) {
    Engine engine({kSans});
    OpenFile f(blankFile("newfont_style.pdf"), &engine);
    ASSERT_NE(f.h(), nullptr);
    // Taking a number uses it up, so the font's objects start one later. If 10 is taken, an
    // embedded font gets 11 for FontFile2, 12 for the descriptor, 13 for the CIDFont and 14 for
    // the Type 0; without embedding the last three are 11, 12 and 13.
    const int32_t next = f.doc()->takeNewObjectNumber() + 1;
    PdfFont* font = f.h()->newFontCID("DejaVu Sans", c.style);
    ASSERT_NE(font, nullptr) << c.style;
    // Numbers in the order FontFile2 (when embedded), FontDescriptor,
    // CIDFont, Type 0.
    const int32_t first = c.embedded ? next + 1 : next;
    EXPECT_EQ(objectOf(font), first + 2) << c.style;
    const PdfDict* type0 = storedDict(f.doc(), objectOf(font));
    EXPECT_EQ(nameOf(type0, "BaseFont"), c.base);
    EXPECT_EQ(nameOf(type0, "Subtype"), "Type0");
    // ToUnicode, like W below, is absent at creation; a flush after writeText adds both.
    EXPECT_EQ(dictFind(type0, "ToUnicode"), nullptr);
    const PdfObject* kids = dictFind(type0, "DescendantFonts");
    ASSERT_TRUE(kids != nullptr && kids->kind == KIND_ARRAY && kids->array->count == 1);
    EXPECT_EQ(kids->array->items[0].objNum, first + 1);
    const PdfDict* cid = storedDict(f.doc(), first + 1);
    EXPECT_EQ(nameOf(cid, "Subtype"), "CIDFontType2");
    EXPECT_EQ(nameOf(cid, "BaseFont"), c.base);
    EXPECT_EQ(nameOf(cid, "CIDToGIDMap"), c.embedded ? "Identity" : "");
    EXPECT_EQ(dictFind(cid, "W"), nullptr);
    EXPECT_EQ(refOf(cid, "FontDescriptor"), first);
    const PdfDict* fd = storedDict(f.doc(), first);
    EXPECT_EQ(nameOf(fd, "FontName"), c.base);
    EXPECT_EQ(refOf(fd, "FontFile2"), c.embedded ? next : 0);
    if (c.embedded) {
      const PdfDict* program = storedDict(f.doc(), next);
      ASSERT_NE(program, nullptr);
      EXPECT_EQ(nameOf(program, "Filter"), "FlateDecode");
      EXPECT_NE(dictFind(program, "Length1"), nullptr);
    }
    // DejaVu Sans: unitsPerEm 2048, hhea ascender 1901, descender -483.
    const PdfObject* ascent = dictFind(fd, "Ascent");
    const PdfObject* descent = dictFind(fd, "Descent");
    ASSERT_TRUE(ascent != nullptr && descent != nullptr);
    EXPECT_EQ(ascent->intValue, 1901 * 1000 / 2048);
    // Integer division truncates toward zero: -483000 / 2048 is -235.8 and gives -235, where
    // rounding down would give -236. The ascent, 928.2, gives 928.
    EXPECT_EQ(descent->intValue, -483 * 1000 / 2048);
    unloadFont(f.doc(), font);
  }
}

TEST(NewCidFont, FlushOfUnusedAndOfEmptyText) {
  if (kSans.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  Engine engine({kSans});
  OpenFile f(blankFile("newfont_flush.pdf"), &engine);
  ASSERT_NE(f.h(), nullptr);
  PdfFont* font = f.h()->newFontCID("DejaVu Sans", 8);
  ASSERT_NE(font, nullptr);
  // The CIDFont's object number is kept because the flush stores W under this same number.
  const int32_t cid = static_cast<PdfFontType0*>(font)->descendantRef.objNum;
  const int32_t stored = f.doc()->changed.size();
  // Never written with: nothing to flush, the objects of creation stay.
  EXPECT_EQ(f.doc()->flushFonts(), Status::ok);
  EXPECT_EQ(f.doc()->changed.size(), stored);
  EXPECT_EQ(dictFind(storedDict(f.doc(), cid), "W"), nullptr);
  // Empty text writes nothing but makes the font due.
  GrowableMemoryStream out;
  const uint16_t empty[] = {0};
  font->writeText(empty, 0, &out);
  EXPECT_EQ(out.end, 0u);
  EXPECT_EQ(f.doc()->flushFonts(), Status::ok);
  // Fetched anew, since the flush may have replaced the dictionary seen before it.
  const PdfDict* written = storedDict(f.doc(), cid);
  ASSERT_NE(dictFind(written, "W"), nullptr);  // glyph 0 at least
  EXPECT_NE(refOf(storedDict(f.doc(), objectOf(font)), "ToUnicode"), 0);
  // A second flush with nothing new stores nothing.
  const int32_t after = f.doc()->changed.size();
  EXPECT_EQ(f.doc()->flushFonts(), Status::ok);
  EXPECT_EQ(f.doc()->changed.size(), after);
  unloadFont(f.doc(), font);
}

TEST(NewCidFont, WidthsOfTheTextSlots) {
  if (kSans.empty()) GTEST_SKIP() << "DejaVu Sans missing";
  Engine engine({kSans});
  OpenFile f(blankFile("newfont_widths.pdf"), &engine);
  ASSERT_NE(f.h(), nullptr);
  PdfFont* plain = f.h()->newFontCID("DejaVu Sans", 8);
  PdfFont* bold = f.h()->newFontCID("DejaVu Sans", 9);
  ASSERT_TRUE(plain != nullptr && bold != nullptr);
  // DejaVu Sans 'A': advance 1401 of 2048 units -> 684 thousandths.
  const Fixed26 a = static_cast<Fixed26>(684) * FIXED26_ONE / 1000;
  EXPECT_EQ(plain->charWidth('A'), a);
  // The engine has only the regular face, yet the bold style is expected to be 40 thousandths
  // wider than the plain 684.
  EXPECT_EQ(bold->charWidth('A'), static_cast<Fixed26>(724) * FIXED26_ONE / 1000);
  const std::u16string aa = u"AA";
  // The expected total scales 2 * 684 = 1368 in one division; adding two widths that were each
  // truncated could come out a unit lower.
  EXPECT_EQ(plain->textWidth(reinterpret_cast<const uint16_t*>(aa.c_str()), 2),
            static_cast<Fixed26>(1368) * FIXED26_ONE / 1000);
  EXPECT_EQ(plain->verticalAdvance(), FIXED26_ONE);
  for (PdfFont* font : {plain, bold}) unloadFont(f.doc(), font);
}

}  // namespace
}  // namespace vex
