// Shared pieces of the widget appearances (text fields, combo boxes, list
// boxes): the font resource name and style, the DA text, the placement of
// the text box under the widget's rotation, new appearance forms and the
// replacement of a widget's appearance.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/geometry.h"
#include "document/create/new_objects.h"

namespace vex {

class AnnotWidget;
class FormXObject;
class PageContent;
class PdfDocument;
struct BorderStyle;
struct ResourceEntry;

// The one font resource name of widget text, in the appearance and in DR.
constexpr const char* kWidgetFontName = "VXF001";
// Style of the font made from the annotation face: embedded.
constexpr int32_t kWidgetFontStyle = 8;
constexpr int32_t kDaTextSize = 129;

// "r g b rg /VXF001 size Tf" with six decimals and '.' as the separator.
void formatDefaultAppearance(uint32_t color, Fixed26 size, char out[kDaTextSize]);

// The cm of the text: a, b, c, (d = a), e, f.
struct TextPlacement {
  Fixed26 a = 0, b = 0, c = 0, e = 0, f = 0;
};
// w, h: the text box; s: the size; th: the measured height (negative) of a
// single line, unused for multi-line text.
TextPlacement placeWidgetText(int32_t rotation, bool multiline, Fixed26 w, Fixed26 h, Fixed26 s, Fixed26 th);
// The placement as "a b c a e f cm".
void appendPlacement(PageContent* out, const TextPlacement& p);

// Whether a font can be had (a chosen one, the configured annotation face,
// or else the application's default face).
bool widgetAnnotFontConfigured(const AnnotWidget* w);
// The reference of the widget's text font ({0, 0} when none can be made).
ObjectRef resolveWidgetFont(AnnotWidget* w);
// A new form {BBox box, content CR LF, Resources {Font {VXF001 font}}}
// (no resources for font {0, 0}), bound and loaded; null when it could not
// be made.
FormXObject* newWidgetForm(PdfDocument* doc, const FixedRect& box, ObjectRef font);
// The form's VXF001 entry when it is that font; null otherwise.
ResourceEntry* widgetFontEntry(FormXObject* form, ObjectRef font);
// The form becomes the widget's appearance (owned) and AP << /N form >>
// is recorded (AS removed).
bool replaceWidgetAppearance(AnnotWidget* w, FormXObject* form);
// The rectangle as a closed path's operators.
void appendRectPath(PageContent* out, const FixedRect& box);
// The background: the box filled, opaque, in the colour (nothing for an
// alpha of 0).
void appendBackground(PageContent* out, uint32_t color, const FixedRect& box);
// The widget's border (BS width and dash, MK BC colour) around the box; a
// translucent or dashed border's graphics state goes into target.
void appendWidgetBorder(PageContent* out, AnnotWidget* w, FormXObject* target, const FixedRect& box);
// Whether the widget has a background or a visible border to draw.
bool widgetFramed(const AnnotWidget* w);
// A graphics state for a translucent or dashed border, entered in the
// form's resources and set in out.
bool addBorderGState(PdfDocument* doc, FormXObject* form, uint32_t color, const BorderStyle& border,
                     PageContent* out);

}  // namespace vex
