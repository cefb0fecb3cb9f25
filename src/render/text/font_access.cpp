// The font calls of text showing, answered by the PdfFont classes.
#include "render/text/font_access.h"

#include "fonts/outline/glyph_path.h"
#include "fonts/simple/type3_font.h"
#include "render/device/render_device.h"

namespace vex {

int32_t fontKind(const PdfFont* font) { return font != nullptr ? font->kind : 0; }

uint32_t fontFlags(const PdfFont* font) { return font != nullptr ? font->flags : FONT_FLAG_LOADED; }

void loadFontDescription(PdfFont* font) {
  if (font != nullptr && !font->loaded()) font->load();
}

void applyFaceStyle(PdfFont* font) {
  if (font != nullptr) font->applyFaceStyle();
}

bool decodeNextChar(PdfFont* font, const uint8_t* bytes, int32_t remaining, int32_t* used, uint32_t* code,
                    uint32_t* unicode, uint16_t units[4], int32_t* unitCount) {
  *used = 0;
  *unitCount = 0;
  if (font == nullptr || bytes == nullptr || remaining <= 0) return false;
  int32_t u = 0;
  const int32_t c = font->decodeNextChar(bytes, remaining, used, &u, units, unitCount);
  // The walk always moves on, and never past the string.
  if (*used < 1) *used = 1;
  if (*used > remaining) *used = remaining;
  *code = static_cast<uint32_t>(c);
  *unicode = static_cast<uint32_t>(u);
  return true;
}

bool getCharMetrics(PdfFont* font, uint32_t code, CharMetrics* metrics) {
  *metrics = CharMetrics{};
  if (font == nullptr) return false;
  font->getCharMetrics(code, metrics);
  return true;
}

void getGlyphPath(PdfFont* font, uint32_t code, uint32_t unicode, GlyphPlacement* placement) {
  if (font == nullptr || placement == nullptr) return;
  const GlyphPathKey key{static_cast<int32_t>(code), static_cast<int32_t>(unicode), placement->scaleX,
                         placement->scaleY, font->flags};
  if (font->glyphPaths.place(key, placement->x, placement->y, placement->glyphPath)) return;
  // The glyph is walked at the origin and its steps replayed at the glyph's
  // place, whether they are kept or not: a kept glyph places the same nodes.
  GlyphPathBuilder builder;
  builder.scaleX = placement->scaleX;
  builder.scaleY = placement->scaleY;
  builder.recordCloses = true;
  font->getGlyphPath(static_cast<int32_t>(code), static_cast<int32_t>(unicode), &builder);
  if (builder.path.nodes != nullptr) {
    placeGlyphSteps(builder.path.nodes, builder.path.count, placement->x, placement->y, placement->glyphPath);
    font->glyphPaths.store(key, builder.path);
  }
  pathReset(builder.path);
}

namespace {

PdfFontType3* asType3(const PdfFont* font) {
  if (font == nullptr || font->kind != FONT_KIND_TYPE3) return nullptr;
  // The kind is a plain field: the class is checked as well.
  return dynamic_cast<PdfFontType3*>(const_cast<PdfFont*>(font));
}

}  // namespace

CompiledContent* type3GlyphProcedure(PdfFont* font, uint32_t code) {
  PdfFontType3* t3 = asType3(font);
  return t3 != nullptr && code < 256 ? t3->glyphContents[code] : nullptr;
}

Matrix type3FontMatrix(const PdfFont* font) {
  const PdfFontType3* t3 = asType3(font);
  return t3 != nullptr ? t3->fontMatrix : MATRIX_IDENTITY;
}

PdfResources* type3Resources(PdfFont* font) {
  PdfFontType3* t3 = asType3(font);
  return t3 != nullptr ? t3->resources : nullptr;
}

}  // namespace vex
