/*
 * Builds an empty FreeText annotation as a dictionary in memory and hands it to the page as the
 * last step. Two string builders format the text colour, size and font name, and turn decimal
 * commas from the C locale into points. A refusal or failed entry before that last step leaves the
 * page without the annotation.
 */
#include "editing/annot_create_freetext.h"

#include <cstdio>
#include <cstring>

#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/services/resource_registry.h"
#include "editing/annot_create_shapes.h"
#include "editing/annot_form.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// One colour byte scaled to 0..1: for 0xFF8000 and shift 8 the byte is 0x80, giving 128/255, about
// 0.501961.
double component(uint32_t color, int shift) { return static_cast<double>((color >> shift) & 0xFF) / 255.0; }

// Every ',' of text from byte `from` on becomes '.'.
void commasToPoints(std::string* text, size_t from) {
  for (size_t i = from; i < text->size(); ++i)
    if ((*text)[i] == ',') (*text)[i] = '.';
}

}  // namespace

std::string editboxDefaultAppearance(uint32_t textColor, Fixed26 textSize) {
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%f %f %f rg /VXF001 %f Tf", component(textColor, 16),
                              component(textColor, 8), component(textColor, 0),
                              static_cast<double>(fixedToFloat(textSize)));
  // A failed or truncated format gives an empty string, which addAnnotEditbox takes as a refusal.
  std::string text(line, n > 0 && n < static_cast<int>(sizeof line) ? static_cast<size_t>(n) : 0);
  commasToPoints(&text, 0);
  return text;
}

std::string editboxDefaultStyle(const char* fontName, uint32_t styleColor, Fixed26 textSize) {
  std::string text = "font: 400 '";
  text += fontName != nullptr ? fontName : "unknown";
  text += "',";
  // Replacement starts after the quoted name, so its commas and the separator stay: "serif
  // 12,000000pt" becomes "serif 12.000000pt".
  const size_t from = text.size();
  char tail[160];
  // The masks drop the alpha byte: 0xFF3366CC is written as #3366CC.
  const int n = std::snprintf(tail, sizeof tail, "serif %fpt;text-align:left; color:#%02X%02X%02X",
                              static_cast<double>(fixedToFloat(textSize)), (styleColor >> 16) & 0xFF,
                              (styleColor >> 8) & 0xFF, styleColor & 0xFF);
  if (n > 0 && n < static_cast<int>(sizeof tail)) text.append(tail, static_cast<size_t>(n));
  commasToPoints(&text, from);
  return text;
}

bool addAnnotEditbox(PdfPage* page, const FixedRect& rect, uint32_t textColor, Fixed26 lineWidth,
                     uint32_t fillColor, uint32_t styleColor, Fixed26 textSize) {
  if (!readyForAnnot(page)) return false;
  const GlobalResourcesBase* fonts = page->doc != nullptr ? page->doc->resources : nullptr;
  const std::string style = editboxDefaultStyle(fonts != nullptr ? fonts->annotFontName() : nullptr, styleColor,
                                                textSize);
  const std::string da = editboxDefaultAppearance(textColor, textSize);
  // dictSetString takes an int32_t length, so a longer style, possible through the font name, must
  // stop here before the casts.
  if (style.size() > INT32_MAX || da.empty()) return false;
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  // The {0, 0} reference stands for no appearance stream.
  bool ok = d != nullptr && initAnnotDict(page, d, "FreeText", pageRectToUser(page, rect), {0, 0}, ANNOT_F_PRINT);
  if (ok && page->rotate % 360 != 0) ok = dictSetInt(d, "Rotate", page->rotate);
  if (ok && (fillColor >> 24) > 3) ok = dictSetRgb(d, "C", fillColor);
  ok = ok && dictSetString(d, "DS", style.data(), static_cast<int32_t>(style.size()));
  // Without CA the annotation counts as opaque, so alpha 252 to 255 writes no entry.
  if (ok && (textColor >> 24) <= 251) ok = dictSetReal(d, "CA", colorByteReal(textColor >> 24));
  ok = ok && dictSetString(d, "DA", da.data(), static_cast<int32_t>(da.size()));
  PdfDict border;
  ok = ok && dictSetReal(&border, "W", lineWidth) && dictSetDict(d, "BS", &border);
  return ok && addAnnotToPage(page, d).objNum != 0;
}

}  // namespace vex
