/*
 * Ties the end of a recorded document to the last page entry that names it. Giving back a document
 * with pages still held only marks it dropped; the releasePage call that removes the last of those
 * entries destroys it. The same page may be entered several times, each entry standing for one
 * reference and one content load.
 */
#include "script/script_registry.h"

#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "base/io_stream.h"

namespace vex {

Status ScriptRegistry::holdPage(DocHandle* doc, PdfPage* page) {
  if (doc == nullptr || page == nullptr) return Status::failed;
  return pages_.append(PageHold{doc, page}) ? Status::ok : Status::noMemory;
}

Status ScriptRegistry::holdDocument(DocHandle* doc, IoStream* stream) {
  if (doc == nullptr) return Status::failed;
  // Dropped entries count too: their document is still alive, and a second entry would delete it
  // twice.
  for (const DocHold& d : docs_) {
    if (d.doc == doc) return Status::failed;
  }
  if (!docs_.append(DocHold{doc, stream, false, nextSerial_})) return Status::noMemory;
  nextSerial_++;
  return Status::ok;
}

uint64_t ScriptRegistry::documentSerial(const DocHandle* doc) const {
  if (doc == nullptr) return 0;
  for (const DocHold& d : docs_) {
    if (d.doc == doc) return d.dropped ? 0 : d.serial;
  }
  return 0;
}

bool ScriptRegistry::pagesOf(const DocHandle* doc) const {
  for (const PageHold& p : pages_) {
    if (p.doc == doc) return true;
  }
  return false;
}

void ScriptRegistry::destroyDocumentAt(int32_t index) {
  DocHold d = docs_[index];
  docs_.removeAt(index);
  d.doc->close();
  delete d.doc;
  delete d.stream;  // nothing in the document's teardown reads it
}

bool ScriptRegistry::releasePage(DocHandle* doc, PdfPage* page) {
  // Objects tend to go in the reverse order of their making.
  for (int32_t i = pages_.size() - 1; i >= 0; --i) {
    if (pages_[i].doc != doc || pages_[i].page != page) continue;
    // Removed before the check below, so pagesOf sees only the entries that remain.
    pages_.removeAt(i);
    releasePageContent(doc, page);
    doc->releasePage(page);
    if (!pagesOf(doc)) {
      for (int32_t j = 0; j < docs_.size(); ++j) {
        if (docs_[j].doc == doc && docs_[j].dropped) {
          destroyDocumentAt(j);
          break;
        }
      }
    }
    return true;
  }
  return false;
}

bool ScriptRegistry::releaseDocument(DocHandle* doc) {
  for (int32_t i = 0; i < docs_.size(); ++i) {
    if (docs_[i].doc != doc || docs_[i].dropped) continue;
    if (pagesOf(doc)) docs_[i].dropped = true;
    else destroyDocumentAt(i);
    return true;
  }
  return false;
}

void ScriptRegistry::releaseAll() {
  // Each page entry needs its DocHandle alive to be given back, so documents wait until this list
  // is empty, dropped or not.
  while (!pages_.empty()) {
    const PageHold p = pages_.back();
    pages_.popBack();
    releasePageContent(p.doc, p.page);
    p.doc->releasePage(p.page);
  }
  while (!docs_.empty()) destroyDocumentAt(docs_.size() - 1);
}

}  // namespace vex
