// vexdoc text FILE [--page N]: the text of one page (or of every page) as
// the page's text readers give it: the extractor's units in record order as
// UTF-8, each 13/10 pair a newline, a form feed after every page. Other C0
// controls a font maps its codes to are left out, so that the form feed and
// the newlines stay the command's own. The text of annotations the page
// draws is read as drawn, generated appearances included: their font is
// this machine's annotation face, as for the drawing commands.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "page_engine.h"
#include "text/extract/page_text.h"
#include "text/extract/page_text_objs.h"
#include "text_setup.h"

namespace vex {

namespace {

// The page's text as UTF-8 with 13/10 pairs (and lone 13s) as newlines;
// C0 controls other than tab write nothing.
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
    if (u < 0x20 && u != 9) continue;
    // A surrogate pair is converted as one character.
    const int32_t len = i + 1 < n && u >= 0xD800 && u <= 0xDBFF ? 2 : 1;
    const int32_t bytes = recordsToUtf8(dev, i, len, buf.data(), 8);
    out.append(buf.data(), static_cast<size_t>(bytes));
    i += len - 1;
  }
  return out;
}

// One page's text, or false when the page cannot be read; *setUp whether
// reading it set up fonts (the document must then be opened again).
bool extractText(DocHandle* h, int32_t p, std::string* text, bool* setUp) {
  PdfPage* page = h->getPage(p);
  if (page == nullptr || !page->loadContent(nullptr)) {
    if (page != nullptr) h->releasePage(page);
    return false;
  }
  {
    PageTextObjs dev;
    const int32_t result = extractPageText(page, &dev, false, nullptr);
    if (result > 0) std::fprintf(stderr, "vexdoc: page %d: content stopped at a malformed operator\n", p + 1);
    *text = pageText(dev);
    *setUp = setUpForPageText(page, dev);
  }
  page->unloadContent();
  h->releasePage(page);
  return true;
}

int runText(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args = rawArgs;
  EngineContext engine;
  setupPageEngine(&engine, false);
  auto doc = std::make_unique<CommandDocument>();
  const std::vector<std::string> optionArgs = args;
  if (!doc->takeOptions(&args)) return 1;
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
  if (doc->open(file, true, &engine) != 0) return 1;
  const int32_t count = doc->file.handle->getPageCount();
  if (pageNumber > count)
    return commandError("page " + std::to_string(pageNumber) + " does not exist (the document has " +
                        std::to_string(count) + ")");
  const int32_t first = pageNumber > 0 ? pageNumber - 1 : 0;
  const int32_t last = pageNumber > 0 ? pageNumber : count;
  int status = 0;
  for (int32_t p = first; p < last; ++p) {
    std::string text;
    bool reopen = false;
    bool read = extractText(doc->file.handle, p, &text, &reopen);
    if (read && reopen) {
      // The document's fonts keep the values they were loaded with: open it
      // again so that they are loaded anew with the outlines and faces there.
      auto again = std::make_unique<CommandDocument>();
      std::vector<std::string> a = optionArgs;
      if (again->takeOptions(&a) && again->open(file, false, &engine) == 0) {
        doc = std::move(again);
        read = extractText(doc->file.handle, p, &text, &reopen);
      }
    }
    if (!read) {
      std::fprintf(stderr, "vexdoc: page %d cannot be read\n", p + 1);
      status = 1;
      continue;
    }
    text += "\n\f";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  return status;
}

CommandRegistration reg({"text", "FILE [--page N]",
                         "print the text of a page (every page by default) in record order", runText});

}  // namespace

}  // namespace vex
