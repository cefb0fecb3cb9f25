// Running a page's content into the character extractor as the page handle
// does for its text: page box (0, 0, width, height) of the displayed page,
// identity matrix on top of the page matrix, annotations included.
#pragma once

#include <atomic>
#include <cstdint>

namespace vex {

class PageTextObjs;
class PdfPage;

// The replay result (0 completed); -100 when the page's content could not
// be loaded. The page's content must be loaded by the caller (loadContent).
int32_t extractPageText(PdfPage* page, PageTextObjs* device, bool rightToLeft, std::atomic<int32_t>* status);

// The units of records [first, first + count) as UTF-8 into out (at most
// limit bytes and a NUL; out holds limit + 1 bytes); surrogate pairs joined,
// lone surrogates written as U+FFFD. Returns the bytes written.
int32_t recordsToUtf8(const PageTextObjs& device, int32_t first, int32_t count, char* out, int32_t limit);

}  // namespace vex
