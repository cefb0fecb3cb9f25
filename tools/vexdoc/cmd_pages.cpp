// vexdoc pages FILE [--password P]: one line per page with its displayed size (as the
// page-size cache keeps it, after rotation), rotation, MediaBox and CropBox.
#include <cstdio>
#include <string>

#include "api/document_file.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"

namespace vex {

namespace {

// Hundredths as plain decimal without trailing zeros: 61200 -> "612",
// 59528 -> "595.28", -1050 -> "-10.5".
std::string decimal(int64_t hundredthsValue) {
  // The value is negated in unsigned arithmetic, so even the smallest int64_t has a magnitude that
  // fits. For -1050, v is 1050, which gives "-10" here and ".5" from the fraction below.
  const bool negative = hundredthsValue < 0;
  const uint64_t v = negative ? 0 - static_cast<uint64_t>(hundredthsValue) : static_cast<uint64_t>(hundredthsValue);
  std::string s = (negative ? "-" : "") + std::to_string(v / 100);
  const unsigned frac = static_cast<unsigned>(v % 100);
  // Two digits are printed first so that a leading zero survives: 61205 gives "612.05", while
  // 61250 gives "50", cut to "5", so "612.5". A zero fraction adds no point at all.
  if (frac != 0) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02u", frac);
    std::string f = buf;
    if (f[1] == '0') f.resize(1);
    s += "." + f;
  }
  return s;
}

std::string box(const FixedRect& r) {
  return decimal(hundredths(r.x0)) + " " + decimal(hundredths(r.y0)) + " " + decimal(hundredths(r.x1)) + " " +
         decimal(hundredths(r.y1));
}

int runPages(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  // An argument that still starts with "--" after takeOptions is an option this command does not
  // know, so it is refused and not opened as a file.
  if (args.size() != 1 || args[0].rfind("--", 0) == 0) return commandError("usage: pages FILE [--password P]");
  if (d.open(args[0], true) != OPEN_CODE_OK) return 1;
  DocHandle* h = d.file.handle;
  int32_t maxW, maxH;
  const int32_t n = h->getPageCount();
  // Fills the cache that getCachedPageSize reads in the loop, so it has to come first. The two
  // maxima it takes are not used here.
  h->fillPageSizes(&maxW, &maxH);
  for (int32_t i = 0; i < n; ++i) {
    int32_t w = 0, ht = 0;
    h->getCachedPageSize(i, &w, &ht);
    PdfPage* page = h->getPage(i);
    // The size comes from the cache, so a page that cannot be had still gets its line, and the
    // listing goes on with the next one.
    if (page == nullptr) {
      std::printf("page %d size %s %s missing\n", i + 1, decimal(w).c_str(), decimal(ht).c_str());
      continue;
    }
    std::printf("page %d size %s %s rotate %d media %s crop %s\n", i + 1, decimal(w).c_str(), decimal(ht).c_str(),
                page->rotate, box(page->mediaBox).c_str(), box(page->cropBox).c_str());
    h->releasePage(page);
  }
  return 0;
}

CommandRegistration reg({"pages", "FILE [--password P]", "print each page's size, rotation, MediaBox and CropBox", runPages});

}  // namespace

}  // namespace vex
