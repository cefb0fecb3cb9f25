// What the script objects of one run hold outside the engine heap: page
// references with a load of their content (Field and Annot objects) and the
// documents scripts make or open (with their own streams). Finalizers give
// entries back one by one; the end of the run, and the exit after a fatal
// engine error, give back what is left. A document outlives the page entries
// taken from it whatever order their objects are finalised in.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/status.h"

namespace vex {

class DocHandle;
class IoStream;
class PdfPage;

class ScriptRegistry {
 public:
  ScriptRegistry() = default;
  ~ScriptRegistry() { releaseAll(); }
  ScriptRegistry(const ScriptRegistry&) = delete;
  ScriptRegistry& operator=(const ScriptRegistry&) = delete;

  // Records one page reference and one content load the caller took
  // (DocHandle::getPage, loadPageContent). On failure the caller still owns them.
  Status holdPage(DocHandle* doc, PdfPage* page);
  // Records a document a script made, with its own stream (may be null);
  // on failure the caller still owns both.
  Status holdDocument(DocHandle* doc, IoStream* stream);
  // The serial a recorded document was given, while it is recorded and not
  // given back; 0 otherwise. Objects that keep a document keep its serial
  // too and compare it on every use: once the document is given back they
  // are dead, even when a later document comes to the same address. The
  // document of the run is not recorded; kRunDocumentSerial stands for it.
  uint64_t documentSerial(const DocHandle* doc) const;
  static constexpr uint64_t kRunDocumentSerial = 1;

  // Gives back one recorded page entry: false when none matches.
  bool releasePage(DocHandle* doc, PdfPage* page);
  // Closes and frees a recorded document, or marks it to go with its last
  // page entry: false when it is not recorded (or already given back).
  bool releaseDocument(DocHandle* doc);
  // Pages first, then documents.
  void releaseAll();

  int32_t pageCount() const { return pages_.size(); }
  int32_t documentCount() const { return docs_.size(); }

 private:
  struct PageHold {
    DocHandle* doc;
    PdfPage* page;
  };
  struct DocHold {
    DocHandle* doc;
    IoStream* stream;
    bool dropped;  // given back while pages of it were held
    uint64_t serial;
  };
  bool pagesOf(const DocHandle* doc) const;
  void destroyDocumentAt(int32_t index);

  GrowArray<PageHold> pages_;
  GrowArray<DocHold> docs_;
  uint64_t nextSerial_ = kRunDocumentSerial + 1;
};

}  // namespace vex
