// Freeing cached fonts that hold only each other. A Type 3 font holds uses of
// the fonts its resources name, and of those named by what its resources own
// (tiling patterns, forms, fonts outside the cache); two such fonts reaching
// each other keep both counts above zero after every page has given its uses
// back. The cache subtracts the uses its own fonts hold; fonts with uses left
// over have an outside user, and they and every font they reach stay. The
// rest go. A use the walk misses is never subtracted, so it only keeps fonts.
#include <algorithm>

#include "base/grow_array.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "document/services/color_services.h"
#include "document/services/font_services.h"

namespace vex {

namespace {

// Owned objects nest no deeper than this in practice; deeper uses are not
// seen, which keeps their fonts.
constexpr int kMaxOwnedDepth = 16;

struct HeldUse {
  int32_t holder;  // cache slots
  int32_t held;
};

// The cache slot of a font, or -1.
int32_t slotOf(PdfDocument* doc, const PdfFontBase* font) {
  if (font == nullptr) return -1;
  int32_t objNum = 0, gen = 0;
  font->getObjectRef(&objNum, &gen);
  const FontCacheEntry* e = findCachedFont(doc, objNum);
  return e != nullptr && e->font == font ? static_cast<int32_t>(e - doc->fonts.begin()) : -1;
}

struct UseWalk {
  PdfDocument* doc;
  GrowArray<HeldUse>& uses;
  int32_t holder;

  // The uses `r` holds of cached fonts, and those of what it owns. Entries
  // naming `self` in the holder's own table borrow it and hold no use.
  void walk(const PdfResources* r, const PdfFontBase* self, int depth) {
    if (r == nullptr || depth > kMaxOwnedDepth) return;
    for (int32_t i = 0; i < r->fonts.count; ++i) {
      const PdfFontBase* f = r->fonts.entries[i].font;
      if (f == nullptr || f == self) continue;
      const int32_t slot = slotOf(doc, f);
      if (slot >= 0) {
        if (!uses.append(HeldUse{holder, slot})) return;
      } else {
        walk(f->heldResources(), f, depth + 1);  // a font only this entry holds
      }
    }
    for (int32_t i = 0; i < r->patterns.count; ++i) {
      const PdfPatternBase* p = r->patterns.entries[i].pattern;
      if (p != nullptr) walk(p->heldResources(), nullptr, depth + 1);
    }
    for (int32_t i = 0; i < r->xobjects.count; ++i) {
      const XObject* x = r->xobjects.entries[i].xobject;
      if (x != nullptr && x->kind == XOBJECT_FORM)
        walk(static_cast<const FormXObject*>(x)->resources, nullptr, depth + 1);
    }
  }
};

}  // namespace

int32_t PdfDocument::freeFontCycles() {
  const int32_t n = fonts.size();
  if (n == 0 || fontsBeingFreed != nullptr) return 0;
  GrowArray<HeldUse> uses;
  for (int32_t i = 0; i < n; ++i) {
    const PdfFontBase* f = fonts[i].font;
    if (f == nullptr) continue;
    UseWalk w{this, uses, i};
    w.walk(f->heldResources(), f, 0);
  }
  if (uses.size() == 0) return 0;
  // Uses each font has from outside the cache's fonts (64-bit: the counts
  // are only lowered here).
  GrowArray<int64_t> outside;
  GrowArray<uint8_t> live;
  GrowArray<int32_t> stack;
  for (int32_t i = 0; i < n; ++i)
    if (!outside.append(fonts[i].useCount) || !live.append(0)) return 0;
  for (const HeldUse& u : uses) --outside[u.held];
  std::sort(uses.begin(), uses.end(), [](const HeldUse& a, const HeldUse& b) { return a.holder < b.holder; });
  for (int32_t i = 0; i < n; ++i) {
    if (fonts[i].font == nullptr || outside[i] > 0) {
      live[i] = 1;
      if (!stack.append(i)) return 0;  // freeing nothing is always safe
    }
  }
  while (stack.size() > 0) {
    const int32_t i = stack[stack.size() - 1];
    stack.removeAt(stack.size() - 1);
    const HeldUse* first = std::lower_bound(uses.begin(), uses.end(), i,
                                            [](const HeldUse& u, int32_t holder) { return u.holder < holder; });
    for (const HeldUse* u = first; u != uses.end() && u->holder == i; ++u) {
      if (live[u->held]) continue;
      live[u->held] = 1;
      if (!stack.append(u->held)) return 0;
    }
  }
  GrowArray<PdfFontBase*> dead;
  for (int32_t i = 0; i < n; ++i)
    if (!live[i] && !dead.append(fonts[i].font)) return 0;
  if (dead.size() == 0) return 0;
  // The dead fonts leave the cache and are deleted once each; uses they give
  // back of each other are skipped, those of fonts that stay are given back.
  for (int32_t i = n - 1; i >= 0; --i)
    if (!live[i]) fonts.removeAt(i);
  fontsBeingFreed = &dead;
  for (PdfFontBase* f : dead) delete f;
  fontsBeingFreed = nullptr;
  return dead.size();
}

}  // namespace vex
