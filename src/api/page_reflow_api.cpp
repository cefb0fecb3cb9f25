/*
 * Replays a page into a PageReflower, which stands in as the render device and so gathers text and
 * pictures instead of painting, then lays them out for a column. The layout stays on the handle
 * for drawing and reading until the next start replaces it.
 */
#include "api/page_reflow_api.h"

#include <new>

#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "text/reflow/reflow_draw.h"
#include "text/reflow/reflow_layout.h"

namespace vex {

Fixed26 apiReflowStart(PageHandle* p, Fixed26 width, Fixed26 scale, bool pictures) {
  if (p == nullptr || p->page == nullptr) return 0;
  // A new layout replaces the last one entirely (its pictures and paragraphs
  // belong to the old scale).
  p->reflower.reset(new (std::nothrow) PageReflower);
  if (!p->reflower) return 0;
  PageReflower* dev = p->reflower.get();
  dev->collectPictures = pictures ? 1 : 0;
  // A cancel bit left by an earlier run would make the load below give up.
  p->status.store(0, std::memory_order_release);
  if (p->contentLoaded == 0) p->contentLoaded = loadPageContent(p->doc, p->page, &p->status);
  if (p->contentLoaded == 0) return 0;
  const FixedRect box = p->page->displayedBox();
  // The box moves to the origin and grows with the matrix: at scale 2.0, x from 10 to 110 becomes
  // 0 to 200.
  dev->pageBox = {0, 0, fixedMul(fixedWrapSub(box.x1, box.x0), scale), fixedMul(fixedWrapSub(box.y1, box.y0), scale)};
  const Matrix m{scale, 0, 0, scale, 0, 0};
  renderPage(p->doc, p->page, dev, m, true, &p->status);
  Fixed26 total = 0;
  reflowStart(dev, width, &total);
  return total;
}

bool apiDrawReflow(PageHandle* p, BitmapDeviceBase* target, const FixedPoint& origin) {
  if (p == nullptr || !p->reflower || target == nullptr) return false;
  MutexHold hold(&p->doc->mutex);
  drawReflow(p->reflower.get(), target, origin);
  return true;
}

const PageReflower* apiReflower(const PageHandle* p) { return p != nullptr ? p->reflower.get() : nullptr; }

}  // namespace vex
