#include "text_setup.h"

#include <cstdint>
#include <vector>

#include "annots/pdf_annot.h"
#include "document/pages/pdf_page.h"
#include "fonts/pdf_font.h"
#include "fonts/tables/std_metrics.h"
#include "host_fonts.h"
#include "page_engine.h"
#include "text/extract/page_text_objs.h"

namespace vex {

namespace {

// The standard fonts whose outline files the page's records still lack: a
// standard Type 1 font shown without an embedded program or a face of its
// own takes its Unicode values from glyph names only when its outlines are
// loaded, as the application loads them. Loading all 14 for every page
// would triple the time of a small page, so only these are loaded.
std::vector<int32_t> missingStdOutlines(const PageTextObjs& dev) {
  std::vector<int32_t> slots;
  const PdfFont* last = nullptr;
  for (int32_t i = 0; i < dev.recordCount(); ++i) {
    const PdfFont* f = dev.record(i)->font;
    if (f == nullptr || f == last) continue;
    last = f;
    if (f->kind != FONT_KIND_TYPE1 || f->stdMetrics == nullptr || f->stdMetrics->outline.loaded()) continue;
    if (f->face != nullptr || f->descriptor.embedded()) continue;
    for (int32_t k = 0; k < 14; ++k)
      if (stdFontMetrics(k) == f->stdMetrics) {
        bool seen = false;
        for (int32_t s : slots) seen = seen || s == k;
        if (!seen) slots.push_back(k);
      }
  }
  return slots;
}

// Whether the page has annotations whose generated appearances set text
// (fields, FreeText boxes, line captions, stamp labels).
bool setsAnnotText(const PdfPage* page) {
  for (int32_t i = 0; i < page->annotCount; ++i) {
    const PdfAnnotBase* a = page->annots[i];
    const int32_t type = a != nullptr ? a->annotType() : ANNOT_UNKNOWN;
    if (type == ANNOT_WIDGET || type == ANNOT_FREE_TEXT || type == ANNOT_LINE || type == ANNOT_STAMP) return true;
  }
  return false;
}

}  // namespace

bool setUpForPageText(const PdfPage* page, const PageTextObjs& records) {
  bool again = false;
  for (int32_t k : missingStdOutlines(records)) again = loadStdFontOutline(k) || again;
  if (page != nullptr && !hostFontsSetUp() && setsAnnotText(page)) {
    // Fields and notes without an appearance show their text in the
    // annotation font, as drawing them does. This machine's fonts are
    // registered only for the first page that needs them: the
    // registration costs more than reading a small page.
    (void)setUpHostFonts();
    again = true;
  }
  return again;
}

}  // namespace vex
