// Form fields reached through their widget annotations: the field's kind,
// flags and four names, its scripts, the text of text fields and FreeText
// boxes (value, size, alignment, font, colour, box) and signature fields
// (status, record, signing an existing field). The exports check handles and
// the writable flag; these operations check the annotation's kind and hold
// the document mutex around every change (and around making actions).
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/geometry.h"

namespace vex {

class AnnotWidget;
class DocHandle;
class FormXObject;
class PdfAnnotBase;
class PdfFont;
class PdfPage;
class SignatureRecord;
class Utf16Text;
class Utf8Text;
struct SignTexts;

// Kind codes of getAnnotEditType.
enum : int32_t {
  EDIT_TYPE_NONE = -1,
  EDIT_TYPE_SINGLE_LINE = 1,
  EDIT_TYPE_PASSWORD = 2,
  EDIT_TYPE_MULTILINE = 3,
};

// The form code's widget behind an annotation that has a field, else null
// (a bare widget, made where the form code is not installed, answers no
// field, so only the form code's class passes).
AnnotWidget* fieldWidgetOf(PdfAnnotBase* annot);

// ---- Kind, flags and names (no lock: loaded state) ----
// 0 for anything but a widget with a field.
int32_t apiGetAnnotFieldType(DocHandle* doc, PdfAnnotBase* annot);
int32_t apiGetAnnotFieldFlag(DocHandle* doc, PdfAnnotBase* annot);
// The names whole (however long), into out; the unit count, 0 (out empty)
// without a field.
int32_t apiGetAnnotFieldName(DocHandle* doc, PdfAnnotBase* annot, Utf16Text* out);
int32_t apiGetAnnotFieldNameWithoutNO(DocHandle* doc, PdfAnnotBase* annot, Utf16Text* out);
int32_t apiGetAnnotFieldFullName(DocHandle* doc, PdfAnnotBase* annot, Utf16Text* out);
int32_t apiGetAnnotFieldFullName2(DocHandle* doc, PdfAnnotBase* annot, Utf16Text* out);

// ---- Scripts (the mutex held while the action is made) ----
// The JavaScript under field trigger idx (0 K, 1 F, 2 V, 3 C; a field
// without AA asks its parent), or under annotation trigger idx (0-8) of
// any annotation. False (out empty) for another action, index or none.
bool apiGetAnnotFieldJS(DocHandle* doc, PdfAnnotBase* annot, int32_t idx, Utf8Text* out);
bool apiGetAnnotAdditionalJS(DocHandle* doc, PdfAnnotBase* annot, int32_t idx, Utf8Text* out);

// ---- Text of text fields and FreeText boxes ----
// EDIT_TYPE_*: FreeText and multi-line text fields 3, password fields 2,
// other text fields 1, anything else -1.
int32_t apiGetAnnotEditType(DocHandle* doc, PdfAnnotBase* annot);
// MaxLen of a text field, 0 otherwise.
int32_t apiGetAnnotEditMaxlen(DocHandle* doc, PdfAnnotBase* annot);
// The text box in page coordinates (a FreeText's Rect less its margins,
// else the Rect).
bool apiGetAnnotEditTextRect(DocHandle* doc, PdfPage* page, PdfAnnotBase* annot, FixedRect* out);
Fixed26 apiGetAnnotEditTextSize(DocHandle* doc, PdfAnnotBase* annot);
bool apiSetAnnotEditTextSize(DocHandle* doc, PdfAnnotBase* annot, Fixed26 size);
// Q, -1 for anything but a FreeText or a text field.
int32_t apiGetAnnotEditTextAlign(DocHandle* doc, PdfAnnotBase* annot);
bool apiSetAnnotEditTextAlign(DocHandle* doc, PdfAnnotBase* annot, int32_t align);
// A FreeText's Contents or a text field's value; false (out empty) when
// there is none.
bool apiGetAnnotEditText(DocHandle* doc, PdfAnnotBase* annot, Utf8Text* out);
// The units of text kept under a MaxLen: all of them when maxLen is 0 or
// at least length; else maxLen, one less when the last kept unit would
// be the first half of a surrogate pair (a character is never split).
int32_t maxLenCut(const uint16_t* text, int32_t length, int32_t maxLen);
// The value (text, null for none) and what the widget shows (shown, null
// or empty: the value); a FreeText takes text as its Contents. False for
// other kinds, and for a text field whose value is unchanged. The caller
// has cut text (and shown) with maxLenCut.
bool apiSetAnnotEditText(DocHandle* doc, PdfAnnotBase* annot, const uint16_t* text, const uint16_t* shown);
// The same, telling a new value refused because the widget's text has no
// face to be set in (no chosen font, no annotation face and no default face
// of the application) from the other falses.
enum class EditTextSet { stored, noFace, notStored };
EditTextSet apiSetAnnotEditTextFor(DocHandle* doc, PdfAnnotBase* annot, const uint16_t* text, const uint16_t* shown);
// A font of this document (newFontCID); true for any annotation once the
// font is there, nothing changing for kinds without text.
bool apiSetAnnotEditFont(DocHandle* doc, PdfAnnotBase* annot, PdfFont* font);
uint32_t apiGetAnnotEditTextColor(DocHandle* doc, PdfAnnotBase* annot);
bool apiSetAnnotEditTextColor(DocHandle* doc, PdfAnnotBase* annot, uint32_t color);

// ---- Signature fields ----
// -1 unless the widget's field is a signature field; 1 signed, 0 not.
int32_t apiGetAnnotSignStatus(DocHandle* doc, PdfAnnotBase* annot);
// The field's signature record, or null.
SignatureRecord* apiGetAnnotSign(DocHandle* doc, PdfAnnotBase* annot);
// Signs the existing signature field of the widget with the PKCS#12 file
// at certPath (signField's codes: 0 signed, -1 to -6 refused or failed; a
// file that cannot be opened gives -5). signField holds the mutex.
int32_t apiSignAnnotField(DocHandle* doc, PdfAnnotBase* annot, FormXObject* appearance, const char* certPath,
                          const char* password, const SignTexts& texts);

}  // namespace vex
