/*
 * Runs a page's content through a text device and turns the collected records into UTF-8.
 * extractPageText sets the page box and direction before the replay, because the device tests each
 * glyph against them as it arrives; recordsToUtf8 reads the records afterwards and encodes them
 * through putUtf8.
 */
#include "text/extract/page_text.h"

#include "document/pages/pdf_page.h"
#include "text/extract/page_text_objs.h"

namespace vex {

int32_t extractPageText(PdfPage* page, PageTextObjs* device, bool rightToLeft, std::atomic<int32_t>* status) {
  if (page == nullptr || device == nullptr) return -100;
  const FixedRect box = page->displayedBox();
  device->pageBox = {0, 0, fixedWrapSub(box.x1, box.x0), fixedWrapSub(box.y1, box.y0)};
  device->rightToLeft = rightToLeft ? 1 : 0;
  return page->runPageContent(device, MATRIX_IDENTITY, true, status);
}

namespace {

int32_t putUtf8(uint32_t cp, char* out, int32_t at, int32_t limit) {
  char b[4];
  int32_t n;
  if (cp < 0x80) {
    b[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    b[0] = static_cast<char>(0xC0 | (cp >> 6));
    b[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = static_cast<char>(0xE0 | (cp >> 12));
    b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<char>(0xF0 | (cp >> 18));
    b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  // Checked before anything is copied, so a character is written whole or not at all.
  if (at + n > limit) return -1;
  for (int32_t i = 0; i < n; ++i) out[at + i] = b[i];
  return at + n;
}

}  // namespace

int32_t recordsToUtf8(const PageTextObjs& device, int32_t first, int32_t count, char* out, int32_t limit) {
  if (out == nullptr || limit < 0) return 0;
  int32_t at = 0;
  const int32_t total = device.recordCount();
  if (first < 0) first = 0;
  // Added in 64 bits, so a huge count meaning "to the end" cannot overflow before it is cut to
  // total.
  const int64_t end64 = static_cast<int64_t>(first) + (count > 0 ? count : 0);
  const int32_t end = end64 > total ? total : static_cast<int32_t>(end64);
  for (int32_t i = first; i < end; ++i) {
    uint32_t u = device.record(i)->unicode & 0xFFFF;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < end) {
      const uint32_t lo = device.record(i + 1)->unicode & 0xFFFF;
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // For example, 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    const int32_t next = putUtf8(u, out, at, limit);
    if (next < 0) break;
    at = next;
  }
  // at never exceeds limit, so the NUL stays within the limit + 1 bytes.
  out[at] = 0;
  return at;
}

}  // namespace vex
