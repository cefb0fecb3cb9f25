// vexdoc info FILE: what the engine knows about a document's structure, as
// "key: value" lines.
#include <cstdio>
#include <string>

#include "api/document_file.h"
#include "base/pdf_text.h"
#include "command.h"
#include "doc_args.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"

namespace vex {

namespace {

// An Info entry as UTF-8 text; empty when it is no string.
std::string metaText(PdfDocument* doc, const char* key) {
  // entry points into info's dictionary, so info has to stay uncleared until value has been
  // resolved from it.
  PdfObject info, value;
  if (doc->info.kind != KIND_NULL) resolveInto(doc, &info, &doc->info);
  const PdfObject* entry = info.kind == KIND_DICT ? dictFind(info.dict, key) : nullptr;
  if (entry != nullptr) resolveInto(doc, &value, entry);
  std::string out;
  if (value.kind == KIND_STRING) {
    const ByteString text = {value.length, value.bytes};
    // Three output bytes per input byte cover the worst growth, a single-byte character that needs
    // three in UTF-8. A 10-byte title gets 38 bytes, of which 37 are offered to the converter; the
    // string is then cut to the length it returns.
    out.assign(static_cast<size_t>(value.length) * 3 + 8, '\0');
    out.resize(static_cast<size_t>(pdfTextToUtf8(&text, &out[0], static_cast<int32_t>(out.size()) - 1)));
  }
  clearValue(&value);
  clearValue(&info);
  return out;
}

// The first match wins, so a linearized file whose table was rebuilt is still shown as
// "linearized", and a rebuilt one with a stream as "repaired".
const char* xrefKind(const DocHandle* h) {
  if (h->linearization >= LINEARIZED_ORDINARY) return "linearized";
  if (h->core.rebuildCount > 0) return "repaired";
  if (h->core.flags & DOC_FLAG_FIRST_STREAM) return "stream";
  return "table";
}

int runInfo(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  if (args.size() != 1) return commandError("usage: info FILE [--password P]");
  int code = d.open(args[0], false);
  DocumentFile& file = d.file;
  // Printed before the result is judged, so a failed open still reports its code; unless the file
  // was not found, the version and encryption lines follow as well.
  std::printf("open: %d\n", code);
  if (code == OPEN_CODE_NO_FILE) {
    std::fprintf(stderr, "vexdoc: cannot open %s\n", args[0].c_str());
    return 1;
  }
  if (file.version[0]) std::printf("version: %s\n", file.version);
  std::printf("encrypted: %s\n", file.securityFilter[0] ? "yes" : "no");
  if (file.securityFilter[0]) std::printf("security-filter: %s\n", file.securityFilter);
  // What follows reads the document handle, so it needs a successful open.
  if (code != OPEN_CODE_OK) return 1;
  DocHandle* h = file.handle;
  PdfDocument* doc = &h->core;
  std::printf("xref: %s\n", xrefKind(h));
  std::printf("linearization: %d\n", h->linearization);
  // The callback does nothing: the walk is made for the count it returns, and no object is loaded
  // by it.
  int64_t objects = forEachListedObject(doc, [](int32_t) {});
  std::printf("objects: %lld\n", static_cast<long long>(objects));
  std::printf("repaired-entries: %d\n", doc->repairedCount);
  if (doc->root.kind == KIND_REF) std::printf("root: %d %d R\n", doc->root.objNum, doc->root.gen);
  if (doc->info.kind == KIND_REF) std::printf("info: %d %d R\n", doc->info.objNum, doc->info.gen);
  std::printf("pages: %d\n", h->getPageCount());
  std::printf("title: %s\n", metaText(doc, "Title").c_str());
  std::printf("author: %s\n", metaText(doc, "Author").c_str());
  {
    // The name trees are loaded under the document's mutex, and before the three counts below that
    // read them.
    MutexHold hold(&h->mutex);
    h->loadNameTrees();
  }
  std::printf("labels: %d\n", h->pageLabels.totalCount());
  // Named destinations can sit in a name tree or in the catalog's older Dests dictionary; the sum
  // counts a name present in both twice.
  std::printf("dests: %d\n", h->destsTree.totalCount() + h->destsDict.count);
  std::printf("attachments: %d\n", h->embeddedFiles.totalCount());
  return 0;
}

CommandRegistration reg({"info", "FILE [--password P]", "open a PDF and print its structure as key: value lines", runInfo});

}  // namespace

}  // namespace vex
