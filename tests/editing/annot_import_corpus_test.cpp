// Corpus annotations exported as an application exports them (exportDict
// written as PDF object text), parsed from exactly those bytes and imported
// onto an unrotated and a Rotate 90 page of another document; after the save
// qpdf --check is clean and pikepdf shows every entry the export carried as
// in the source (numbers to the writer's precision; the points of lines,
// polygons and inks move with the rectangle), with the new P and F.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "annot_edit_doc.h"
#include "annot_entries_oracle.h"
#include "annots/pdf_annot.h"
#include "base/io_stream.h"
#include "base/object_writer.h"
#include "editing/annot_import.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

// The export side: the annotation's exportDict as PDF object text; "" when
// the kind does not export.
std::string exportData(PdfAnnotBase* annot) {
  PdfDict dict;
  if (annot == nullptr || !static_cast<PdfAnnot*>(annot)->exportDict(&dict)) return "";
  GrowableMemoryStream out;
  if (!writeDictionary(&dict, &out, nullptr)) return "";
  return std::string(reinterpret_cast<const char*>(out.data), out.end);
}

// Keys the import replaces or the export leaves out.
const std::set<std::string> kReanchored = {"objnum", "Rect", "P", "F", "AP", "AS", "Popup", "IRT", "R",
                                           "StructParent", "OC", "RC", "Parent"};

// The points of these move and scale with the new rectangle.
const std::set<std::string> kPlaced = {"L", "Vertices", "InkList", "Path"};

std::vector<std::string> kept(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    const std::string key = l.substr(0, l.find('='));
    if (!kReanchored.count(key) && !kPlaced.count(key)) out.push_back(l);
  }
  return out;
}

// Equal apart from numbers, which may differ by the writer's rounding.
bool sameEntry(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool numA = std::isdigit(static_cast<unsigned char>(a[i])) || a[i] == '-';
    const bool numB = std::isdigit(static_cast<unsigned char>(b[j])) || b[j] == '-';
    if (numA && numB && (i == 0 || std::strchr("[ =", a[i - 1]) != nullptr)) {
      char* endA = nullptr;
      char* endB = nullptr;
      const double x = std::strtod(a.c_str() + i, &endA), y = std::strtod(b.c_str() + j, &endB);
      if (std::fabs(x - y) > 0.006) return false;
      i = static_cast<size_t>(endA - a.c_str());
      j = static_cast<size_t>(endB - b.c_str());
      continue;
    }
    if (a[i] != b[j]) return false;
    ++i, ++j;
  }
  return i == a.size() && j == b.size();
}

TEST(AnnotImportCorpus, ExportedAnnotationsMoveToAnotherDocument) {
  const std::vector<std::string> sources = {
      "pdfjs/annotation-square-circle-without-appearance.pdf", "pdfjs/annotation-line-without-appearance.pdf",
      "pdfjs/annotation-ink-without-appearance.pdf", "pdfjs/annotation-polyline-polygon-without-appearance.pdf",
      "pdfjs/annotation-stamp.pdf", "pdfjs/annotation-text-without-popup.pdf",
      "pdfjs/annotation-squiggly.pdf"};
  if (testsupport::corpusDir().empty()) GTEST_SKIP() << "no shared corpus";
  struct Moved {
    std::string source;
    int index;
    int targetPage;
    int targetIndex;
  };
  std::vector<Moved> moved;
  AnnotEditDoc target;
  ASSERT_TRUE(target.open("annot_pages.pdf", "corpus_target.pdf"));
  PdfPage* pages[2] = {target.page(0), target.page(1)};  // Rotate 0 and 90
  for (const std::string& name : sources) {
    const std::string path = testsupport::corpusDir() + "/" + name;
    AnnotEditDoc source;
    if (!source.open(path, "source.pdf", true)) continue;  // the corpus may lack a file
    PdfPage* from = source.page(0);
    ASSERT_NE(from, nullptr) << name;
    for (int32_t i = 0; i < from->annotCount; ++i) {
      const std::string data = exportData(from->annots[i]);
      if (data.empty()) continue;
      SCOPED_TRACE(name + " #" + std::to_string(i));
      // Exactly the bytes, so that a read past them shows.
      std::unique_ptr<uint8_t[]> exact(new uint8_t[data.size()]);
      std::memcpy(exact.get(), data.data(), data.size());
      PdfDict dict;
      ASSERT_TRUE(parseAnnotData(exact.get(), static_cast<int64_t>(data.size()), &dict));
      const int k = static_cast<int>(moved.size());
      PdfPage* to = pages[k % 2];
      const int targetIndex = to->annotCount;
      const double y = 60 + (k % 10) * 20;
      ASSERT_NE(importAnnot(to, &dict, rectOf(60, y, 160, y + 15)).objNum, 0);
      moved.push_back({path, i, k % 2, targetIndex});
    }
  }
  if (moved.empty()) GTEST_SKIP() << "no corpus annotation exported";
  ASSERT_TRUE(target.save());
  EXPECT_EQ(qpdfProblems(target.path), "");
  if (!haveTool(kDebianPython)) GTEST_SKIP() << "no Debian python3 for pikepdf";
  std::map<std::string, std::map<int, std::vector<std::string>>> sourceEntries;
  const std::map<int, std::vector<std::string>> now[2] = {pageAnnotEntries(target.path, 0), pageAnnotEntries(target.path, 1)};
  for (const Moved& m : moved) {
    SCOPED_TRACE(m.source + " #" + std::to_string(m.index));
    if (!sourceEntries.count(m.source)) sourceEntries[m.source] = pageAnnotEntries(m.source, 0);
    const std::vector<std::string> was = kept(sourceEntries[m.source][m.index]);
    const auto at = now[m.targetPage].find(m.targetIndex);
    ASSERT_NE(at, now[m.targetPage].end());
    const std::vector<std::string> is = kept(at->second);
    ASSERT_FALSE(was.empty());
    ASSERT_EQ(was.size(), is.size()) << ::testing::PrintToString(was) << "\n" << ::testing::PrintToString(is);
    for (size_t k = 0; k < was.size(); ++k) EXPECT_TRUE(sameEntry(was[k], is[k])) << was[k] << "\n" << is[k];
    EXPECT_EQ(entryValue(at->second, "P"), "page" + std::to_string(m.targetPage));
    const std::string subtype = entryValue(at->second, "Subtype");
    const bool upright = subtype == "/Stamp" || subtype == "/Text" || subtype == "/FileAttachment";
    EXPECT_EQ(entryValue(at->second, "F"), upright && m.targetPage == 1 ? "20" : "4");
  }
}

}  // namespace
}  // namespace vex
