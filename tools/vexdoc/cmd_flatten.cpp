// vexdoc flatten IN OUT [--page N] [--annot I]: draws annotations into their
// pages' content and removes them (every page, one page, or annotation I of
// the page's list, counted from 0); OUT is IN with an incremental update.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "command.h"
#include "doc_args.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "editing/page_flatten.h"
#include "open_options.h"
#include "page_engine.h"

namespace vex {

namespace {

constexpr const char* kUsage = "usage: flatten IN OUT [--page N] [--annot I]";

// Flattens on page index p (from 0): all its annotations, or the one at
// annot; false with a message when refused.
bool flattenPage(DocHandle* h, int32_t p, int32_t annot) {
  PdfPage* page = h->getPage(p);
  if (page == nullptr || loadPageContent(h, page, nullptr) == 0) {
    if (page != nullptr) h->releasePage(page);
    return commandError("page " + std::to_string(p + 1) + " cannot be read"), false;
  }
  bool ok;
  {
    MutexHold hold(&h->mutex);
    if (annot < 0) {
      ok = flattenAnnots(page);
    } else {
      ok = annot < page->annotCount && flattenAnnot(page, page->annots[annot]);
    }
  }
  releasePageContent(h, page);
  h->releasePage(page);
  if (!ok) commandError("page " + std::to_string(p + 1) + ": nothing was flattened");
  return ok;
}

int runFlatten(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args = rawArgs;
  UpdateOutput output;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  std::vector<std::string> plain;
  int32_t pageNumber = 0, annot = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--page" && i + 1 < args.size()) {
      pageNumber = std::atoi(args[++i].c_str());
      if (pageNumber < 1) return commandError("--page takes a page number from 1");
    } else if (args[i] == "--annot" && i + 1 < args.size()) {
      annot = std::atoi(args[++i].c_str());
      if (annot < 0) return commandError("--annot takes an index from 0");
    } else if (args[i].rfind("--", 0) == 0) {
      return commandError(kUsage);
    } else {
      plain.push_back(args[i]);
    }
  }
  if (plain.size() != 2) return commandError(kUsage);
  if (annot >= 0 && pageNumber == 0) return commandError("--annot needs --page");
  const std::string in = plain[0], out = plain[1];
  if (in == out) return commandError("IN and OUT must differ");
  EngineContext engine;
  setupPageEngine(&engine, false);
  if (!output.open(&d, in, out, &engine)) return 1;
  DocHandle* h = d.file.handle;
  const int32_t count = h->getPageCount();
  if (pageNumber > count) return commandError("page " + std::to_string(pageNumber) + " does not exist");
  const int32_t first = pageNumber > 0 ? pageNumber - 1 : 0, last = pageNumber > 0 ? pageNumber : count;
  for (int32_t p = first; p < last; ++p)
    if (!flattenPage(h, p, annot)) return 1;
  if (!output.save(&d)) return 1;
  std::printf("saved: %s (flattened, incremental)\n", out.c_str());
  return 0;
}

CommandRegistration reg({"flatten", "IN OUT [--page N] [--annot I]",
                         "draw annotations into the page content and remove them (incremental save)", runFlatten, true});

}  // namespace

}  // namespace vex
