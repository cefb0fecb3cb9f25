// vexdoc xfdf FILE [--page N]: the annotations of every page (or of page N,
// counted from 1) as an XFDF document on stdout: the XML declaration, the
// xfdf root and an annots element holding each annotation's element, whose
// page attribute counts from 0. Annotations of classes without an element
// are passed over; an element that cannot be made is told on stderr.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "annots/pdf_annot.h"
#include "annots/xfdf_writer.h"
#include "api/doc_handle.h"
#include "base/io_stream.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "page_engine.h"

namespace vex {

namespace {

// stdout as an output stream (never closed here).
class StdoutStream : public IoStream {
 public:
  int64_t getSize() override { return 0; }
  int64_t tell() override { return 0; }
  int seek(int origin, int64_t offset) override { return (void)origin, (void)offset, 0; }
  int64_t read(void* dest, int64_t count) override { return (void)dest, (void)count, 0; }
  int64_t write(const void* src, int64_t count) override {
    if (count <= 0) return 0;
    return static_cast<int64_t>(std::fwrite(src, 1, static_cast<size_t>(count), stdout));
  }
  int flush() override { return std::fflush(stdout); }
};

constexpr const char* kUsage = "usage: xfdf FILE [--page N]";

int runXfdf(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args = rawArgs;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  std::string path;
  int32_t onlyPage = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--page" && i + 1 < args.size()) {
      onlyPage = std::atoi(args[++i].c_str());
      if (onlyPage < 1) return commandError("--page takes a page number from 1");
    } else if (args[i].rfind("--", 0) == 0 || !path.empty()) {
      return commandError(kUsage);
    } else {
      path = args[i];
    }
  }
  if (path.empty()) return commandError(kUsage);

  EngineContext engine;
  setupPageEngine(&engine, false);
  if (d.open(path, true, &engine) != OPEN_CODE_OK) return 1;
  DocHandle* h = d.file.handle;
  const int32_t count = h->getPageCount();
  if (onlyPage > count)
    return commandError("page " + std::to_string(onlyPage) + " does not exist (the document has " +
                        std::to_string(count) + ")");
  const int32_t first = onlyPage > 0 ? onlyPage - 1 : 0, last = onlyPage > 0 ? onlyPage : count;

  StdoutStream out;
  if (writeXfdfStart(&out) != Status::ok) return commandError("writing to stdout failed");
  int status = 0;
  for (int32_t i = first; i < last; ++i) {
    PdfPage* page = h->getPage(i);
    if (page == nullptr || page->loadContent(nullptr) != 1) {
      std::fprintf(stderr, "vexdoc: page %d cannot be read\n", i + 1);
      h->releasePage(page);
      status = 1;
      continue;
    }
    for (int32_t k = 0; k < page->annotCount; ++k) {
      PdfAnnot* a = static_cast<PdfAnnot*>(page->annots[k]);
      if (a == nullptr) continue;
      const Status s = writeAnnotXfdf(a, i, &out);
      if (s == Status::ioError) {
        page->unloadContent();
        h->releasePage(page);
        return commandError("writing to stdout failed");
      }
      if (s != Status::ok && s != Status::unsupported) {
        std::fprintf(stderr, "vexdoc: page %d annotation %d: no element (%s)\n", i + 1, k, statusName(s));
        if (s != Status::failed) status = 1;
      }
    }
    page->unloadContent();
    h->releasePage(page);
  }
  if (writeXfdfEnd(&out) != Status::ok || out.flush() != 0) return commandError("writing to stdout failed");
  return status;
}

CommandRegistration reg({"xfdf", "FILE [--page N] [--password P]",
                         "the annotations as an XFDF document on stdout (page attributes count from 0)", runXfdf, true});

}  // namespace

}  // namespace vex
