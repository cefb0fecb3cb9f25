// Damaged cross-reference data and page trees that other readers recover
// from (fixtures by tests/fixtures/document/make_repair_gaps.py): each file
// opens with its one page, whose content stream and font are the ones the
// file holds.
#include <gtest/gtest.h>

#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/pages/pdf_page.h"
#include "model_file.h"
#include "pdf_builder.h"
#include "test_support.h"

using namespace vex;

namespace {

const char* const kContent = "BT /F1 24 Tf 20 100 Td (Gap fixture) Tj ET";

const char* const kFiles[] = {
    // Cross-reference stream entries holding other objects' offsets.
    "xs_page_at_pages.pdf", "xs_pages_at_catalog.pdf", "xs_font_at_page.pdf", "xs_content_at_page.pdf",
    "xs_page_at_font.pdf", "xs_catalog_at_font.pdf", "xs_catalog_inside.pdf", "xs_pages_inside.pdf",
    "xs_page_inside.pdf", "xs_catalog_past.pdf", "xs_pages_past.pdf", "xs_page_past.pdf",
    // Table subsections that lost rows, next to a malformed object.
    "table_missing_row.pdf", "table_unclosed_pages.pdf", "table_garbled_row.pdf",
    // Page trees whose root is a page, Kids without brackets, a stray
    // reference in the catalog.
    "pages_is_page.pdf", "pages_is_lone_page.pdf", "kids_not_array.pdf", "catalog_stray_ref.pdf",
    // No header; objects found only inside an object stream by the scan.
    "no_header.pdf", "objstm_unlisted.pdf",
};

// What is wrong with the file's page, or "" when it is the one page with
// its content and font.
std::string pageProblem(const char* name) {
  ModelFile f;
  if (f.open(testsupport::fixturePath(std::string("document/gaps/") + name).c_str()) != OPEN_OK) return "not opened";
  DocumentModel* m = f.model;
  const int32_t count = m->pageTree.countPages(&m->mutex);
  if (count != 1) return std::to_string(count) + " pages";
  PdfPage* page = takePage(m, 0);
  if (page == nullptr) return "no page 1";
  const int32_t num = page->objNum;
  dropPage(m, page);
  if (num != 3) return "page 1 is object " + std::to_string(num);
  PdfValue dict, contents;
  f.doc()->getIndirectObject(dict.get(), 3, 0);
  if (dict->kind != KIND_DICT) return "no page dictionary";
  resolveInto(f.doc(), contents.get(), dictFind(dict->dict, "Contents"));
  if (contents->kind != KIND_STREAM) return "no content stream";
  uint8_t* data = nullptr;
  int32_t n = 0;
  if (f.doc()->decodeStream(contents->stream, 1 << 20, &data, &n) != Status::ok) return "content not decoded";
  const std::string text(reinterpret_cast<char*>(data), static_cast<size_t>(n));
  memFree(data);
  if (text != kContent) return "content " + text;
  const std::string font = objectText(f.doc(), 5);
  if (font != "<</BaseFont/Helvetica/Subtype/Type1/Type/Font>>") return "font " + font;
  return "";
}

TEST(RepairGaps, EveryFileShowsItsPage) {
  for (const char* name : kFiles) EXPECT_EQ(pageProblem(name), "") << name;
}

}  // namespace
