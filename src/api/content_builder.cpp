/*
 * Appends PDF content operators to a builder's text and keeps track of the resources that text
 * names. A call given a resource holds the mutex of the resource's document, finds the entry
 * again, writes, and then records the name in the builder's list; if recording fails, the text is
 * cut back to its earlier length. The font entry pointer is set only for the length of one such
 * call, since entries may move between calls. The recorded list is what later decides whether the
 * content may go into a given resource set.
 */
#include "api/content_builder.h"

#include <cmath>
#include <cstring>

#include "api/doc_handle.h"
#include "base/mem.h"
#include "document/file/mutex_hold.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_resources.h"
#include "fonts/layout/text_measure.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

// Writes the path and its ending operator as a unit: if either append fails, the text is cut back
// to the mark, so no path is left without the operator that ends it. The operator text from
// pathToOperators belongs to this function and is freed whether or not the appends worked.
void appendPath(PageContent* c, const PathData* path, const char* ending) {
  if (path == nullptr) return;
  char* ops = pathToOperators(*path);
  if (ops == nullptr) return;
  const int32_t mark = c->length;
  if (!(c->appendText(ops) && c->appendText(ending))) c->truncateTo(mark);
  memFree(ops);
}

// Each 8-bit channel is divided by 255, and bits above the low 24 are ignored: 0xFF8000 with "rg"
// gives "1.000000 0.501961 0.000000 rg".
void appendColor(PageContent* c, uint32_t color, const char* op) {
  const double r = static_cast<double>(static_cast<float>((color >> 16) & 0xFF) / 255.0f);
  const double g = static_cast<double>(static_cast<float>((color >> 8) & 0xFF) / 255.0f);
  const double b = static_cast<double>(static_cast<float>(color & 0xFF) / 255.0f);
  c->appendFormat("%f %f %f %s\r\n", r, g, b, op);
}

// "v op": nothing for NaN or an infinity, which "%f" would print as words
// no reader takes for numbers.
bool appendNumberOp(PageContent* c, float v, const char* op) {
  if (!std::isfinite(v)) return false;
  return c->appendFormat("%f %s\r\n", static_cast<double>(v), op);
}

// The mutex of the document that owns an entry's font, or null.
std::mutex* fontMutex(const ResourceEntry* entry) {
  if (entry == nullptr || entry->font == nullptr) return nullptr;
  const PdfDocument* doc = static_cast<const PdfFont*>(entry->font)->document;
  return doc != nullptr ? doc->documentMutex : nullptr;
}

// A null resource gives a null mutex, which lets callers build the hold first and reject the null
// afterwards. A resource that is not null must have its document set, as the pointer is followed
// unchecked.
std::mutex* mutexOf(const NamedResource* r) { return r != nullptr ? &r->named.doc->mutex : nullptr; }

// Records a resource the builder named, once; false when it cannot be
// recorded (the caller then takes back what it wrote, which nothing could
// check where the content goes).
bool noteUse(ContentBuilder* c, const ResourceName& named) {
  // Kind, document, object number and name must all agree, so one name that stands for different
  // objects in two pages' sets is recorded twice.
  for (const ResourceName& u : c->used) {
    if (u.kind == named.kind && u.doc == named.doc && u.ref.objNum == named.ref.objNum &&
        std::strcmp(u.name, named.name) == 0)
      return true;
  }
  return c->used.append(named);
}

// The builder's current font entry for one text call, found again in its
// page's or form's resources (the caller holds that document's mutex); the
// builder forgets a font that is gone.
ResourceEntry* currentFont(ContentBuilder* c, const NamedResource* font) {
  // The kind is tested before resolving, so an image or graphics state handed in as a font is
  // treated like a font that is gone.
  ResourceEntry* e = font != nullptr && font->named.kind == ResourceKind::Font ? resolveNamed(*font) : nullptr;
  if (e == nullptr || e->font == nullptr) {
    c->font = nullptr;
    c->fontHandle = 0;
    return nullptr;
  }
  c->font = e;
  return e;
}

// Ends a text call: the entry may move before the next one.
struct FontCall {
  explicit FontCall(ContentBuilder* b) : c(b) {}
  ~FontCall() { c->font = nullptr; }
  ContentBuilder* c;
};

}  // namespace

// A builder that named nothing fits any set, while a single resource from another document is
// enough to refuse it.
bool builderResourcesHeld(const ContentBuilder* c, const DocHandle* doc, PdfResources* set) {
  if (c == nullptr) return false;
  for (const ResourceName& u : c->used) {
    if (u.doc != doc || findNamedEntry(set, u) == nullptr) return false;
  }
  return true;
}

