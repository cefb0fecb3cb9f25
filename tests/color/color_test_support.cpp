// Helpers of the colour tests.
#include "color_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "base/object_parser.h"
#include "base/parse_buffer.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "document/file/xref_repair.h"

namespace vex {

namespace {

// Turns object texts into documents by two routes. TestDoc takes a file without a cross-reference
// table and lets rebuildXref find the objects, which is enough to resolve references. OpenedPage
// takes a file with exact offsets through the document model, up to a page with its content
// loaded. The smaller helpers parse one value, build a colour space from it and pack a converted
// colour into a word.
std::string fileText(const std::map<int, std::string>& objects) {
  std::string s = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  for (const auto& [num, body] : objects) s += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  s += "trailer\n<< /Size 1000 /Root 999 0 R >>\n%%EOF\n";
  return s;
}

}  // namespace

// bytes_ is declared before stream_, so it is already filled when the stream takes its pointer;
// the document then reads through the stream.
TestDoc::TestDoc(const std::map<int, std::string>& objects)
    : bytes_(fileText(objects)), stream_(bytes_.data(), static_cast<int64_t>(bytes_.size())) {
  doc_.reader = &stream_;
  doc_.fileLength = static_cast<int64_t>(bytes_.size());
  rebuildXref(&doc_, 0);
}

TestDoc::TestDoc(std::string fileBytes)
    : bytes_(std::move(fileBytes)), stream_(bytes_.data(), static_cast<int64_t>(bytes_.size())) {
  doc_.reader = &stream_;
  doc_.fileLength = static_cast<int64_t>(bytes_.size());
  rebuildXref(&doc_, 0);
}

OpenedPage::OpenedPage(const EngineContext* engine, const std::map<int, std::string>& objects)
    : bytes(pdfFileText(objects)), stream(bytes.data(), static_cast<int64_t>(bytes.size())) {
  EXPECT_EQ(model.openDocument(&stream, nullptr, 1), OPEN_OK);
  EXPECT_EQ(model.loadCatalog(engine), 0);
  {
    // The page is fetched and its count raised under one hold of the mutex, so the reference is
    // taken before the lock is given up.
    MutexHold hold(&model.mutex);
    int32_t index = 0;
    page = model.pageTree.getPageLocked(&index);
    if (page == nullptr) return;
    page->refCount++;
  }
  page->loadContent(nullptr);
}

// Content is unloaded without the lock and the reference given back under it. The hold ends with
// this body, before the model that owns the mutex is destroyed.
OpenedPage::~OpenedPage() {
  if (page == nullptr) return;
  page->unloadContent();
  MutexHold hold(&model.mutex);
  page->release();
}

std::string pdfFileText(const std::map<int, std::string>& objects) {
  std::string s = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  const int size = objects.empty() ? 1 : objects.rbegin()->first + 1;
  // -1 marks a number that has no object and becomes a free row.
  std::vector<int64_t> offsets(static_cast<size_t>(size), -1);
  for (const auto& [num, body] : objects) {
    offsets[static_cast<size_t>(num)] = static_cast<int64_t>(s.size());
    s += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
  }
  // Taken before the table is appended, because startxref must give the offset of the word xref
  // itself.
  const size_t xref = s.size();
  s += "xref\n0 " + std::to_string(size) + "\n";
  char row[48];
  for (int i = 0; i < size; ++i) {
    const int64_t o = offsets[static_cast<size_t>(i)];
    // A row is exactly 20 bytes, the fixed size the format requires. The first object follows the
    // 15-byte header, so its row reads 0000000015 00000 n.
    std::snprintf(row, sizeof row, "%010lld %05d %c \n", static_cast<long long>(o < 0 ? 0 : o), o < 0 ? 65535 : 0,
                  o < 0 ? 'f' : 'n');
    s += row;
  }
  s += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
       "\n%%EOF\n";
  return s;
}

// Length counts the data alone, without the line break before endstream: the data icc gives 3.
std::string streamBody(const std::string& dictEntries, const std::string& data) {
  return "<<" + dictEntries + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

PdfValue parseValue(const std::string& text) {
  MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
  PdfValue v;
  parseObject(v.get(), &in, nullptr);
  return v;
}

std::unique_ptr<ColorSpace> makeSpace(const std::string& text, PdfDocument* doc) {
  return std::unique_ptr<ColorSpace>(createColorSpace(parseValue(text).get(), doc));
}

ColorValue colour(int32_t a, int32_t b, int32_t c, int32_t d) {
  ColorValue v;
  v.c[0] = a, v.c[1] = b, v.c[2] = c, v.c[3] = d;
  return v;
}

uint32_t bgraOf(const ColorSpace& space, const ColorValue& colour) {
  uint8_t out[4] = {0, 0, 0, 0};
  space.toBgra(colour, out);
  return bgraWord(out);
}

}  // namespace vex
