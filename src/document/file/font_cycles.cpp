// Freeing cached fonts that hold only each other. A Type 3 font holds uses of
// the fonts its resources name; two such fonts naming each other keep both
// counts above zero after every page has given its uses back. The cache
// subtracts the uses its own fonts hold; fonts with uses left over have an
// outside user, and they and every font they reach stay. The rest go.
#include "base/grow_array.h"
#include "document/file/pdf_document.h"
#include "document/services/font_services.h"

namespace vex {

namespace {

// The cache slot of a font, or -1 (the cache is sorted by object number).
int32_t slotOf(const GrowArray<FontCacheEntry>& fonts, const PdfFontBase* font) {
  if (font == nullptr) return -1;
  int32_t objNum = 0, gen = 0;
  font->getObjectRef(&objNum, &gen);
  int32_t lo = 0, hi = fonts.size() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (fonts[mid].objNum == objNum) return fonts[mid].font == font ? mid : -1;
    if (fonts[mid].objNum < objNum)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

}  // namespace

int32_t PdfDocument::freeFontCycles() {
  const int32_t n = fonts.size();
  if (n == 0) return 0;
  // Uses not held by cached fonts, per slot (64-bit: counts only shrink).
  GrowArray<int64_t> outside;
  GrowArray<uint8_t> live;
  GrowArray<int32_t> stack;
  for (int32_t i = 0; i < n; ++i)
    if (!outside.append(fonts[i].useCount) || !live.append(0)) return 0;
  bool anyHolder = false;
  for (int32_t i = 0; i < n; ++i) {
    const PdfFontBase* f = fonts[i].font;
    if (f == nullptr) continue;
    for (int32_t k = 0, held = f->heldFontCount(); k < held; ++k) {
      const int32_t j = slotOf(fonts, f->heldFont(k));
      if (j < 0) continue;
      --outside[j];
      anyHolder = true;
    }
  }
  if (!anyHolder) return 0;
  for (int32_t i = 0; i < n; ++i) {
    if (fonts[i].font == nullptr || outside[i] > 0) {
      live[i] = 1;
      if (!stack.append(i)) return 0;  // keeping everything is the safe answer
    }
  }
  while (stack.size() > 0) {
    const int32_t i = stack[stack.size() - 1];
    stack.removeAt(stack.size() - 1);
    const PdfFontBase* f = fonts[i].font;
    if (f == nullptr) continue;
    for (int32_t k = 0, held = f->heldFontCount(); k < held; ++k) {
      const int32_t j = slotOf(fonts, f->heldFont(k));
      if (j < 0 || live[j]) continue;
      live[j] = 1;
      if (!stack.append(j)) return 0;
    }
  }
  GrowArray<PdfFontBase*> dead;
  for (int32_t i = 0; i < n; ++i)
    if (!live[i] && !dead.append(fonts[i].font)) return 0;
  if (dead.size() == 0) return 0;
  // The dead fonts stop holding each other, leave the cache, and are deleted
  // once each; what else they hold is given back as usual.
  for (int32_t i = 0; i < n; ++i) {
    if (live[i]) continue;
    PdfFontBase* f = fonts[i].font;
    for (int32_t k = 0, held = f->heldFontCount(); k < held; ++k) {
      const PdfFontBase* h = f->heldFont(k);
      const int32_t j = slotOf(fonts, h);
      if (j >= 0 && !live[j]) f->forgetHeldFont(h);
    }
  }
  for (int32_t i = n - 1; i >= 0; --i)
    if (!live[i]) fonts.removeAt(i);
  for (PdfFontBase* f : dead) delete f;
  return dead.size();
}

}  // namespace vex
