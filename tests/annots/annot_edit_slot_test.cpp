// Edits when the document's table of changed objects cannot grow: every
// setter reports failure and leaves its in-memory copy as it was (before,
// the change stayed in memory and was reported done while the document
// never recorded it). The allocation that grows the table is made to fail by
// this program's own allocation functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "annot_test_page.h"
#include "annots/annot_classes.h"
#include "base/mem.h"
#include "document/file/pdf_document.h"

namespace vex {
namespace {
// The block whose growth fails (null: none).
void* failingBlock = nullptr;
}  // namespace

// These replace the engine's allocation functions in this program only.
void* memAlloc(size_t size) { return std::malloc(size); }
void* memRealloc(void* block, size_t size) {
  if (block != nullptr && block == failingBlock) return nullptr;
  return block == nullptr ? std::malloc(size) : std::realloc(block, size);
}
void* memCalloc(size_t count, size_t size) { return std::calloc(count, size); }
void memFree(void* block) { std::free(block); }

namespace {

TEST(AnnotEditSlot, NoSlotMeansFailureAndNoChange) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/edits.pdf", 0));
  PdfAnnot* texts = page.named("texts");
  auto* popup = page.named<AnnotPopup>("popup", ANNOT_POPUP);
  ASSERT_NE(texts, nullptr);
  ASSERT_NE(popup, nullptr);

  // Fill the table to its capacity, so the next new entry must grow it.
  PdfDocument* doc = page.doc();
  while (doc->changed.size() == 0 || doc->changed.size() < doc->changed.capacity())
    ASSERT_TRUE(doc->changed.append(ChangedObject{0, 0, PdfObject()}));
  const int32_t entries = doc->changed.size();
  failingBlock = doc->changed.data();

  ByteString v;
  ASSERT_TRUE(setByteString(&v, "lost", 4));
  EXPECT_FALSE(texts->setContents(&v));
  EXPECT_FALSE(texts->setSubject(&v));
  EXPECT_FALSE(texts->setTitle(&v));
  EXPECT_FALSE(texts->setName(&v));
  EXPECT_FALSE(texts->setModifyDate(&v));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(texts->contents.bytes), texts->contents.length), "contents");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(texts->subject.bytes), texts->subject.length), "subject");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(texts->name.bytes), texts->name.length), "texts");
  const FixedRect before = texts->rect;
  EXPECT_FALSE(texts->setRect({0, 0, fixedFromInt(9), fixedFromInt(9)}));
  EXPECT_EQ(texts->rect.x1, before.x1);
  const uint32_t c = 0xFF00FF00u;
  texts->setColor(&c);
  EXPECT_EQ(texts->colorWord, 0xFFFF0000u);
  EXPECT_FALSE(texts->setReadOnly(true));
  EXPECT_FALSE(texts->setHidden(true));
  EXPECT_FALSE(texts->makeVisible());
  EXPECT_EQ(texts->flags, 4);
  EXPECT_FALSE(texts->setPopupRef(3, 0));
  EXPECT_FALSE(popup->setOpen(false));
  EXPECT_EQ(popup->open, 1);
  failingBlock = nullptr;
  EXPECT_EQ(doc->changed.size(), entries);

  // With room again the same edit is recorded.
  EXPECT_TRUE(texts->setContents(&v));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(texts->contents.bytes), texts->contents.length), "lost");
  clearByteString(&v);
}

}  // namespace
}  // namespace vex
