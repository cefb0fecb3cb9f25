/*
 * Builds small PDF files from object bodies and reads back destinations and page text through the
 * pdfinfo and pdftotext tools. The builders chain: addPages fills the map that buildFile then
 * serialises. The readers return empty results when their tool is missing.
 */
#include "nav_test_support.h"

#include <sstream>

#include "base/utf.h"
#include "pdf_builder.h"
#include "test_support.h"

namespace vex {

namespace navtest {

std::string buildFile(const std::map<int, std::string>& objects, const char* version) {
  PdfBuilder b(version);
  // Entry 0 goes in first, as a classic table begins with the free-list head; the map then
  // supplies the other numbers in ascending order.
  std::vector<int> nums = {0};
  for (const auto& o : objects) {
    b.object(o.first, o.second);
    nums.push_back(o.first);
  }
  const int64_t x = b.xrefTable(nums, "/Root 1 0 R");
  b.startxref(x);
  return b.data;
}

// Heights run 700, 701, 702 and so on, so a test can tell pages apart by size. Bodies already
// stored under these numbers are overwritten.
void addPages(std::map<int, std::string>* objects, int pagesNum, int first, int n) {
  std::string kids;
  for (int i = 0; i < n; ++i) {
    kids += std::to_string(first + i) + " 0 R ";
    (*objects)[first + i] = "<< /Type /Page /Parent " + std::to_string(pagesNum) + " 0 R /MediaBox [0 0 612 " +
                            std::to_string(700 + i) + "] >>";
  }
  (*objects)[pagesNum] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>";
}

std::vector<uint16_t> u16(const char* utf8) {
  // UTF-16 never needs more units than UTF-8 has bytes. The padding stays in the result: "A" gives
  // 3 elements, so size() is not the text length.
  std::vector<uint16_t> out(std::string(utf8).size() + 2);
  utf8ToUtf16(utf8, out.data(), static_cast<int32_t>(out.size()) - 1);
  return out;
}

// The string must outlive the view, so a temporary is good only within the calling expression.
ByteString bytes(const std::string& s) {
  ByteString b;
  b.length = static_cast<int32_t>(s.size());
  b.bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(s.data()));
  return b;
}

std::map<std::string, int> pdfinfoDests(const std::string& path) {
  std::map<std::string, int> out;
  std::string text;
  if (!testsupport::haveTool("pdfinfo") ||
      testsupport::runCommand("pdfinfo -dests " + testsupport::shellQuote(path) + " 2>/dev/null", &text) != 0) {
    return out;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t q1 = line.find('"');
    const size_t q2 = line.rfind('"');
    int page = 0;
    // Searching from both ends keeps quotes inside a name. A line with a single quote has q1 equal
    // to q2 and is skipped, as is one not starting with a page number.
    if (q1 == std::string::npos || q2 <= q1 || std::sscanf(line.c_str(), "%d", &page) != 1) continue;
    out[line.substr(q1 + 1, q2 - q1 - 1)] = page;
  }
  return out;
}

}  // namespace navtest


namespace navtest {

std::string pageText(const std::string& path, int page, const std::string& password) {
  std::string out;
  if (!testsupport::haveTool("pdftotext")) return out;
  // Without a password the option is left out entirely.
  const std::string pw = password.empty() ? "" : " -upw " + testsupport::shellQuote(password);
  testsupport::runCommand("pdftotext -q" + pw + " -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                              testsupport::shellQuote(path) + " - 2>/dev/null",
                          &out);
  return out;
}

}  // namespace navtest


}  // namespace vex
