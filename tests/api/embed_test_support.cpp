/*
 * Builds the inputs of the embedding tests and puts text on a page. Engine completes its font list
 * before its context is handed to a document, and OpenFile opens a file with that context.
 * blankFile writes a minimal page whose object number, 3, appendText relies on. appendText has the
 * font encode the text, compresses the result into a new stream and stores the page again; saving
 * is left to the test.
 */
#include "embed_test_support.h"

#include <gtest/gtest.h>

#include "api/doc_handle.h"
#include "base/pdf_value.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "fonts/font_service_impl.h"
#include "fonts/pdf_font.h"
#include "pdf_builder.h"
#include "test_support.h"

namespace vex::embedtest {

Engine::Engine(const std::vector<std::string>& files) {
  (void)registry.fontfileListStart();
  for (const std::string& f : files) registry.fontfileListAdd(f.c_str());
  registry.fontfileListEnd();
  context.registry = &registry;
  context.services.install(fontServiceImpl());
}

// A failed open is not reported here, so h() must be checked before doc(), which goes through the
// handle.
OpenFile::OpenFile(const std::string& path, Engine* engine) {
  if (file.open(path.c_str(), 2) == 0) (void)df.open(&file, nullptr, &engine->context);
}

PdfDocument* OpenFile::doc() { return &df.handle->core; }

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

std::u16string u16(const char* utf8) {
  std::u16string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    uint32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Keeps the payload bits of the lead byte: EF AC 81 gives 0F, then 3EC, then U+FB01.
    if (more) c &= 0x3F >> more;
    while (more-- > 0) c = c << 6 | (*p++ & 0x3F);
    if (c >= 0x10000) {
      // 0xD7C0 is 0xD800 less 0x10000 >> 10, so U+1F600 becomes D83D DE00.
      out += static_cast<char16_t>(0xD7C0 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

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
  // The blank page has no Contents; on a later call the earlier streams stay ahead of the new one.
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

}  // namespace vex::embedtest
