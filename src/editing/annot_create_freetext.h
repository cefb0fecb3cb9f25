// The empty FreeText edit box made on a page: no appearance stream, only
// the entries the FreeText class draws from when its text is set or it is
// drawn: DA (text colour, the annotation font under VXF001 and the size),
// DS (the CSS-like default style), C (fill), CA (text alpha), BS (border
// width) and, on a rotated page, Rotate. The caller holds the document
// mutex.
#pragma once

#include <cstdint>
#include <string>

#include "base/geometry.h"

namespace vex {

class PdfPage;

// The DA string: "r g b rg /VXF001 size Tf" from the text colour
// (0xAARRGGBB) and size, every number "%f" with '.' as the separator.
std::string editboxDefaultAppearance(uint32_t textColor, Fixed26 textSize);
// The DS string: "font: 400 'NAME',serif SIZEpt;text-align:left;
// color:#RRGGBB" with the annotation font's name ("unknown" for null) and
// the style colour; every ',' from "serif " on is '.', so only the comma
// after the quoted name stays.
std::string editboxDefaultStyle(const char* fontName, uint32_t styleColor, Fixed26 textSize);

// rect in page coordinates; lineWidth and textSize Fixed26; colours
// 0xAARRGGBB. The text colour gives DA and CA (alpha 251 or less), the fill
// colour C (alpha above 3), the style colour DS. Refused, nothing stored,
// when the page is not open or the entries cannot be built.
bool addAnnotEditbox(PdfPage* page, const FixedRect& rect, uint32_t textColor, Fixed26 lineWidth,
                     uint32_t fillColor, uint32_t styleColor, Fixed26 textSize);

}  // namespace vex
