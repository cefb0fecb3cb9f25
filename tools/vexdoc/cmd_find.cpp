// vexdoc find FILE --page N KEY [--case] [--word] [--blanks]: searches one
// page's characters as a viewer's search box does and prints each match's
// record range, its text and the boxes of its characters (page space,
// points). --blanks uses the non-overlapping search in which a blank
// matches a blank with the line ends after it, and the page's blanks are
// passed over between key characters.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "base/utf.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "page_engine.h"
#include "text/extract/page_text.h"
#include "text/extract/page_text_objs.h"
#include "text/search/text_search.h"
#include "text_setup.h"

namespace vex {

namespace {

constexpr const char* kUsage = "usage: find FILE --page N KEY [--case] [--word] [--blanks]";

// Page index of the document loaded with its text read into objs, or null
// when the page cannot be read.
PdfPage* readPage(DocHandle* h, int32_t index, PageTextObjs* objs) {
  PdfPage* page = h->getPage(index);
  if (page == nullptr || !page->loadContent(nullptr)) {
    if (page != nullptr) h->releasePage(page);
    return nullptr;
  }
  (void)extractPageText(page, objs, false, nullptr);
  return page;
}

int runFind(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args = rawArgs;
  EngineContext engine;
  setupPageEngine(&engine, false);
  auto doc = std::make_unique<CommandDocument>();
  const std::vector<std::string> optionArgs = args;
  if (!doc->takeOptions(&args)) return 1;
  std::string file, key;
  bool haveKey = false, matchCase = false, word = false, blanks = false;
  int32_t pageNumber = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--page" && i + 1 < args.size()) {
      pageNumber = std::atoi(args[++i].c_str());
      if (pageNumber < 1) return commandError("--page takes a page number from 1");
    } else if (args[i] == "--case") {
      matchCase = true;
    } else if (args[i] == "--word") {
      word = true;
    } else if (args[i] == "--blanks") {
      blanks = true;
    } else if (args[i].rfind("--", 0) == 0) {
      return commandError(kUsage);
    } else if (file.empty()) {
      file = args[i];
    } else if (!haveKey) {
      key = args[i];
      haveKey = true;
    } else {
      return commandError(kUsage);
    }
  }
  if (file.empty() || !haveKey) return commandError(kUsage);
  if (doc->open(file, true, &engine) != 0) return 1;
  DocHandle* h = doc->file.handle;
  if (pageNumber > h->getPageCount()) return commandError("page " + std::to_string(pageNumber) + " does not exist");
  auto objs = std::make_unique<PageTextObjs>();
  PdfPage* page = readPage(h, pageNumber - 1, objs.get());
  if (page == nullptr) return commandError("the page cannot be read");
  if (setUpForPageText(page, *objs)) {
    // The text is searched as vexdoc text reads it: with the fonts set up
    // now, in the document opened again (its fonts keep what they were
    // loaded with).
    auto again = std::make_unique<CommandDocument>();
    std::vector<std::string> a = optionArgs;
    if (again->takeOptions(&a) && again->open(file, false, &engine) == 0) {
      objs = std::make_unique<PageTextObjs>();
      page->unloadContent();
      h->releasePage(page);
      doc = std::move(again);
      h = doc->file.handle;
      page = readPage(h, pageNumber - 1, objs.get());
      if (page == nullptr) return commandError("the page cannot be read");
    }
  }
  const PageTextObjs& records = *objs;
  std::vector<uint16_t> keyUnits(key.size() + 1);
  const int32_t n = utf8ToUtf16(key.c_str(), keyUnits.data(), static_cast<int32_t>(key.size()));
  std::vector<uint16_t> units(static_cast<size_t>(records.recordCount()));
  for (int32_t i = 0; i < records.recordCount(); ++i) units[static_cast<size_t>(i)] = records.record(i)->unicode & 0xFFFF;
  SearchResult result;
  if (blanks)
    searchBlanks(units.data(), records.recordCount(), keyUnits.data(), n, matchCase, word, true, result);
  else
    searchPlain(units.data(), records.recordCount(), keyUnits.data(), n, matchCase, word, result);
  std::printf("matches: %d\n", result.matches.size());
  std::vector<char> text;
  for (const SearchMatch& m : result.matches) {
    text.assign(static_cast<size_t>(m.end - m.first) * 4 + 8, 0);
    recordsToUtf8(records, m.first, m.end - m.first, text.data(), static_cast<int32_t>(text.size()) - 1);
    std::printf("%d-%d \"%s\"", m.first, m.end, text.data());
    for (int32_t i = m.first; i < m.end; ++i) {
      const CharRecord* r = records.record(i);
      std::printf(" [%.2f %.2f %.2f %.2f]", r->x0 / 100.0, r->y0 / 100.0, r->x1 / 100.0, r->y1 / 100.0);
    }
    std::printf("\n");
  }
  if (result.truncated) std::fprintf(stderr, "vexdoc: memory ran out; the matches above were found first\n");
  page->unloadContent();
  h->releasePage(page);
  return 0;
}

CommandRegistration reg({"find", "FILE --page N KEY [--case] [--word] [--blanks]",
                         "search one page's text and print each match's range, text and boxes", runFind});

}  // namespace

}  // namespace vex