void contentGsSave(PageContent* c) { c->appendText("q\r\n"); }
void contentGsRestore(PageContent* c) { c->appendText("Q\r\n"); }

void contentGsSetMatrix(PageContent* c, const Matrix& m) {
  // The values come from Fixed26, which has no NaN or infinity, so the finite test of the float
  // operators is not needed here.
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
// The clip operator only marks the path; "n" then ends it without painting, and the clip applies
// to what is drawn after it.
void contentClipPath(PageContent* c, const PathData* path, bool winding) {
  appendPath(c, path, winding ? "W\r\nn\r\n" : "W*\r\nn\r\n");
}

void contentSetFillColor(PageContent* c, uint32_t color) { appendColor(c, color, "rg"); }
void contentSetStrokeColor(PageContent* c, uint32_t color) { appendColor(c, color, "RG"); }
void contentSetStrokeCap(PageContent* c, int32_t cap) { c->appendFormat("%d J\r\n", cap); }
void contentSetStrokeJoin(PageContent* c, int32_t join) { c->appendFormat("%d j\r\n", join); }
bool contentSetStrokeWidth(PageContent* c, float width) { return appendNumberOp(c, width, "w"); }
bool contentSetStrokeMiter(PageContent* c, float miter) { return appendNumberOp(c, miter, "M"); }
bool contentTextSetCharSpace(PageContent* c, float v) { return appendNumberOp(c, v, "Tc"); }
bool contentTextSetWordSpace(PageContent* c, float v) { return appendNumberOp(c, v, "Tw"); }
bool contentTextSetLeading(PageContent* c, float v) { return appendNumberOp(c, v, "TL"); }
bool contentTextSetRise(PageContent* c, float v) { return appendNumberOp(c, v, "Ts"); }
void contentTextSetHScale(PageContent* c, int32_t scale) { c->appendFormat("%d Tz\r\n", scale); }
void contentTextSetRenderMode(PageContent* c, int32_t mode) { c->appendFormat("%d Tr\r\n", mode); }
bool contentTextMove(PageContent* c, float x, float y) {
  // Both coordinates are tested before anything is written, so a bad y cannot leave an x behind.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  return c->appendFormat("%f %f Td\r\n", static_cast<double>(x), static_cast<double>(y));
}

namespace {

// The text operations once the font entry is current and its mutex held.
int32_t drawText2InFont(PageContent* c, const uint16_t* text, int32_t alignment, float width) {
  if (!std::isfinite(width)) return 0;
  return c->drawText2(alignment, text, fixedFromFloat(width), 1);
}

int32_t drawText3InFont(PageContent* c, const uint16_t* text, int32_t alignment, float width, int32_t limit) {
  if (!std::isfinite(width)) return 0;
  return c->drawTextLinesLimited(alignment, text, fixedFromFloat(width), limit);
}

bool finiteSizes(float xSize, float ySize, float charSpace, float wordSpace) {
  return std::isfinite(xSize) && std::isfinite(ySize) && std::isfinite(charSpace) && std::isfinite(wordSpace);
}

// The caller holds the mutex of the font's document while the text is measured.
void measureInFont(const ResourceEntry* font, const uint16_t* text, float xSize, float ySize, float charSpace,
                   float wordSpace, float out[2]) {
  const TextBoxSize size = measureText(font, text, xSize, ySize, charSpace, wordSpace);
  out[0] = fixedToFloat(size.width);
  out[1] = fixedToFloat(size.height);
}

}  // namespace

// This form and the two below take the font entry already in the builder and read it to find the
// mutex, so the builder must not be null here.
void apiContentDrawText(PageContent* c, const uint16_t* text) {
  MutexHold hold(fontMutex(c->font));
  c->drawText(text);
}

int32_t apiContentDrawText2(PageContent* c, const uint16_t* text, int32_t alignment, float width) {
  MutexHold hold(fontMutex(c->font));
  return drawText2InFont(c, text, alignment, width);
}

int32_t apiContentDrawText3(PageContent* c, const uint16_t* text, int32_t alignment, float width, int32_t limit) {
  MutexHold hold(fontMutex(c->font));
  return drawText3InFont(c, text, alignment, width, limit);
}

bool apiTextGetSize(const ResourceEntry* font, const uint16_t* text, float xSize, float ySize, float charSpace,
                    float wordSpace, float out[2]) {
  // Zeroed before any test, so each early return leaves {0, 0} for the caller.
  out[0] = out[1] = 0;
  if (!finiteSizes(xSize, ySize, charSpace, wordSpace)) return false;
  MutexHold hold(fontMutex(font));
  measureInFont(font, text, xSize, ySize, charSpace, wordSpace, out);
  return true;
}

bool apiContentSetFont(ContentBuilder* c, const NamedResource* font, float size) {
  if (c == nullptr || font == nullptr || font->named.kind != ResourceKind::Font || !std::isfinite(size)) return false;
  MutexHold hold(mutexOf(font));
  ResourceEntry* e = resolveNamed(*font);
  if (e == nullptr || e->font == nullptr) return false;
  // The length and size are kept for two uses: an unchanged length afterwards shows that setFont
  // wrote nothing, and both values are put back on failure.
  const int32_t before = c->length;
  const float oldSize = c->fontSize;
  c->setFont(e, size);
  c->font = nullptr;  // found again by each text call
  // The use is recorded only once the operator is written. The builder's fontHandle is not touched
  // here, so setting it after success is left to the caller.
  if (c->length == before || !noteUse(c, font->named)) {
    c->truncateTo(before);
    c->fontSize = oldSize;
    return false;
  }
  return true;
}

bool apiContentUseResource(ContentBuilder* c, const NamedResource* r, ResourceKind kind) {
  if (c == nullptr || r == nullptr || r->named.kind != kind) return false;
  MutexHold hold(mutexOf(r));
  const ResourceEntry* e = resolveNamed(*r);
  if (e == nullptr) return false;
  const int32_t before = c->length;
  if (kind == ResourceKind::GState) {
    c->setGState(e);
  } else if (kind == ResourceKind::Image) {
    c->drawImage(e);
  } else {
    // Takes every kind other than GState and Image, so callers should pass only those two or a
    // form.
    c->drawForm(e);
  }
  // Nothing was written, so nothing is recorded as used either.
  if (c->length == before) return false;
  // An operator naming an unrecorded resource would escape builderResourcesHeld, so it is taken
  // back.
  if (!noteUse(c, r->named)) {
    c->truncateTo(before);
    return false;
  }
  return true;
}

bool apiContentDrawText(ContentBuilder* c, const NamedResource* font, const uint16_t* text) {
  if (c == nullptr) return false;
  MutexHold hold(mutexOf(font));
  // Declared after the hold and therefore destroyed before it: the font pointer is cleared while
  // the mutex is still held. The two calls below rely on the same order.
  FontCall call(c);
  if (currentFont(c, font) == nullptr) return false;
  c->drawText(text);
  // True says the font was found; the outcome of drawText itself is not reported.
  return true;
}

int32_t apiContentDrawText2(ContentBuilder* c, const NamedResource* font, const uint16_t* text, int32_t alignment,
                            float width) {
  if (c == nullptr) return 0;
  MutexHold hold(mutexOf(font));
  FontCall call(c);
  // A null font also ends here: currentFont clears the builder's font and handle, and the 0 cannot
  // be mistaken for a layout, whose result is at least 1.
  if (currentFont(c, font) == nullptr) return 0;
  return drawText2InFont(c, text, alignment, width);
}

int32_t apiContentDrawText3(ContentBuilder* c, const NamedResource* font, const uint16_t* text, int32_t alignment,
                            float width, int32_t limit) {
  if (c == nullptr) return 0;
  MutexHold hold(mutexOf(font));
  FontCall call(c);
  if (currentFont(c, font) == nullptr) return 0;
  // Three lines stopping at unit 42 come back as (3 << 20) | 42 = 3145770.
  return drawText3InFont(c, text, alignment, width, limit);
}

bool apiTextGetSize(const NamedResource* font, const uint16_t* text, float xSize, float ySize, float charSpace,
                    float wordSpace, float out[2]) {
  out[0] = out[1] = 0;
  if (!finiteSizes(xSize, ySize, charSpace, wordSpace)) return false;
  // A missing font is not an error when measuring: the answer is true with {0, 0}, as it is
  // further down for a font no longer in its set. False is kept for numbers that are not finite,
  // which are tested first.
  if (font == nullptr || font->named.kind != ResourceKind::Font) return true;
  MutexHold hold(mutexOf(font));
  const ResourceEntry* e = resolveNamed(*font);
  if (e != nullptr && e->font != nullptr) measureInFont(e, text, xSize, ySize, charSpace, wordSpace, out);
  return true;
}

}  // namespace vex
