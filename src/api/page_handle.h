// The object behind a Java Page handle and the three operations through
// which every user of a page's content (rendering, thumbnails, text, the
// viewer, scripts) loads it, replays it and lets it go, each under the
// document mutex. The status word is shared with renderCancel on other
// threads: bit 0 finished, bit 1 cancelled.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/geometry.h"
#include "text/extract/page_text_objs.h"
#include "text/reflow/page_reflower.h"

namespace vex {

class DocHandle;
class PdfPage;
class Raster32;
class RenderDeviceBase;

struct PageHandle {
  DocHandle* doc;  // not owned
  PdfPage* page;   // one reference held; null when the index had no page
  int32_t index;
  int32_t contentLoaded;  // result of this handle's loadPageContent; 0 until then
  int32_t textExtracted;  // 1 once a character extraction finished
  std::unique_ptr<PageTextObjs> textObjs;  // the page's characters, from the first objsStart
  std::unique_ptr<PageReflower> reflower;  // the last reflowStart's layout
  // Held by the calls that build the characters or the layout (objsStart,
  // reflowStart) for their whole run, and by every call that reads them:
  // two threads with one handle take turns instead of freeing the records
  // the other is filling or reading. Taken before the document mutex.
  std::recursive_mutex recordsLock;
  std::atomic<int32_t> status;
};

// A new handle over page (its one reference passes to the handle), all
// words 0; null when memory runs out, and the reference is then released.
PageHandle* newPageHandle(DocHandle* doc, PdfPage* page, int32_t index);

// One more use of the page's content, loading it on the first use: 1, or 0
// for a null page or a load cancelled through the status word.
int32_t loadPageContent(DocHandle* doc, PdfPage* page, std::atomic<int32_t>* status);
// One use less; the content goes with the last.
void releasePageContent(DocHandle* doc, PdfPage* page);
// Replays the page (and its visible annotations when drawAnnots) on the
// device under the page matrix followed by matrix: 0 completed (a null page
// has nothing to draw), 5 cancelled or failed.
int32_t renderPage(DocHandle* doc, PdfPage* page, RenderDeviceBase* device, const Matrix& matrix, bool drawAnnots,
                   std::atomic<int32_t>* status);
// Draws the page's embedded thumbnail centred into the target (bytes R and
// B exchanged inside the rectangle written to out); nonzero when drawn.
int32_t renderPageThumb(DocHandle* doc, PdfPage* page, Raster32* target, int32_t out[4]);

}  // namespace vex
