// vexdoc outline FILE: the document's outline, one item a line in document
// order, indented two spaces per level, with the page it leads to (from 1)
// or its URI.
#include <cstdio>
#include <string>

#include "base/pdf_text.h"
#include "command.h"
#include "doc_args.h"
#include "document/navigation/outline.h"

namespace vex {

namespace {

std::string titleText(const ByteString& title) {
  std::string out(static_cast<size_t>(title.length) * 3 + 8, '\0');
  const int32_t n = pdfTextToUtf8(&title, &out[0], static_cast<int32_t>(out.size()) - 1);
  out.resize(static_cast<size_t>(n));
  return out;
}

void printItems(DocHandle* h, OutlineItem* first) {
  // Depth first without recursion: the next sibling, else the nearest
  // ancestor's next sibling.
  int depth = 0;
  OutlineItem* item = first;
  while (item != nullptr) {
    std::printf("%s%s", std::string(static_cast<size_t>(depth) * 2, ' ').c_str(), titleText(item->title).c_str());
    Fixed26 position = 0;
    const int32_t page = h->getOutlineDest(item, &position);
    ByteString uri;
    if (page >= 0) {
      std::printf(" -> page %d", page + 1);
    } else if (DocHandle::getOutlineURI(item, &uri) == 1) {
      std::printf(" -> uri %.*s", uri.length, reinterpret_cast<const char*>(uri.bytes));
      clearByteString(&uri);
    }
    std::printf("\n");
    if (item->first != nullptr) {
      item = item->first;
      ++depth;
      continue;
    }
    while (item != nullptr && item->nextSibling == nullptr) {
      item = item->parent;
      --depth;
    }
    if (item != nullptr) item = item->nextSibling;
  }
}

int runOutline(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  if (args.size() != 1) return commandError("usage: outline FILE [--password P]");
  if (d.open(args[0], true) != OPEN_CODE_OK) return 1;
  DocHandle* h = d.file.handle;
  printItems(h, h->getOutlineRoot());
  return 0;
}

CommandRegistration reg({"outline", "FILE [--password P]", "print the outline: titles, pages and URIs", runOutline});

}  // namespace

}  // namespace vex
