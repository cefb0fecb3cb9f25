/*
 * Reads and changes the names, scripts, text, text style and signatures of form fields, and the
 * text of free text annotations, through one set of calls. Where both kinds apply, free text is
 * tried first and the widget path follows; an annotation that is neither gets the failure value.
 * Strings leave through caller-owned text objects, which are emptied before the lookup so that a
 * failure leaves nothing stale. Setters take the document mutex around the change, while most
 * getters read loaded state without it; fetching a script is the exception.
 */
#include "api/page_fields_api.h"

#include <cstring>
#include <memory>

#include "annots/annot_freetext.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/doc_sign.h"
#include "base/io_stream.h"
#include "base/mem_block.h"
#include "base/utf.h"
#include "document/file/mutex_hold.h"
#include "document/navigation/action.h"
#include "editing/annot_geometry_edit.h"
#include "fonts/pdf_font.h"
#include "forms/annot_widget.h"
#include "forms/form_field.h"
#include "forms/widget_text.h"
#include "forms/signature_record.h"

namespace vex {

namespace {

AnnotWidget* textFieldWidget(PdfAnnotBase* a) {
  AnnotWidget* w = fieldWidgetOf(a);
  return w != nullptr && w->field->kind == FIELD_KIND_TEXT ? w : nullptr;
}

// The cast is valid only because the type was compared first; callers use the null result to move
// on to the widget path.
AnnotFreeText* freeTextOf(PdfAnnotBase* a) {
  return a != nullptr && a->annotType() == ANNOT_FREE_TEXT ? static_cast<AnnotFreeText*>(a) : nullptr;
}

std::mutex* mutexOf(DocHandle* doc) { return doc != nullptr ? &doc->mutex : nullptr; }

// Names far past anything a form holds are refused rather than followed.
constexpr int64_t kMaxNameUnits = int64_t{1} << 26;

// A name getter run with growing room until the whole name fits (the
// getters cut at their capacity): the unit count, 0 without a field.
int32_t wholeName(PdfAnnotBase* annot, int32_t (FormField::*get)(uint16_t*, int32_t) const, Utf16Text* out) {
  if (out == nullptr) return 0;
  out->clear();
  AnnotWidget* w = fieldWidgetOf(annot);
  if (w == nullptr) return 0;
  // The room grows from 512 by eights: 4096, 32768 and so on up to 16777216, since the next step
  // would pass the limit. Each try starts with a new block and the old one is freed.
  for (int64_t room = 512; room <= kMaxNameUnits; room *= 8) {
    MemBlock<uint16_t> units;
    if (!units.allocate(static_cast<size_t>(room))) return 0;
    const int32_t n = (w->field->*get)(units.get(), static_cast<int32_t>(room));
    // A count of room - 1 may be a name that just fits or one that was cut, so it is tried again
    // with more room: 511 units in a room of 512 are read again with 4096, while 510 are accepted
    // at once.
    if (n < room - 1) {
      out->setFromUnits(units.get(), n);
      return out->length();
    }
  }
  return 0;
}

// The script of a JavaScript action (the action is deleted here).
bool scriptOf(Action* action, Utf8Text* out) {
  // Ownership is taken before any test, so the action is deleted on each way out, including when
  // it is of another kind. The script lives inside the action and is therefore converted while
  // held still exists.
  std::unique_ptr<Action> held(action);
  if (held == nullptr || held->kind != ACTION_JAVASCRIPT) return false;
  out->setFromPdfString(&static_cast<ActionJavaScript*>(held.get())->script);
  return out->get() != nullptr;
}

bool isHighSurrogate(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

}  // namespace

AnnotWidget* fieldWidgetOf(PdfAnnotBase* a) {
  // The field test here is what lets the other functions use w->field directly; dropping it would
  // make them follow a null pointer for a widget without a field.
  if (a == nullptr || a->annotType() != ANNOT_WIDGET || a->widgetField() == nullptr) return nullptr;
  return static_cast<AnnotWidget*>(a);
}

int32_t apiGetAnnotFieldType(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = fieldWidgetOf(annot);
  return w != nullptr ? w->getFieldType() : 0;
}

int32_t apiGetAnnotFieldFlag(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = fieldWidgetOf(annot);
  return w != nullptr ? w->getFieldFlags() : 0;
}

int32_t apiGetAnnotFieldName(DocHandle*, PdfAnnotBase* annot, Utf16Text* out) {
  return wholeName(annot, &FormField::getName, out);
}

int32_t apiGetAnnotFieldNameWithoutNO(DocHandle*, PdfAnnotBase* annot, Utf16Text* out) {
  return wholeName(annot, &FormField::getNameWithoutNumber, out);
}

int32_t apiGetAnnotFieldFullName(DocHandle*, PdfAnnotBase* annot, Utf16Text* out) {
  return wholeName(annot, &FormField::getFullName, out);
}

int32_t apiGetAnnotFieldFullName2(DocHandle*, PdfAnnotBase* annot, Utf16Text* out) {
  return wholeName(annot, &FormField::getFullName2, out);
}

bool apiGetAnnotFieldJS(DocHandle* doc, PdfAnnotBase* annot, int32_t idx, Utf8Text* out) {
  if (out == nullptr) return false;
  out->clear();
  AnnotWidget* w = fieldWidgetOf(annot);
  if (w == nullptr || idx < 0 || idx > 3) return false;
  Action* action = nullptr;
  {
    // The mutex covers only the fetch. The action then belongs to this call, and scriptOf reads
    // and deletes it after the release.
    MutexHold hold(mutexOf(doc));
    action = w->getFieldScript(idx);
  }
  return scriptOf(action, out);
}

bool apiGetAnnotAdditionalJS(DocHandle* doc, PdfAnnotBase* annot, int32_t idx, Utf8Text* out) {
  if (out == nullptr) return false;
  out->clear();
  // Any kind of annotation may have these actions, so there is no widget test here, and the index
  // runs from 0 to 8 instead of 0 to 3.
  if (annot == nullptr || idx < 0 || idx > 8) return false;
  Action* action = nullptr;
  {
    MutexHold hold(mutexOf(doc));
    action = static_cast<PdfAnnot*>(annot)->getAdditionalAction(idx);
  }
  return scriptOf(action, out);
}

int32_t apiGetAnnotEditType(DocHandle*, PdfAnnotBase* annot) {
  if (freeTextOf(annot) != nullptr) return EDIT_TYPE_MULTILINE;
  AnnotWidget* w = textFieldWidget(annot);
  if (w == nullptr) return EDIT_TYPE_NONE;
  // Multiline is tested before password, so a field with both flags counts as multiline.
  if ((w->field->flags & FIELD_FLAG_MULTILINE) != 0) return EDIT_TYPE_MULTILINE;
  if ((w->field->flags & FIELD_FLAG_PASSWORD) != 0) return EDIT_TYPE_PASSWORD;
  return EDIT_TYPE_SINGLE_LINE;
}

int32_t apiGetAnnotEditMaxlen(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = textFieldWidget(annot);
  return w != nullptr ? w->getEditMaxLen() : 0;
}

bool apiGetAnnotEditTextRect(DocHandle*, PdfPage* page, PdfAnnotBase* annot, FixedRect* out) {
  if (page == nullptr || annot == nullptr || out == nullptr) return false;
  // True says only that the arguments were present; the rectangle itself is not judged here.
  getEditTextRect(page, static_cast<const PdfAnnot*>(annot), out);
  return true;
}

Fixed26 apiGetAnnotEditTextSize(DocHandle*, PdfAnnotBase* annot) {
  if (AnnotFreeText* ft = freeTextOf(annot)) return ft->getFontSize();
  AnnotWidget* w = textFieldWidget(annot);
  return w != nullptr ? w->textSize : 0;
}

bool apiSetAnnotEditTextSize(DocHandle* doc, PdfAnnotBase* annot, Fixed26 size) {
  if (AnnotFreeText* ft = freeTextOf(annot)) {
    MutexHold hold(mutexOf(doc));
    // Free text reports whether the size was taken; the widget setter below gives no result, so
    // there true means only that it ran.
    return ft->setFontSize(size);
  }
  AnnotWidget* w = textFieldWidget(annot);
  if (w == nullptr) return false;
  MutexHold hold(mutexOf(doc));
  w->setTextSize(size);
  return true;
}

int32_t apiGetAnnotEditTextAlign(DocHandle*, PdfAnnotBase* annot) {
  if (AnnotFreeText* ft = freeTextOf(annot)) return ft->align;
  AnnotWidget* w = textFieldWidget(annot);
  // -1 marks "no text here", because 0 is itself a valid alignment.
  return w != nullptr ? w->alignment : -1;
}

bool apiSetAnnotEditTextAlign(DocHandle* doc, PdfAnnotBase* annot, int32_t align) {
  // An alignment outside 0..2 is replaced, not refused: 3 and -1 both become 0. This happens
  // before the kind is known, so it holds for free text and widgets alike.
  if (align < 0 || align > 2) align = 0;
  if (AnnotFreeText* ft = freeTextOf(annot)) {
    MutexHold hold(mutexOf(doc));
    ft->setAlign(align);
    return true;
  }
  // Any widget with a field is accepted, not only a text field.
  AnnotWidget* w = fieldWidgetOf(annot);
  if (w == nullptr) return false;
  MutexHold hold(mutexOf(doc));
  w->setTextAlign(align);
  return true;
}

bool apiGetAnnotEditText(DocHandle*, PdfAnnotBase* annot, Utf8Text* out) {
  if (out == nullptr) return false;
  out->clear();
  if (AnnotFreeText* ft = freeTextOf(annot)) {
    const ByteString* contents = ft->getContents();
    if (contents == nullptr) return false;
    out->setFromPdfString(contents);
    return out->get() != nullptr;
  }
  AnnotWidget* w = textFieldWidget(annot);
  const PdfObject* value = w != nullptr ? w->getEditText() : nullptr;
  if (value == nullptr) return false;
  // The decoder wants a ByteString, so the value's length and bytes are put into one; the same
  // decoding then serves both kinds.
  ByteString bytes;
  bytes.length = value->length;
  bytes.bytes = value->bytes;
  out->setFromPdfString(&bytes);
  return out->get() != nullptr;
}

// The number of units to keep under a length limit, where a limit of 0 or less means none. For
// five units and a limit of 3, the result is 3, or 2 if the third unit is a high surrogate; a
// limit of 1 on a leading pair gives 0.
int32_t maxLenCut(const uint16_t* text, int32_t length, int32_t maxLen) {
  if (text == nullptr || length <= 0) return 0;
  if (maxLen <= 0 || maxLen >= length) return length;
  // Cutting after a high surrogate would leave half a character: the
  // whole pair goes.
  return isHighSurrogate(text[maxLen - 1]) ? maxLen - 1 : maxLen;
}

bool apiSetAnnotEditText(DocHandle* doc, PdfAnnotBase* annot, const uint16_t* text, const uint16_t* shown) {
  // The reason for a refusal is lost here: a missing face and any other failure both read as
  // false.
  return apiSetAnnotEditTextFor(doc, annot, text, shown) == EditTextSet::stored;
}

EditTextSet apiSetAnnotEditTextFor(DocHandle* doc, PdfAnnotBase* annot, const uint16_t* text, const uint16_t* shown) {
  AnnotFreeText* ft = freeTextOf(annot);
  // The widget is looked up only when the annotation is not free text, so past the next test
  // exactly one of the two pointers is set.
  AnnotWidget* w = ft == nullptr ? fieldWidgetOf(annot) : nullptr;
  if (ft == nullptr && w == nullptr) return EditTextSet::notStored;
  OwnedBytes value, display;
  // A null text stays a null value all the way to the setter, while an empty string is converted
  // and passed as a value. The conversion uses only the arguments and is done before the mutex is
  // taken.
  if (text != nullptr) utf16ToPdfString(&value, text, true);
  // An empty shown text counts as none, so the widget is then given no separate display text.
  const bool hasShown = shown != nullptr && shown[0] != 0;
  if (hasShown) utf16ToPdfString(&display, shown, true);
  MutexHold hold(mutexOf(doc));
  if (ft != nullptr) return ft->setText(text != nullptr ? &value : nullptr) ? EditTextSet::stored : EditTextSet::notStored;
  if (w->setEditText(text != nullptr ? &value : nullptr, hasShown ? &display : nullptr, 0) != 0) {
    return EditTextSet::stored;
  }
  // With a font configured the failure has some other cause, so the comparison below, which
  // decides whether to report a missing face, is skipped.
  if (widgetAnnotFontConfigured(w)) return EditTextSet::notStored;
  // Without a face only a value that reads as the one held is no loss.
  Utf8Text held, asked;
  if (const PdfObject* old = w->field != nullptr ? w->field->getValueText() : nullptr) {
    ByteString bytes;
    bytes.length = old->length;
    bytes.bytes = old->bytes;
    held.setFromPdfString(&bytes);
  }
  if (text != nullptr) asked.setFromPdfString(&value);
  // The texts are compared after decoding, since the same characters can be stored as different
  // bytes. No value counts as empty text: clearing a field that holds nothing is notStored, while
  // replacing "A" by "B" is noFace.
  const bool same = std::strcmp(held.get() != nullptr ? held.get() : "", asked.get() != nullptr ? asked.get() : "") == 0;
  return same ? EditTextSet::notStored : EditTextSet::noFace;
}

bool apiSetAnnotEditFont(DocHandle* doc, PdfAnnotBase* annot, PdfFont* font) {
  // A font of another document would leave a reference into that file.
  if (annot == nullptr || font == nullptr || doc == nullptr || font->document != &doc->core) return false;
  if (AnnotFreeText* ft = freeTextOf(annot)) {
    MutexHold hold(mutexOf(doc));
    ft->setFont(font);
  } else if (AnnotWidget* w = fieldWidgetOf(annot)) {
    MutexHold hold(mutexOf(doc));
    w->setFont(font);
  }
  return true;
}

uint32_t apiGetAnnotEditTextColor(DocHandle*, PdfAnnotBase* annot) {
  if (AnnotFreeText* ft = freeTextOf(annot)) return ft->textColor;
  if (annot != nullptr && annot->annotType() == ANNOT_WIDGET) {
    AnnotWidget* w = fieldWidgetOf(annot);
    return w != nullptr ? w->textColor : 0;
  }
  return 0;
}

bool apiSetAnnotEditTextColor(DocHandle* doc, PdfAnnotBase* annot, uint32_t color) {
  if (AnnotFreeText* ft = freeTextOf(annot)) {
    MutexHold hold(mutexOf(doc));
    ft->setTextColor(color);
    return true;
  }
  AnnotWidget* w = fieldWidgetOf(annot);
  if (w == nullptr) return false;
  MutexHold hold(mutexOf(doc));
  return w->setTextColor(color) != 0;
}

int32_t apiGetAnnotSignStatus(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = fieldWidgetOf(annot);
  // -1 keeps a field that cannot be signed apart from an unsigned signature field, which gives 0.
  if (w == nullptr || w->field->kind != FIELD_KIND_SIGNATURE) return -1;
  return w->field->isSigned() ? 1 : 0;
}

SignatureRecord* apiGetAnnotSign(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = fieldWidgetOf(annot);
  if (w == nullptr || w->field->kind != FIELD_KIND_SIGNATURE) return nullptr;
  // This is the pointer the field itself holds, not a copy.
  return w->field->signature;
}

int32_t apiSignAnnotField(DocHandle* doc, PdfAnnotBase* annot, FormXObject* appearance, const char* certPath,
                          const char* password, const SignTexts& texts) {
  // Only these three are required here; appearance and password go to signField as they are, null
  // included.
  if (doc == nullptr || annot == nullptr || certPath == nullptr) return SIGN_MISSING_ARGUMENT;
  // A file that does not open leaves the stream empty: the identity then
  // fails to load (-5).
  FileStream identity;
  (void)identity.open(certPath, 1);
  // The stream has to outlast signField, which loads the identity from it, so the result is kept
  // until after the close.
  const int32_t result = signField(doc, annot, appearance, &identity, password, texts);
  identity.close();
  return result;
}

}  // namespace vex
