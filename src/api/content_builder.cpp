#include "api/content_builder.h"

#include <mutex>

#include "base/mem.h"
#include "document/file/mutex_hold.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_resources.h"
#include "fonts/layout/text_measure.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

void appendPath(PageContent* c, const PathData* path, const char* ending) {
  if (path == nullptr) return;
  char* ops = pathToOperators(*path);
  if (ops == nullptr) return;
  const int32_t mark = c->length;
  if (!(c->appendText(ops) && c->appendText(ending))) c->truncateTo(mark);
  memFree(ops);
}

void appendColor(PageContent* c, uint32_t color, const char* op) {
  const double r = static_cast<double>(static_cast<float>((color >> 16) & 0xFF) / 255.0f);
  const double g = static_cast<double>(static_cast<float>((color >> 8) & 0xFF) / 255.0f);
  const double b = static_cast<double>(static_cast<float>(color & 0xFF) / 255.0f);
  c->appendFormat("%f %f %f %s\r\n", r, g, b, op);
}

// The mutex of the document that owns the builder's font, or null.
std::mutex* fontMutex(const ResourceEntry* entry) {
  if (entry == nullptr || entry->font == nullptr) return nullptr;
  const PdfDocument* doc = static_cast<const PdfFont*>(entry->font)->document;
  return doc != nullptr ? doc->documentMutex : nullptr;
}

}  // namespace

void contentGsSave(PageContent* c) { c->appendText("q\r\n"); }
void contentGsRestore(PageContent* c) { c->appendText("Q\r\n"); }

void contentGsSetMatrix(PageContent* c, const Matrix& m) {
  c->appendFormat("%f %f %f %f %f %f cm\r\n", static_cast<double>(fixedToFloat(m.a)),
                  static_cast<double>(fixedToFloat(m.b)), static_cast<double>(fixedToFloat(m.c)),
                  static_cast<double>(fixedToFloat(m.d)), static_cast<double>(fixedToFloat(m.e)),
                  static_cast<double>(fixedToFloat(m.f)));
}

void contentTextBegin(PageContent* c) { c->appendText("BT\r\n"); }
void contentTextEnd(PageContent* c) { c->appendText("ET\r\n"); }
void contentTextNextLine(PageContent* c) { c->appendText("T*\r\n"); }

void contentStrokePath(PageContent* c, const PathData* path) { appendPath(c, path, "S\r\n"); }
void contentFillPath(PageContent* c, const PathData* path, bool winding) {
  appendPath(c, path, winding ? "f\r\n" : "f*\r\n");
}
void contentClipPath(PageContent* c, const PathData* path, bool winding) {
  appendPath(c, path, winding ? "W\r\nn\r\n" : "W*\r\nn\r\n");
}

void contentSetFillColor(PageContent* c, uint32_t color) { appendColor(c, color, "rg"); }
void contentSetStrokeColor(PageContent* c, uint32_t color) { appendColor(c, color, "RG"); }
void contentSetStrokeCap(PageContent* c, int32_t cap) { c->appendFormat("%d J\r\n", cap); }
void contentSetStrokeJoin(PageContent* c, int32_t join) { c->appendFormat("%d j\r\n", join); }
void contentSetStrokeWidth(PageContent* c, float width) { c->appendFormat("%f w\r\n", static_cast<double>(width)); }
void contentSetStrokeMiter(PageContent* c, float miter) { c->appendFormat("%f M\r\n", static_cast<double>(miter)); }
void contentTextSetCharSpace(PageContent* c, float v) { c->appendFormat("%f Tc\r\n", static_cast<double>(v)); }
void contentTextSetWordSpace(PageContent* c, float v) { c->appendFormat("%f Tw\r\n", static_cast<double>(v)); }
void contentTextSetLeading(PageContent* c, float v) { c->appendFormat("%f TL\r\n", static_cast<double>(v)); }
void contentTextSetRise(PageContent* c, float v) { c->appendFormat("%f Ts\r\n", static_cast<double>(v)); }
void contentTextSetHScale(PageContent* c, int32_t scale) { c->appendFormat("%d Tz\r\n", scale); }
void contentTextSetRenderMode(PageContent* c, int32_t mode) { c->appendFormat("%d Tr\r\n", mode); }
void contentTextMove(PageContent* c, float x, float y) {
  c->appendFormat("%f %f Td\r\n", static_cast<double>(x), static_cast<double>(y));
}

void apiContentDrawText(PageContent* c, const uint16_t* text) {
  MutexHold hold(fontMutex(c->font));
  c->drawText(text);
}

int32_t apiContentDrawText2(PageContent* c, const uint16_t* text, int32_t alignment, float width) {
  MutexHold hold(fontMutex(c->font));
  return c->drawText2(alignment, text, fixedFromFloat(width), 1);
}

int32_t apiContentDrawText3(PageContent* c, const uint16_t* text, int32_t alignment, float width, int32_t limit) {
  MutexHold hold(fontMutex(c->font));
  return c->drawTextLinesLimited(alignment, text, fixedFromFloat(width), limit);
}

void apiTextGetSize(const ResourceEntry* font, const uint16_t* text, float xSize, float ySize, float charSpace,
                    float wordSpace, float out[2]) {
  MutexHold hold(fontMutex(font));
  const TextBoxSize size = measureText(font, text, xSize, ySize, charSpace, wordSpace);
  out[0] = fixedToFloat(size.width);
  out[1] = fixedToFloat(size.height);
}

}  // namespace vex
