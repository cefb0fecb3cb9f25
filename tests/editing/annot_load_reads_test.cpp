// Loading a page reads each annotation object from the file once: the form
// services hand the dictionary they resolved to the factory, and the empty
// appearance made during the load starts from the dictionary being loaded
// (unless a change of it was stored in between). Counted as the window reads
// of the file that take in the object's header: each parse of it starts with
// one.
#include <gtest/gtest.h>

#include <string>

#include "base/io_stream.h"
#include "annots/annot_values.h"
#include "base/pdf_value.h"
#include "document/document_model.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "forms/form_services_impl.h"
#include "pdf_builder.h"

namespace vex {
namespace {

// A memory stream that counts the window reads taking in one given offset.
class WatchedStream : public MemoryStream {
 public:
  WatchedStream(std::string* bytes, int64_t watch)
      : MemoryStream(bytes->data(), static_cast<int64_t>(bytes->size())), watch_(watch) {}
  int64_t read(void* dest, int64_t count) override {
    const int64_t from = tell();
    const int64_t k = MemoryStream::read(dest, count);
    // (the loader's one-byte look at the offset is no parse)
    if (k > 1 && from <= watch_ && watch_ < from + k) reads++;
    return k;
  }
  int32_t reads = 0;

 private:
  int64_t watch_;
};

TEST(AnnotLoadReads, EachAnnotationObjectIsParsedOnce) {
  // Long enough that a second parse would be costly; its escapes and nested
  // pair come back as they were.
  std::string text;
  while (text.size() < 300000) text += "note (nested) \\(open\\\\ ";
  const struct {
    const char* label;
    std::string entries;
    int32_t top;  // the top of the Rect stored after the load
  } cases[] = {
      {"note without appearance", "/Subtype /Text /Rect [50 300 70 320]", 320},
      {"square without appearance", "/Subtype /Square /Rect [10 10 90 90]", 90},
      // The strokes leave the Rect: the load stores the widened Rect first,
      // and the appearance is added to that change, not to the file's copy.
      {"ink whose Rect is widened first", "/Subtype /Ink /Rect [0 0 5 5] /InkList [[100 100 200 220]]", 220},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PdfBuilder b;
    b.raw(std::string(4096, '%') + "\n");  // nothing else is read near the annotation
    const int64_t annotAt = b.object(4, "<< /Type /Annot " + c.entries + " /Contents (" + text + ") >>");
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Annots [4 0 R] >>");
    b.startxref(b.xrefTable({0, 1, 2, 3, 4}, "/Root 1 0 R"));

    WatchedStream stream(&b.data, annotAt);
    EngineContext engine;
    installEngineServices(&engine.services);
    DocumentModel model;
    ASSERT_EQ(model.openDocument(&stream, nullptr, 1), OPEN_OK);
    ASSERT_EQ(model.loadCatalog(&engine), 0);
    int32_t index = 0;
    PdfPage* page = model.pageTree.getPage(&index, nullptr);
    ASSERT_NE(page, nullptr);
    page->refCount++;
    stream.reads = 0;
    ASSERT_EQ(page->loadContent(nullptr), 1);
    EXPECT_EQ(page->annotCount, 1);
    EXPECT_EQ(stream.reads, 1);

    // What the load stored: the file's entries, an appearance, and the Rect
    // of any change made before it.
    PdfValue stored;
    model.core.getIndirectObject(stored.get(), 4, 0);
    ASSERT_EQ(stored->kind, KIND_DICT);
    EXPECT_TRUE(model.core.isObjectChanged(4));
    const PdfObject* contents = dictFind(stored->dict, "Contents");
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(contents->kind, KIND_STRING);
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\') ++i;
      expected += text[i];
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(contents->bytes), static_cast<size_t>(contents->length)),
              expected);
    EXPECT_NE(dictFind(stored->dict, "AP"), nullptr);
    const PdfObject* rect = dictFind(stored->dict, "Rect");
    Fixed26 top = 0;
    ASSERT_TRUE(rect != nullptr && rect->kind == KIND_ARRAY && rect->array->count == 4);
    ASSERT_TRUE(readNumberValue(&model.core, &rect->array->items[3], &top));
    // (a drawn Rect takes in the stroke's half width)
    EXPECT_GE(top, c.top * FIXED26_ONE);
    EXPECT_LE(top, (c.top + 2) * FIXED26_ONE);
    page->unloadContent();
    page->release();
  }
}

}  // namespace
}  // namespace vex
