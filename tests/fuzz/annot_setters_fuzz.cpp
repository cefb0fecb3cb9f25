// Fuzz target over changing annotations: the first kParams bytes of the
// input are the values handed to the setters, the rest is a PDF file. Every
// annotation of its first pages goes through the setters the Page exports
// call (flags, date, name, rectangle, colours, border width and dash, icon,
// popup state and texts, line endings, ink, polygon and polyline paths, the
// text, size, alignment and colour of text fields and FreeText boxes), each
// taking its values from the parameter bytes (the annotation's index turns
// the window), then is read back through the getters; the update is saved,
// reopened and read back.
#include <cstddef>
#include <cstdint>

#include "api/api_text.h"
#include "api/page_annot_actions_api.h"
#include "api/page_annot_geometry_api.h"
#include "api/page_annot_props_api.h"
#include "api/page_fields_api.h"
#include "base/path.h"

#include "api_fuzz.h"

using namespace vex;

namespace {

constexpr size_t kParams = 24;

// The parameter bytes read as a ring from a start.
struct Params {
  const uint8_t* bytes;
  size_t at;
  uint8_t byte() { return bytes[at++ % kParams]; }
  int32_t word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return static_cast<int32_t>(v);
  }
  // A page coordinate from -64 to 1000 in 1/64 steps, or an extreme.
  Fixed26 coord() {
    const uint8_t b = byte();
    if (b == 0xFF) return word();
    return static_cast<Fixed26>((b * 4 - 64)) * FIXED26_ONE + byte() % 64;
  }
};

void setPaths(DocHandle* h, PdfPage* page, PdfAnnot* a, Params* p) {
  PathData path;
  pathInit(path);
  const int32_t points = p->byte() % 9;
  for (int32_t i = 0; i < points; ++i) {
    const Fixed26 x = p->coord(), y = p->coord();
    if (i == 0 || (p->byte() & 7) == 0) {
      pathMoveTo(path, x, y);
    } else {
      pathLineTo(path, x, y);
    }
  }
  (void)apiSetAnnotInkPath(h, page, a, &path);
  (void)apiSetAnnotPolygonPath(h, page, a, &path);
  (void)apiSetAnnotPolylinePath(h, page, a, &path);
  pathReset(path);
}

void setTexts(DocHandle* h, PdfPage* page, PdfAnnot* a, Params* p) {
  uint16_t text[8] = {};
  const int32_t n = p->byte() % 7;
  for (int32_t i = 0; i < n; ++i) text[i] = static_cast<uint16_t>(p->byte() << 8 | p->byte());
  const uint16_t* t = (p->byte() & 1) != 0 ? text : nullptr;
  (void)apiSetAnnotName(h, a, t);
  (void)apiSetAnnotPopupSubject(h, page, a, t);
  (void)apiSetAnnotPopupText(h, page, a, text);
  (void)apiSetAnnotPopupLabel(h, page, a, t);
  const int32_t keep = maxLenCut(text, n, apiGetAnnotEditMaxlen(h, a));
  uint16_t cut[8] = {};
  for (int32_t i = 0; i < keep; ++i) cut[i] = text[i];
  (void)apiSetAnnotEditText(h, a, cut, (p->byte() & 1) != 0 ? cut : nullptr);
  char date[8];
  for (char& c : date) c = static_cast<char>(p->byte());
  (void)apiSetAnnotModifyDate(h, a, date, p->byte() % 9);
}

void setAll(DocHandle* h, PdfPage* page, PdfAnnot* a, Params* p) {
  const uint8_t flags = p->byte();
  apiSetAnnotHide(h, a, (flags & 1) != 0);
  apiSetAnnotReadOnly(h, a, (flags & 4) != 0);
  FixedRect rect = {p->coord(), p->coord(), p->coord(), p->coord()};
  (void)apiSetAnnotRect(h, page, a, rect);
  (void)apiSetAnnotFillColor(h, a, static_cast<uint32_t>(p->word()));
  // The exports refuse a stroke colour that is not opaque, a width not above 0.
  (void)apiSetAnnotStrokeColor(h, a, static_cast<uint32_t>(p->word()) | 0xFF000000u);
  const Fixed26 width = p->coord();
  if (width > 0) (void)apiSetAnnotStrokeWidth(h, a, width);
  float dash[4];
  const int32_t dashes = p->byte() % 5;
  for (int32_t i = 0; i < dashes; ++i) dash[i] = static_cast<float>(p->byte()) / 8.0f;
  (void)apiSetAnnotStrokeDash(h, a, dash, dashes);
  (void)apiSetAnnotIcon(h, a, static_cast<int8_t>(p->byte()));
  (void)apiSetAnnotPopupOpen(h, a, (p->byte() & 1) != 0);
  (void)apiSetAnnotLineStyle(h, a, p->word());
  setPaths(h, page, a, p);
  setTexts(h, page, a, p);
  (void)apiSetAnnotEditTextSize(h, a, p->coord());
  (void)apiSetAnnotEditTextAlign(h, a, static_cast<int8_t>(p->byte()));
  (void)apiSetAnnotEditTextColor(h, a, static_cast<uint32_t>(p->word()));
  // Locked last: a locked annotation refuses the changes above.
  apiSetAnnotLock(h, a, (flags & 2) != 0);
}

void readBack(DocHandle* h, PdfPage* page, PdfAnnot* a) {
  Utf8Text u8;
  FixedRect rect;
  apiGetAnnotRect(h, page, a, &rect);
  apiGetAnnotName(a, &u8);
  (void)apiGetAnnotModifyDate(a, &u8);
  int32_t dashes = 0;
  (void)apiGetAnnotStrokeDash(a, &dashes);
  (void)apiGetAnnotPopupText(h, page, a, &u8);
  (void)apiGetAnnotEditText(h, a, &u8);
  PathData* paths[] = {apiGetAnnotInkPath(h, page, a), apiGetAnnotPolygonPath(h, page, a),
                       apiGetAnnotPolylinePath(h, page, a)};
  for (PathData* path : paths) {
    if (path == nullptr) continue;
    pathReset(*path);
    delete path;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kParams) return 0;
  fuzz::FuzzDoc doc;
  if (!doc.open(data + kParams, size - kParams)) return 0;
  DocHandle* h = doc.handle;
  fuzz::forEachPage(h, [&](PdfPage* page, int32_t) {
    for (int32_t i = 0; i < page->annotCount && i < fuzz::kMaxAnnots; ++i) {
      PdfAnnot* a = fuzz::annotAt(page, i);
      if (a == nullptr) continue;
      Params p{data, static_cast<size_t>(i) * 5};
      setAll(h, page, a, &p);
      readBack(h, page, a);
    }
  });
  if (doc.save()) fuzz::reopen(doc.file.data, doc.file.end);
  return 0;
}
