/*
 * Turns pages of PDF files into data the text tests can compare, and builds small PDFs for them to
 * read. Both page runners follow the same path: open the file, take the page, load its content,
 * run the extractor or the removal, copy the result out, then unload the content and drop the
 * page. A failed step leaves a default result instead of stopping the test. The writers nest: the
 * one-page writer wraps its content as a stream object and passes all objects to the general
 * writer, which works out the offsets.
 */
#include "text_fixture.h"

#include <cstdio>

#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "test_support.h"
#include "base/io_stream.h"
#include "text/extract/page_text.h"
#include "text/extract/rebuilt_content.h"

namespace vex {

namespace texttest {

namespace {

// Picks the shortest UTF-8 form for the value: U+00E9 gives C3 A9. A lone surrogate is not refused
// and comes out as three bytes.
void putUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Extraction::text() const {
  std::string out;
  for (size_t i = 0; i < records.size(); ++i) {
    uint32_t u = records[i].unicode;
    if (u == 13) {
      out += '\n';
      // A 13 gives the newline by itself; a 10 right after it is passed over so that the pair
      // counts once.
      if (i + 1 < records.size() && records[i + 1].unicode == 10) ++i;
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < records.size()) {
      const uint32_t lo = records[i + 1].unicode;
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A half without its
        // partner falls through unchanged.
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    putUtf8(u, out);
  }
  return out;
}

std::string Extraction::boxesTsv() const {
  const double height = static_cast<double>(pageBox.y1 - pageBox.y0) / 67108864.0;
  std::string out;
  char line[128];
  for (const CharRecord& r : records) {
    if (r.unicode == 32 || r.unicode == 13 || r.unicode == 10) continue;
    putUtf8(r.unicode, out);
    // Subtracting from the height turns y around, so y1 is printed before y0: on a 400 point page
    // a y1 of 31000 prints as 90.00.
    std::snprintf(line, sizeof line, "\t%.2f\t%.2f\t%.2f\t%.2f\n", r.x0 / 100.0, height - r.y1 / 100.0, r.x1 / 100.0,
                  height - r.y0 / 100.0);
    out += line;
  }
  return out;
}

Extraction extractPage(const std::string& path, int32_t index, bool rightToLeft, const EngineContext* engine) {
  Extraction e;
  rendertest::FixtureFile file;
  // Each early return hands back the untouched defaults, so result stays -100 with no records.
  if (file.open(path.c_str(), engine) != 0) return e;
  PdfPage* page = file.takePage(index);
  if (page == nullptr) return e;
  if (page->loadContent(nullptr)) {
    PageTextObjs dev;
    e.result = extractPageText(page, &dev, rightToLeft, nullptr);
    e.pageBox = dev.pageBox;
    // The records are copied because the extractor ends with this block.
    for (int32_t i = 0; i < dev.recordCount(); ++i) e.records.push_back(*dev.record(i));
    page->unloadContent();
  }
  file.dropPage(page);
  return e;
}

Status removeText(const std::string& path, int32_t index, const std::vector<RemoveRange>& ranges,
                  std::string* content, const EngineContext* engine) {
  content->clear();
  rendertest::FixtureFile file;
  if (file.open(path.c_str(), engine) != 0) return Status::failed;
  PdfPage* page = file.takePage(index);
  if (page == nullptr) return Status::failed;
  Status s = Status::failed;
  if (page->loadContent(nullptr)) {
    GrowableMemoryStream out;
    s = removePageText(page, ranges.data(), static_cast<int32_t>(ranges.size()), &out);
    // Whatever was written is copied whatever the status; with no data the string stays empty from
    // the clear above.
    if (out.data != nullptr) content->assign(reinterpret_cast<const char*>(out.data), out.end);
    page->unloadContent();
  }
  file.dropPage(page);
  return s;
}

std::string streamObject(const std::string& data, const std::string& extra) {
  // Length counts the data alone, without the newline before endstream: "abc" gives 3.
  return "<< /Length " + std::to_string(data.size()) + (extra.empty() ? "" : " " + extra) + " >>\nstream\n" + data +
         "\nendstream";
}

std::string writePdf(const std::string& name, const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at its number; the first is 15, the size
    // of the two header lines.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char entry[32];
  for (size_t o : offsets) {
    // An entry must be exactly 20 bytes, hence the blank before the newline.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  const std::string path = testsupport::scratchDir() + "/" + name;
  testsupport::writeFile(path, pdf);
  return path;
}

std::string writePagePdf(const std::string& name, const std::string& content, const std::string& resources,
                         const std::vector<std::string>& extraObjects) {
  // The order fixes the object numbers that the references 2 0 R, 3 0 R and 4 0 R rely on.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources " + resources + " /Contents 4 0 R >>",
      streamObject(content),
  };
  for (const std::string& o : extraObjects) objects.push_back(o);
  return writePdf(name, objects);
}

}  // namespace texttest

}  // namespace vex
