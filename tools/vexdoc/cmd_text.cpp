// vexdoc text FILE [--page N]: the text of one page (or of every page) as
// the page's text readers give it: the extractor's units in record order as
// UTF-8, each 13/10 pair a newline, a form feed after every page.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "page_engine.h"
#include "text/extract/page_text.h"
#include "text/extract/page_text_objs.h"

namespace vex {

namespace {

// The page's text as UTF-8 with 13/10 pairs (and lone 13s) as newlines.
std::string pageText(const PageTextObjs& dev) {
  std::string out;
  const int32_t n = dev.recordCount();
  std::vector<char> buf(16);
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t u = dev.record(i)->unicode;
    if (u == 13) {
      out += '\n';
      if (i + 1 < n && dev.record(i + 1)->unicode == 10) ++i;
      continue;
    }
    // A surrogate pair is converted as one character.
    const int32_t len = i + 1 < n && u >= 0xD800 && u <= 0xDBFF ? 2 : 1;
    const int32_t bytes = recordsToUtf8(dev, i, len, buf.data(), 8);
    out.append(buf.data(), static_cast<size_t>(bytes));
    i += len - 1;
  }
  return out;
}

int runText(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args = rawArgs;
  EngineContext engine;
  setupPageEngine(&engine, false);
  CommandDocument doc;
  if (!doc.takeOptions(&args)) return 1;
  std::string file;
  int32_t pageNumber = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--page" && i + 1 < args.size()) {
      pageNumber = std::atoi(args[++i].c_str());
      if (pageNumber < 1) return commandError("--page takes a page number from 1");
    } else if (args[i].rfind("--", 0) == 0 || !file.empty()) {
      return commandError("usage: text FILE [--page N]");
    } else {
      file = args[i];
    }
  }
  if (file.empty()) return commandError("usage: text FILE [--page N]");
  if (doc.open(file, true, &engine) != 0) return 1;
  DocHandle* h = doc.file.handle;
  const int32_t count = h->getPageCount();
  if (pageNumber > count)
    return commandError("page " + std::to_string(pageNumber) + " does not exist (the document has " +
                        std::to_string(count) + ")");
  const int32_t first = pageNumber > 0 ? pageNumber - 1 : 0;
  const int32_t last = pageNumber > 0 ? pageNumber : count;
  int status = 0;
  for (int32_t p = first; p < last; ++p) {
    PdfPage* page = h->getPage(p);
    if (page == nullptr || !page->loadContent(nullptr)) {
      if (page != nullptr) h->releasePage(page);
      std::fprintf(stderr, "vexdoc: page %d cannot be read\n", p + 1);
      status = 1;
      continue;
    }
    std::string text;
    {
      PageTextObjs dev;
      const int32_t result = extractPageText(page, &dev, false, nullptr);
      if (result > 0) std::fprintf(stderr, "vexdoc: page %d: content stopped at a malformed operator\n", p + 1);
      text = pageText(dev);
    }
    page->unloadContent();
    h->releasePage(page);
    text += "\n\f";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  return status;
}

CommandRegistration reg({"text", "FILE [--page N]",
                         "print the text of a page (every page by default) in record order", runText});

}  // namespace

}  // namespace vex
