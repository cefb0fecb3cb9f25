// The properties most annotation kinds share, read and set for the Page
// exports and the script objects: flags, modification date, name,
// rectangle, fill and stroke colours, border width and dash, icon. This is
// the one place that decides by kind which class setter a property reaches
// (the annotation classes and the widget's); callers check their own
// arguments (writable document, stroke alpha, positive width) first.
// Setters hold the document mutex around the class setter; getters read the
// loaded annotation without it.
#pragma once

#include <cstdint>

#include "api/annot_numbers.h"
#include "base/fixed26.h"
#include "base/geometry.h"

namespace vex {

class DocHandle;
class FormXObject;
class PdfAnnot;
class PdfPage;
class Utf8Text;

// F bits beyond those the annotation classes name.
constexpr int32_t ANNOT_FLAG_LOCKED_CONTENTS = 0x200;

// ---- Flags ----
// Invisible or Hidden; Locked; LockedContents; the class's read-only rule
// (for a widget its field's ReadOnly). A null annotation: false, true, true,
// true.
bool apiIsAnnotHide(const PdfAnnot* annot);
bool apiIsAnnotLocked(const PdfAnnot* annot);
bool apiIsAnnotLockedContent(const PdfAnnot* annot);
bool apiIsAnnotReadOnly(const PdfAnnot* annot);
// In memory first, then F written (nothing written for an annotation that
// cannot be).
void apiSetAnnotHide(DocHandle* doc, PdfAnnot* annot, bool hide);
void apiSetAnnotLock(DocHandle* doc, PdfAnnot* annot, bool lock);
void apiSetAnnotReadOnly(DocHandle* doc, PdfAnnot* annot, bool readOnly);

// ---- Date and name ----
// M as its raw bytes into out; false (out empty) when M is absent or empty.
bool apiGetAnnotModifyDate(const PdfAnnot* annot, Utf8Text* out);
// M becomes the bytes as given, unchecked; false for a direct or Locked
// annotation or one whose dictionary cannot be written.
bool apiSetAnnotModifyDate(DocHandle* doc, PdfAnnot* annot, const char* bytes, int32_t length);
// NM decoded as a text string to UTF-8 (out empty when there is none).
void apiGetAnnotName(const PdfAnnot* annot, Utf8Text* out);
// NM becomes the text as UTF-16BE with the FE FF mark (null: no text, which
// removes NM); false for a direct annotation or one not written.
bool apiSetAnnotName(DocHandle* doc, PdfAnnot* annot, const uint16_t* name);

// ---- Rectangle (page coordinates) ----
void apiGetAnnotRect(DocHandle* doc, const PdfPage* page, const PdfAnnot* annot, FixedRect* out);
// A direct annotation that is not Locked is given its object first. A Rect
// outside the limit is refused before anything changes.
bool apiSetAnnotRect(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const FixedRect& rect);

// ---- Colours, width, dash by kind ----
// 0 for the kinds without the colour.
uint32_t apiGetAnnotFillColor(const PdfAnnot* annot);
uint32_t apiGetAnnotStrokeColor(const PdfAnnot* annot);
// True once the class setter ran (a widget's: its own result); false for
// the kinds without the colour.
bool apiSetAnnotFillColor(DocHandle* doc, PdfAnnot* annot, uint32_t color);
bool apiSetAnnotStrokeColor(DocHandle* doc, PdfAnnot* annot, uint32_t color);
// The border width; 0 for the kinds without a border.
Fixed26 apiGetAnnotStrokeWidth(const PdfAnnot* annot);
// A width past the limit (NaN included) is refused with nothing changed.
bool apiSetAnnotStrokeWidth(DocHandle* doc, PdfAnnot* annot, Fixed26 width);
// The dash lengths of a dashed border and their count; null (count 0) for
// a solid border, an empty dash or a kind without a border.
const Fixed26* apiGetAnnotStrokeDash(const PdfAnnot* annot, int32_t* count);
// Dashed with the values, solid with none (null or count 0). A length that
// is negative, NaN or past the limit refuses the whole dash.
bool apiSetAnnotStrokeDash(DocHandle* doc, PdfAnnot* annot, const float* values, int32_t count);

// ---- Icons (Text, Stamp, FileAttachment) ----
// The icon number; -1 for the other kinds.
int32_t apiGetAnnotIcon(const PdfAnnot* annot);
// A built-in icon (a number outside the kind's table means 0); false for
// the other kinds.
bool apiSetAnnotIcon(DocHandle* doc, PdfAnnot* annot, int32_t icon);
// A named icon drawn by the caller's form (an indirect Form XObject): Text,
// Stamp and FileAttachment take name and form; an unsigned signature
// widget takes the form as its appearance. False otherwise, for a null name
// or form, or when nothing was written.
bool apiSetAnnotIcon2(DocHandle* doc, PdfAnnot* annot, const char* name, const FormXObject* form);

}  // namespace vex
