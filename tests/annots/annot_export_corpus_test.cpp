// exportDict over the corpus: every exportable annotation (that loading did
// not rewrite) of the files that have annotations (one in four unless VEX_FULL_CORPUS=1, at most 20 pages
// a file) exports the dictionary pikepdf reads without the page-bound keys,
// references resolved (tests/annots/export_canon.py brings pikepdf's side to
// the same canonical text). Skipped where the corpus or pikepdf is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "annot_test_engine.h"
#include "annots/pdf_annot.h"
#include "base/pdf_object.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace testsupport;

constexpr int kSampleEvery = 4;
constexpr int32_t kMaxPages = 20;

bool changed(PdfDocument* doc, int32_t objNum) {
  for (const ChangedObject& c : doc->changed)
    if (c.objNum == objNum) return true;
  return false;
}

// The canonical text of export_canon.py.
std::string canon(const PdfObject* v) {
  char text[64];
  switch (v->kind) {
    case KIND_BOOL: return v->boolValue ? "true" : "false";
    case KIND_INT:
    case KIND_REAL: {
      // At most three decimals, trailing zeros dropped.
      const double d = v->kind == KIND_INT ? v->intValue : static_cast<double>(v->real) / FIXED26_ONE;
      std::snprintf(text, sizeof text, "%.3f", d);
      std::string s = text;
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
      return s == "-0" ? "0" : s;
    }
    case KIND_NAME: return std::string("/") + v->name;
    case KIND_STRING: {
      std::string out = "<";
      for (int32_t i = 0; i < v->length; ++i) {
        std::snprintf(text, sizeof text, "%02x", v->bytes[i]);
        out += text;
      }
      return out + ">";
    }
    case KIND_ARRAY: {
      std::string out = "[";
      for (int32_t i = 0; i < v->array->count; ++i) out += (i ? " " : "") + canon(&v->array->items[i]);
      return out + "]";
    }
    case KIND_DICT: {
      std::string out = "<<";
      for (int32_t i = 0; i < v->dict->count; ++i)
        out += std::string(i ? " /" : "/") + v->dict->entries[i]->key() + " " + canon(&v->dict->entries[i]->value);
      return out + ">>";
    }
    default: return "?";
  }
}

TEST(AnnotExportCorpus, ExportEqualsPikepdfsDictionary) {
  const std::vector<std::string> files = corpusFiles("", ".pdf");
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pikepdf";
  const char* fullEnv = std::getenv("VEX_FULL_CORPUS");
  const bool full = fullEnv != nullptr && *fullEnv != 0 && *fullEnv != '0';
  const std::string listPath = scratchDir() + "/exports.tsv";
  FILE* list = std::fopen(listPath.c_str(), "w");
  ASSERT_NE(list, nullptr);
  int32_t index = 0, exported = 0;
  for (const std::string& f : files) {
    if (!annottest::fileHasAnnots(f)) continue;
    if (!full && index++ % kSampleEvery != 0) continue;
    EngineContext engine;
    annottest::annotEngine(&engine);
    rendertest::FixtureFile file;
    if (file.open(f.c_str(), &engine) != 0) continue;
    const int32_t pages = std::min(file.pageCount(), kMaxPages);
    for (int32_t p = 0; p < pages; ++p) {
      PdfPage* page = file.takePage(p);
      if (page == nullptr) continue;
      if (page->loadContent(nullptr) == 1) {
        for (int32_t i = 0; i < page->annotCount; ++i) {
          auto* a = static_cast<PdfAnnot*>(page->annots[i]);
          PdfObject out;
          out.kind = KIND_DICT;
          PdfDict dict;
          // Loading rewrote notes and attachments that had no appearance
          // (C, CA, Rect): the file no longer says what the document does.
          if (a == nullptr || changed(file.doc(), a->refNum)) continue;
          if (!a->exportDict(&dict)) continue;
          out.dict = &dict;
          std::fprintf(list, "%s\t%d\t%d\t%s\n", f.c_str(), p, i, canon(&out).c_str());
          out.dict = nullptr;
          ++exported;
        }
        page->unloadContent();
      }
      file.dropPage(page);
    }
  }
  std::fclose(list);
  std::string report;
  ASSERT_EQ(runCommand("/usr/bin/python3 " + shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/annots/export_canon.py") +
                           " " + shellQuote(listPath),
                       &report),
            0);
  const size_t last = report.rfind('\n', report.size() - 2);
  const std::string summary = report.substr(last == std::string::npos ? 0 : last + 1);
  EXPECT_NE(summary.find(" 0 differ"), std::string::npos) << report.substr(0, 4000);
  std::printf("exports: %d written, %s", exported, summary.c_str());
}

}  // namespace
}  // namespace vex
