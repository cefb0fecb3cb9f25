/*
 * Runs one decoding from raw bytes to page bitmaps, keeping global segments and page segments in
 * separate contexts. Globals are decoded first and then linked to the page context, and both draw
 * on the same limits. The page getters give nothing unless the page data decoded successfully.
 */
#include "filters/jbig2/jbig2_decoder.h"

#include <cstring>

#include "base/mem.h"

namespace vex {

Jbig2Decoder::Jbig2Decoder() : globalsLength_(0), limits_(defaultJbig2Limits()), ok_(false) {
  ready_ = isOk(initJbig2Context(&page_));
  // The call stands before && so that both contexts are initialized even if the first failed; the
  // destructor releases both.
  ready_ = isOk(initJbig2Context(&globals_)) && ready_;
}

Jbig2Decoder::~Jbig2Decoder() {
  releaseJbig2Context(&globals_);
  releaseJbig2Context(&page_);
}

void Jbig2Decoder::setLimits(uint64_t maxBitmapBytes, uint64_t maxTotalBytes) {
  limits_.maxBitmapBytes = maxBitmapBytes;
  limits_.maxTotalBytes = maxTotalBytes;
}

bool Jbig2Decoder::decode(const uint8_t* data, uint32_t length, const uint8_t* globals, uint32_t globalsLength) {
  if (!ready_) return false;
  Jbig2LimitScope scope(&limits_);
  if (globals && globalsLength && !globalsCopy_) {
    if (globalsCopy_.allocate(globalsLength)) {
      std::memcpy(globalsCopy_.get(), globals, globalsLength);
      // The copy is a member, so the bytes outlive this call whatever the caller does with its
      // buffer.
      globalsLength_ = globalsLength;
      // Broken globals still leave the segments they held for the page.
      (void)decodeSegments(&globals_, globalsCopy_.get(), globalsLength_);
    }
  }
  if (globalsCopy_) page_.globals = &globals_;
  ok_ = data && isOk(decodeSegments(&page_, data, length));
  if (ok_) {
    Jbig2Page* p = &page_.pages[page_.currentPage];
    // Embedded data may end without an end-of-page segment; the page still open then counts as
    // complete, or takeFirstPage would pass over it.
    if (p->state < PAGE_COMPLETE) p->state = PAGE_COMPLETE;
  }
  return ok_;
}

Jbig2Bitmap* Jbig2Decoder::takeFirstPage() {
  if (!ok_) return nullptr;
  for (int32_t i = 0; i < page_.pages.size(); i++) {
    Jbig2Page* p = &page_.pages[i];
    if (p->state != PAGE_COMPLETE) continue;
    if (!p->bitmap) return nullptr;
    p->state = PAGE_RETURNED;
    retainJbig2Bitmap(p->bitmap);
    return p->bitmap;
  }
  return nullptr;
}

uint32_t Jbig2Decoder::completedPageCount() const {
  uint32_t n = 0;
  for (int32_t i = 0; ok_ && i < page_.pages.size(); i++) {
    const Jbig2Page* p = &page_.pages[i];
    if (p->state >= PAGE_COMPLETE && p->bitmap) n++;
  }
  return n;
}

const Jbig2Bitmap* Jbig2Decoder::completedPage(uint32_t index) const {
  for (int32_t i = 0; ok_ && i < page_.pages.size(); i++) {
    const Jbig2Page* p = &page_.pages[i];
    // The index only counts down on pages that qualify, matching completedPageCount.
    if (p->state >= PAGE_COMPLETE && p->bitmap && index-- == 0) return p->bitmap;
  }
  return nullptr;
}

}  // namespace vex
