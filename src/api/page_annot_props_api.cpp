/*
 * Reads and changes the common properties of an annotation: flags, date, name, rectangle, colours,
 * border and icon. The property calls switch on the annotation's type to reach the class that
 * stores the value, and a kind without the property gives a neutral result or false. Getters read
 * the loaded fields without locking. Setters check their arguments first, then take the document
 * mutex and call the setter of the class. Colour and border changes also ask, under that mutex,
 * whether a FreeText can be drawn again, so a refusal comes before anything is changed.
 */
#include "api/page_annot_props_api.h"

#include "annots/annot_attachment.h"
#include "annots/annot_freetext.h"
#include "annots/annot_ink.h"
#include "annots/annot_line.h"
#include "annots/annot_poly.h"
#include "annots/annot_shapes.h"
#include "annots/annot_stamp.h"
#include "annots/annot_text.h"
#include "annots/pdf_annot.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "base/utf.h"
#include "document/file/mutex_hold.h"
#include "document/pages/form_xobject.h"
#include "editing/annot_geometry_edit.h"
#include "editing/page_annots.h"
#include "forms/annot_widget.h"
#include "forms/form_field.h"

namespace vex {

namespace {

// The document mutex of doc, or none (a caller without a document handle).
std::mutex* mutexOf(DocHandle* doc) { return doc != nullptr ? &doc->mutex : nullptr; }

// A FreeText whose box could not be drawn again takes no change: its entry
// and its picture would disagree. Every other kind passes.
bool freeTextCanRedraw(PdfAnnot* annot) {
  // The cast is reached only for a FreeText, because || stops at the type test for the others.
  return annot->type != ANNOT_FREE_TEXT || static_cast<AnnotFreeText*>(annot)->canRedraw();
}

// Stamp rows a caller may pick: 0 Draft to 22 InformationOnly (the row
// after them only ends the table).
constexpr int32_t kStampIconCount = 23;

// The border a kind draws with, or null for the kinds without one.
const BorderStyle* borderOf(const PdfAnnot* a) {
  // Square and Circle are read through one class, as are Polygon and PolyLine. The width and dash
  // setters test this result first and then switch over the same kinds, so a kind added here needs
  // a case in both of them.
  switch (a->type) {
    case ANNOT_FREE_TEXT:
      return &static_cast<const AnnotFreeText*>(a)->border;
    case ANNOT_LINE:
      return &static_cast<const AnnotLine*>(a)->border;
    case ANNOT_SQUARE:
    case ANNOT_CIRCLE:
      return &static_cast<const AnnotSquare*>(a)->border;
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE:
      return &static_cast<const AnnotPolygon*>(a)->border;
    case ANNOT_INK:
      return &static_cast<const AnnotInk*>(a)->border;
    case ANNOT_WIDGET:
      return &static_cast<const AnnotWidget*>(a)->border;
    default:
      return nullptr;
  }
}

}  // namespace

// ---- Flags ----

bool apiIsAnnotHide(const PdfAnnot* annot) {
  // Either flag is enough to count as hidden. A null annotation counts as not hidden.
  return annot != nullptr && (annot->flags & (ANNOT_FLAG_INVISIBLE | ANNOT_FLAG_HIDDEN)) != 0;
}

bool apiIsAnnotLocked(const PdfAnnot* annot) {
  // Null counts as locked, and likewise in the two queries below, so a caller that asks before
  // editing is told no when there is no annotation.
  return annot == nullptr || (annot->flags & ANNOT_FLAG_LOCKED) != 0;
}

bool apiIsAnnotLockedContent(const PdfAnnot* annot) {
  return annot == nullptr || (annot->flags & ANNOT_FLAG_LOCKED_CONTENTS) != 0;
}

bool apiIsAnnotReadOnly(const PdfAnnot* annot) { return annot == nullptr || annot->isReadOnly() != 0; }

// This and the next two setters drop the result of the class setter. A caller that must know
// whether the change took effect has to query the flag afterwards.
void apiSetAnnotHide(DocHandle* doc, PdfAnnot* annot, bool hide) {
  if (annot == nullptr) return;
  MutexHold hold(mutexOf(doc));
  (void)annot->setHidden(hide);
}

void apiSetAnnotLock(DocHandle* doc, PdfAnnot* annot, bool lock) {
  if (annot == nullptr) return;
  MutexHold hold(mutexOf(doc));
  (void)annot->setLocked(lock);
}

void apiSetAnnotReadOnly(DocHandle* doc, PdfAnnot* annot, bool readOnly) {
  if (annot == nullptr) return;
  MutexHold hold(mutexOf(doc));
  (void)annot->setReadOnly(readOnly);
}

// ---- Date and name ----

bool apiGetAnnotModifyDate(const PdfAnnot* annot, Utf8Text* out) {
  out->clear();
  if (annot == nullptr || annot->modDate.length <= 0 || annot->modDate.bytes == nullptr) return false;
  // The date is passed on as raw bytes, unlike the name below, which is decoded as a PDF string.
  out->setFromBytes(annot->modDate.bytes, annot->modDate.length);
  return !out->empty();
}

bool apiSetAnnotModifyDate(DocHandle* doc, PdfAnnot* annot, const char* bytes, int32_t length) {
  if (annot == nullptr || bytes == nullptr || length < 0) return false;
  OwnedBytes text;
  // The copy is made before the mutex is taken, so running out of memory leaves the annotation
  // untouched and the lock is held only for the change.
  if (!setByteString(&text, bytes, length)) return false;
  MutexHold hold(mutexOf(doc));
  return annot->setModifyDate(&text);
}

void apiGetAnnotName(const PdfAnnot* annot, Utf8Text* out) {
  out->clear();
  if (annot != nullptr && annot->name.length > 0) out->setFromPdfString(&annot->name);
}

bool apiSetAnnotName(DocHandle* doc, PdfAnnot* annot, const uint16_t* name) {
  if (annot == nullptr) return false;
  OwnedBytes text;
  // A null name skips the conversion and hands an empty text to setName. A conversion that left no
  // bytes is refused below, so that a failure is not mistaken for that case.
  if (name != nullptr) {
    utf16ToPdfString(&text, name, true);
    if (text.bytes == nullptr) return false;
  }
  MutexHold hold(mutexOf(doc));
  return annot->setName(&text);
}

// ---- Rectangle ----

void apiGetAnnotRect(DocHandle* doc, const PdfPage* page, const PdfAnnot* annot, FixedRect* out) {
  (void)doc;
  // On a null argument out stays as the caller left it, so the caller should initialise it.
  if (page == nullptr || annot == nullptr || out == nullptr) return;
  getAnnotRect(page, annot, out);
}

bool apiSetAnnotRect(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const FixedRect& rect) {
  // The rectangle's numbers are checked before the mutex is taken. The Locked flag is read only
  // under it, so another setter cannot change the flag between the test and the write.
  if (page == nullptr || annot == nullptr || !apiAnnotRectOk(rect)) return false;
  MutexHold hold(mutexOf(doc));
  // A Locked annotation refuses before anything is written.
  if ((annot->flags & ANNOT_FLAG_LOCKED) != 0 || !giveAnnotObject(page, annot)) return false;
  // Reached only after giveAnnotObject has succeeded, so the rectangle is written to an annotation
  // that has passed that step.
  return setAnnotRect(page, annot, rect);
}

// ---- Colours ----

uint32_t apiGetAnnotFillColor(const PdfAnnot* annot) {
  if (annot == nullptr) return 0;
  // Text, Highlight and FreeText use their general colour as the fill, while the drawn shapes keep
  // a separate fill colour and a Widget uses its background. The 0 for kinds without a fill cannot
  // be told from a stored 0.
  switch (annot->type) {
    case ANNOT_TEXT:
    case ANNOT_HIGHLIGHT:
    case ANNOT_FREE_TEXT:
    case ANNOT_FILE_ATTACHMENT:
      return annot->colorWord;
    case ANNOT_LINE:
      return static_cast<const AnnotLine*>(annot)->fillColor;
    case ANNOT_SQUARE:
    case ANNOT_CIRCLE:
      return static_cast<const AnnotSquare*>(annot)->fillColor;
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE:
      return static_cast<const AnnotPolygon*>(annot)->fillColor;
    case ANNOT_WIDGET:
      return static_cast<const AnnotWidget*>(annot)->backgroundColor;
    default:
      return 0;
  }
}

bool apiSetAnnotFillColor(DocHandle* doc, PdfAnnot* annot, uint32_t color) {
  if (annot == nullptr) return false;
  MutexHold hold(mutexOf(doc));
  // Tested after the lock is taken, so the answer still holds when the colour is changed below.
  if (!freeTextCanRedraw(annot)) return false;
  switch (annot->type) {
    case ANNOT_TEXT:
    case ANNOT_HIGHLIGHT:
    case ANNOT_FREE_TEXT:
      annot->setColor(&color);
      return true;
    case ANNOT_LINE:
      static_cast<AnnotLine*>(annot)->setFillColor(color);
      return true;
    case ANNOT_SQUARE:
    case ANNOT_CIRCLE:
      static_cast<AnnotSquare*>(annot)->setFillColor(color);
      return true;
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE:
      static_cast<AnnotPolygon*>(annot)->setFillColor(color);
      return true;
    case ANNOT_WIDGET:
      // A Widget's setter can refuse, so its own result is passed on; the cases above report true
      // once their setter has been called.
      return static_cast<AnnotWidget*>(annot)->setFillColor(color) != 0;
    default:
      return false;
  }
}

uint32_t apiGetAnnotStrokeColor(const PdfAnnot* annot) {
  if (annot == nullptr) return 0;
  // For a FreeText the general colour is already the fill, so its stroke has a field of its own.
  // Underline, Squiggly and StrikeOut are lines and use the general colour here, whereas a
  // Highlight counts as a fill and gives 0.
  switch (annot->type) {
    case ANNOT_FREE_TEXT:
      return static_cast<const AnnotFreeText*>(annot)->strokeColor;
    case ANNOT_LINE:
    case ANNOT_SQUARE:
    case ANNOT_CIRCLE:
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE:
    case ANNOT_UNDERLINE:
    case ANNOT_SQUIGGLY:
    case ANNOT_STRIKEOUT:
    case ANNOT_INK:
      return annot->colorWord;
    case ANNOT_WIDGET:
      return static_cast<const AnnotWidget*>(annot)->borderColor;
    default:
      return 0;
  }
}

bool apiSetAnnotStrokeColor(DocHandle* doc, PdfAnnot* annot, uint32_t color) {
  if (annot == nullptr) return false;
  MutexHold hold(mutexOf(doc));
  if (!freeTextCanRedraw(annot)) return false;
  // The cases match those of the getter, so a colour set here is stored through the same property
  // that apiGetAnnotStrokeColor reads.
  switch (annot->type) {
    case ANNOT_FREE_TEXT:
      static_cast<AnnotFreeText*>(annot)->setStrokeColor(color);
      return true;
    case ANNOT_LINE:
    case ANNOT_SQUARE:
    case ANNOT_CIRCLE:
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE:
    case ANNOT_UNDERLINE:
    case ANNOT_SQUIGGLY:
    case ANNOT_STRIKEOUT:
    case ANNOT_INK:
      annot->setColor(&color);
      return true;
    case ANNOT_WIDGET:
      return static_cast<AnnotWidget*>(annot)->setStrokeColor(color) != 0;
    default:
      return false;
  }
}

// ---- Border width and dash ----

Fixed26 apiGetAnnotStrokeWidth(const PdfAnnot* annot) {
  if (annot == nullptr) return 0;
  const BorderStyle* border = borderOf(annot);
  // 0 may mean a border of zero width or a kind without a border; the two look alike to the
  // caller.
  return border != nullptr ? border->width : 0;
}

bool apiSetAnnotStrokeWidth(DocHandle* doc, PdfAnnot* annot, Fixed26 width) {
  // borderOf depends only on the type, so it may be asked before locking. It rejects kinds without
  // a border early, which leaves the switch's default unreached for the kinds it lists today.
  if (annot == nullptr || borderOf(annot) == nullptr || !apiAnnotFixedOk(width)) return false;
  MutexHold hold(mutexOf(doc));
  if (!freeTextCanRedraw(annot)) return false;
  switch (annot->type) {
    case ANNOT_FREE_TEXT:
      static_cast<AnnotFreeText*>(annot)->setStrokeWidth(width);
      break;
    case ANNOT_LINE:
      static_cast<AnnotLine*>(annot)->setStrokeWidth(width);
      break;
    case ANNOT_SQUARE:
    case ANNOT_CIRCLE:
      static_cast<AnnotSquare*>(annot)->setStrokeWidth(width);
      break;
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE:
      static_cast<AnnotPolygon*>(annot)->setStrokeWidth(width);
      break;
    case ANNOT_INK:
      static_cast<AnnotInk*>(annot)->setStrokeWidth(width);
      break;
    case ANNOT_WIDGET:
      static_cast<AnnotWidget*>(annot)->setStrokeWidth(width);
      break;
    default:
      return false;
  }
  return true;
}

// count must not be null, as it is written before anything else. The result is null with a count
// of 0 when there is no dash to report.
const Fixed26* apiGetAnnotStrokeDash(const PdfAnnot* annot, int32_t* count) {
  *count = 0;
  if (annot == nullptr) return nullptr;
  const BorderStyle* border = borderOf(annot);
  // The record keeps a default dash for solid borders too: only a dashed
  // border has one to report.
  if (border == nullptr || border->style != BORDER_DASHED || !border->hasDash || border->dash.size() <= 0)
    return nullptr;
  *count = border->dash.size();
  // Points at the annotation's own array: the caller must not free it, and should copy the values
  // before the dash is changed.
  return border->dash.data();
}

bool apiSetAnnotStrokeDash(DocHandle* doc, PdfAnnot* annot, const float* values, int32_t count) {
  if (annot == nullptr || borderOf(annot) == nullptr) return false;
  // A null array or a negative count becomes a request with no values, which is still passed to
  // the class setter rather than refused.
  if (values == nullptr || count < 0) count = 0;
  // The whole array is checked before anything changes, so {3, -1} is refused at i = 1 with the
  // old dash in place. Writing the test as !(value >= 0) also refuses NaN, for which each ordered
  // comparison is false.
  for (int32_t i = 0; i < count; ++i)
    if (!(values[i] >= 0) || !apiAnnotNumberOk(values[i])) return false;
  MutexHold hold(mutexOf(doc));
  if (!freeTextCanRedraw(annot)) return false;
  switch (annot->type) {
    case ANNOT_FREE_TEXT:
      static_cast<AnnotFreeText*>(annot)->setStrokeDash(values, count);
      break;
    case ANNOT_LINE:
      static_cast<AnnotLine*>(annot)->setStrokeDash(values, count);
      break;
    case ANNOT_SQUARE:
    case ANNOT_CIRCLE:
      static_cast<AnnotSquare*>(annot)->setStrokeDash(values, count);
      break;
    case ANNOT_POLYGON:
    case ANNOT_POLYLINE:
      static_cast<AnnotPolygon*>(annot)->setStrokeDash(values, count);
      break;
    case ANNOT_INK:
      static_cast<AnnotInk*>(annot)->setStrokeDash(values, count);
      break;
    case ANNOT_WIDGET:
      static_cast<AnnotWidget*>(annot)->setStrokeDash(values, count);
      break;
    default:
      return false;
  }
  return true;
}

// ---- Icons ----

int32_t apiGetAnnotIcon(const PdfAnnot* annot) {
  if (annot == nullptr) return -1;
  // Each kind has its own numbering, so a number means something only together with the
  // annotation's type. -1 stands for a kind without an icon.
  switch (annot->type) {
    case ANNOT_TEXT:
      return static_cast<const AnnotText*>(annot)->icon;
    case ANNOT_STAMP:
      return static_cast<const AnnotStamp*>(annot)->iconIndex;
    case ANNOT_FILE_ATTACHMENT:
      return static_cast<const AnnotFileAttachment*>(annot)->icon;
    default:
      return -1;
  }
}

bool apiSetAnnotIcon(DocHandle* doc, PdfAnnot* annot, int32_t icon) {
  if (annot == nullptr) return false;
  MutexHold hold(mutexOf(doc));
  switch (annot->type) {
    case ANNOT_TEXT:
      static_cast<AnnotText*>(annot)->setIcon(icon);
      return true;
    case ANNOT_STAMP:
      // A stamp number outside 0 to 22 becomes 0 and the call still returns true: both -1 and 23
      // select Draft. Numbers for the other two kinds go to their setters unchanged.
      static_cast<AnnotStamp*>(annot)->setIcon(icon >= 0 && icon < kStampIconCount ? icon : 0);
      return true;
    case ANNOT_FILE_ATTACHMENT:
      static_cast<AnnotFileAttachment*>(annot)->setIcon(icon);
      return true;
    default:
      return false;
  }
}

bool apiSetAnnotIcon2(DocHandle* doc, PdfAnnot* annot, const char* name, const FormXObject* form) {
  // A form of another document would name an object of that one.
  if (annot == nullptr || name == nullptr || form == nullptr || form->doc != annot->doc) return false;
  MutexHold hold(mutexOf(doc));
  switch (annot->type) {
    // The three icon kinds receive the name with the form and report their own success. The Widget
    // case uses only the form, though a null name has been refused above for it as well.
    case ANNOT_TEXT:
      return static_cast<AnnotText*>(annot)->setIconName(name, form);
    case ANNOT_STAMP:
      return static_cast<AnnotStamp*>(annot)->setIconName(name, form);
    case ANNOT_FILE_ATTACHMENT:
      return static_cast<AnnotFileAttachment*>(annot)->setIconName(name, form);
    case ANNOT_WIDGET: {
      // Only an empty signature field shows a caller's form.
      const FormFieldBase* field = annot->widgetField();
      // widgetField may give null, so that is tested before the field is asked for its kind. A
      // signed field keeps the appearance it has.
      if (field == nullptr || field->fieldKind() != FIELD_KIND_SIGNATURE || field->isSigned()) return false;
      const PdfObject& v = form->value;
      // The appearance is set by object number and generation, so the form must be a stream with a
      // positive object number; one without a number could not be referred to.
      if (v.kind != KIND_STREAM || v.stream == nullptr || v.stream->objNum <= 0) return false;
      return annot->setNormalAppearance(v.stream->objNum, v.stream->gen);
    }
    default:
      return false;
  }
}

}  // namespace vex
