/*
 * Builds PDF content-stream text in one growing, NUL-terminated buffer. The text, format and
 * named-resource helpers pass their bytes through append, which moves length only once the bytes
 * fit. Operators written in several pieces note length beforehand and return to it with truncateTo
 * when a piece fails, so no half operator stays behind. setFont comes before drawText, which
 * writes nothing without a font, and drawText2 scales its width by the size setFont left.
 */
#include "fonts/layout/page_content.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/io_stream.h"
#include "base/mem.h"
#include "base/number_text.h"
#include "document/pages/pdf_resources.h"
#include "fonts/pdf_font.h"

namespace vex {

PageContent::PageContent() {
  text = static_cast<char*>(memAlloc(kGrowStep));
  if (text != nullptr) {
    text[0] = 0;
    capacity = kGrowStep;
  }
}

PageContent::~PageContent() { memFree(text); }

bool PageContent::append(const void* bytes, int64_t n) {
  if (n < 0 || (n > 0 && bytes == nullptr)) return false;
  const int64_t need = static_cast<int64_t>(length) + n + 1;
  // Leaves room for one more step: the grown capacity is at most need + 4096, so it still fits
  // int32_t.
  if (need > INT32_MAX - kGrowStep) return false;
  if (text == nullptr || need >= capacity) {
    // need counts the NUL, and equality grows too: 4000 bytes held plus 95 new ones give 4096,
    // which takes the capacity from 4096 to 8192.
    int64_t cap = capacity;
    while (need >= cap) cap += kGrowStep;
    char* grown = static_cast<char*>(memRealloc(text, static_cast<size_t>(cap)));
    if (grown == nullptr) return false;
    if (text == nullptr) grown[0] = 0;
    text = grown;
    capacity = static_cast<int32_t>(cap);
  }
  if (n > 0) std::memcpy(text + length, bytes, static_cast<size_t>(n));
  length += static_cast<int32_t>(n);
  text[length] = 0;
  return true;
}

bool PageContent::appendText(const char* s) { return s != nullptr && append(s, static_cast<int64_t>(std::strlen(s))); }

bool PageContent::appendFormat(const char* format, ...) {
  // Six decimals of the largest float take about 47 characters: a few of
  // them and a resource name fit easily; longer text is measured first.
  char local[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(local, sizeof local, format, args);
  va_end(args);
  if (n < 0) return false;
  // n leaves out the NUL, so 511 characters still fit in local and 512 go to the heap.
  if (static_cast<size_t>(n) < sizeof local) {
    replaceChar(local, ',', '.');
    return append(local, n);
  }
  char* big = static_cast<char*>(memAlloc(static_cast<size_t>(n) + 1));
  if (big == nullptr) return false;
  // The measuring call used up args, so the list has to be started again.
  va_start(args, format);
  std::vsnprintf(big, static_cast<size_t>(n) + 1, format, args);
  va_end(args);
  replaceChar(big, ',', '.');
  const bool ok = append(big, n);
  memFree(big);
  return ok;
}

void PageContent::setFont(ResourceEntry* entry, float size) {
  if (entry == nullptr) return;
  // The name is written as it stands (a ',' in it is no decimal comma).
  const int32_t mark = length;
  if (!(appendNamed(entry, " ") && appendFormat("%f Tf\r\n", static_cast<double>(size)))) truncateTo(mark);
  font = entry;
  fontSize = size;
}

void PageContent::drawText(const uint16_t* s) {
  if (font == nullptr || font->font == nullptr || s == nullptr || s[0] == 0) return;
  GrowableMemoryStream out;
  static_cast<PdfFont*>(font->font)->writeText(s, 0, &out);
  if (out.end > 0) append(out.data, out.end);
}

int32_t PageContent::drawText2(int32_t alignment, const uint16_t* s, Fixed26 width, int32_t wrap) {
  Fixed26 w = width;
  // A NaN size is not 0 and goes through the division (as the largest width).
  if (fontSize != 0.0f) {
    const Fixed26 size = fixedFromFloat(fontSize);
    // A size too small for a Fixed26 becomes 0 and must not reach the division. Otherwise a width
    // of 200 at size 10 becomes 20 in text space.
    w = size == 0 ? FIXED26_MAX : fixedDiv(width, size);
  }
  return drawTextLines(alignment, s, w, wrap);
}

bool PageContent::appendNamed(const ResourceEntry* entry, const char* after) {
  if (entry == nullptr) return false;
  const int32_t mark = length;
  if (appendText("/") && appendText(entry->name != nullptr ? entry->name : "") && appendText(after)) return true;
  truncateTo(mark);
  return false;
}

void PageContent::truncateTo(int32_t mark) {
  // A mark past length is refused, since it could only uncover stale bytes.
  if (text == nullptr || mark < 0 || mark > length) return;
  length = mark;
  text[length] = 0;
}

void PageContent::setGState(const ResourceEntry* entry) { appendNamed(entry, " gs\r\n"); }

void PageContent::drawImage(const ResourceEntry* entry) { appendNamed(entry, " Do\r\n"); }

void PageContent::drawForm(const ResourceEntry* entry) { appendNamed(entry, " Do\r\n"); }

}  // namespace vex
