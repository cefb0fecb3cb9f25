/*
 * Lets callers read and change choice fields, check boxes, radio buttons and reset or submit
 * buttons through a widget annotation. A call first narrows the annotation to a widget whose field
 * has the wanted kind, and a null from that step becomes the call's failure value. Combo and list
 * boxes then share the same helpers for option text, insertion and removal, so they differ only in
 * the narrowing. Changes run under the document mutex, taken after the narrowing; most of the work
 * is left to the widget.
 */
#include "api/page_field_choices_api.h"

#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/page_fields_api.h"
#include "document/file/mutex_hold.h"
#include "forms/annot_widget.h"
#include "forms/form_field.h"

namespace vex {

namespace {

// The MultiSelect bit of a choice field's flags, 1 << 21.
constexpr int32_t kMultiSelect = 0x200000;

// fieldWidgetOf answers only widgets that have a field, which is why the field is used here
// without a null test of its own.
AnnotWidget* comboBox(PdfAnnotBase* a) {
  AnnotWidget* w = fieldWidgetOf(a);
  return w != nullptr && w->field->isCombo() ? w : nullptr;
}

AnnotWidget* listBox(PdfAnnotBase* a) {
  AnnotWidget* w = fieldWidgetOf(a);
  // Not being a combo box is not enough, as that could be said of a text field too; the choice
  // kind has to hold as well.
  return w != nullptr && w->field->kind == FIELD_KIND_CHOICE && !w->field->isCombo() ? w : nullptr;
}

// A radio button: its field, or the field's parent, is a button with Radio.
AnnotWidget* radioButton(PdfAnnotBase* a) {
  AnnotWidget* w = fieldWidgetOf(a);
  if (w == nullptr) return nullptr;
  if (w->field->isRadio()) return w;
  return w->field->parent != nullptr && w->field->parent->isRadio() ? w : nullptr;
}

std::mutex* mutexOf(DocHandle* doc) { return doc != nullptr ? &doc->mutex : nullptr; }

bool itemText(AnnotWidget* w, int32_t i, bool value, Utf8Text* out) {
  // out is emptied before the widget is tested, so that a failed lookup cannot leave the text of
  // an earlier call in it.
  if (out == nullptr) return false;
  out->clear();
  if (w == nullptr) return false;
  // The index is passed on as it came; a null string from the widget is what turns into false.
  const ByteString* s = value ? w->getItemValue(i) : w->getItemText(i);
  if (s == nullptr) return false;
  out->setFromPdfString(s);
  return out->get() != nullptr;
}

bool removeItem(DocHandle* doc, AnnotWidget* w, int32_t i) {
  if (w == nullptr) return false;
  MutexHold hold(mutexOf(doc));
  // Noted before the removal, since afterwards an emptied selection looks the same as one that was
  // empty all along. With options A, B, C and only B selected, removing B takes the count from 1
  // to 0 and A is selected; with nothing selected beforehand, nothing is selected afterwards.
  const bool hadSelection = w->getListSelectionCount() > 0;
  if (w->removeItem(i) == 0) return false;
  // Removing the only selected option selects the first one (the form's
  // removal leaves the selection empty).
  if (hadSelection && w->getListSelectionCount() == 0 && w->getItemCount() > 0) {
    // The two kinds need different setters: a combo box takes one index, a list box an array of
    // them, here the single index 0.
    if (w->field->isCombo()) {
      (void)w->setComboItem(0);
    } else {
      const int32_t first = 0;
      (void)w->setListSelections(&first, 1);
    }
  }
  // The option is gone by now, so the result is true even if selecting the first one did not work.
  return true;
}

bool insertItem(DocHandle* doc, AnnotWidget* w, int32_t i, const uint16_t* value, const uint16_t* text) {
  // Only value is required; a null text is handed on to the widget.
  if (w == nullptr || value == nullptr) return false;
  MutexHold hold(mutexOf(doc));
  return w->insertItem(i, value, text) != 0;
}

}  // namespace

int32_t apiGetAnnotComboItemCount(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = comboBox(annot);
  // -1 keeps "not a combo box" apart from a combo box without options, which gives 0.
  return w != nullptr ? w->getItemCount() : -1;
}

bool apiGetAnnotComboItem(DocHandle*, PdfAnnotBase* annot, int32_t i, Utf8Text* out) {
  return itemText(comboBox(annot), i, false, out);
}

bool apiGetAnnotComboItemVal(DocHandle*, PdfAnnotBase* annot, int32_t i, Utf8Text* out) {
  return itemText(comboBox(annot), i, true, out);
}

int32_t apiGetAnnotComboItemSel(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = comboBox(annot);
  return w != nullptr ? w->getComboSelection() : -1;
}

bool apiSetAnnotComboItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i) {
  AnnotWidget* w = comboBox(annot);
  // With no options the count is 0, so even index 0 is refused.
  if (w == nullptr || i < 0 || i >= w->getItemCount()) return false;
  MutexHold hold(mutexOf(doc));
  return w->setComboItem(i);
}

bool apiRemoveAnnotComboItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i) {
  return removeItem(doc, comboBox(annot), i);
}

bool apiInsertAnnotComboItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i, const uint16_t* value,
                             const uint16_t* text) {
  return insertItem(doc, comboBox(annot), i, value, text);
}

bool apiIsAnnotListMultiSel(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = listBox(annot);
  return w != nullptr && (w->field->flags & kMultiSelect) != 0;
}

int32_t apiGetAnnotListItemCount(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = listBox(annot);
  return w != nullptr ? w->getItemCount() : -1;
}

bool apiGetAnnotListItem(DocHandle*, PdfAnnotBase* annot, int32_t i, Utf8Text* out) {
  return itemText(listBox(annot), i, false, out);
}

bool apiGetAnnotListItemVal(DocHandle*, PdfAnnotBase* annot, int32_t i, Utf8Text* out) {
  return itemText(listBox(annot), i, true, out);
}

bool apiRemoveAnnotListItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i) {
  return removeItem(doc, listBox(annot), i);
}

bool apiInsertAnnotListItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i, const uint16_t* value,
                            const uint16_t* text) {
  return insertItem(doc, listBox(annot), i, value, text);
}

int32_t apiGetAnnotListSelCount(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = listBox(annot);
  return w != nullptr ? w->getListSelectionCount() : 0;
}

void apiGetAnnotListSels(DocHandle*, PdfAnnotBase* annot, GrowArray<int32_t>* out) {
  if (out == nullptr) return;
  // Emptied before the list box test, so the caller never sees indices left from an earlier call.
  out->truncate(0);
  AnnotWidget* w = listBox(annot);
  if (w == nullptr) return;
  const int32_t n = w->getListSelectionCount();
  const int32_t* sels = w->getListSelections();
  if (sels == nullptr || n <= 0) return;
  (void)out->appendRange(sels, n);
}

bool apiSetAnnotListSels(DocHandle* doc, PdfAnnotBase* annot, const int32_t* sels, int32_t count) {
  AnnotWidget* w = listBox(annot);
  // A count of 0 passes with sels null, which is how an empty selection is asked for; a null array
  // with a positive count is refused.
  if (w == nullptr || count < 0 || (count > 0 && sels == nullptr)) return false;
  MutexHold hold(mutexOf(doc));
  return w->setListSelections(sels, count);
}

CheckStatus apiGetAnnotCheckStatus(DocHandle*, PdfAnnotBase* annot) {
  CheckStatus status;
  AnnotWidget* w = fieldWidgetOf(annot);
  if (w == nullptr) return status;
  const FormField* f = w->field;
  // Radio is tested before the check box case because a radio button is also a button that is not
  // a push button and would otherwise be reported as kind 1. A push button matches no case and
  // keeps kind 0, as does a field of another kind.
  if (f->isRadio()) {
    status.kind = 2;
    status.on = f->isRadioOn(w) != 0;
  } else if (f->parent != nullptr && f->parent->isRadio()) {
    status.kind = 2;
  } else if (f->kind == FIELD_KIND_BUTTON && !f->isPushButton()) {
    status.kind = 1;
    status.on = w->getCheckStatus() != 0;
  }
  return status;
}

int32_t checkStatusCode(const CheckStatus& status) {
  // Each kind has a pair of codes, off then on: kind 2 with on set gives 3, kind 1 with on clear
  // gives 0.
  switch (status.kind) {
    case 1: return status.on ? 1 : 0;
    case 2: return status.on ? 3 : 2;
    default: return -1;
  }
}

bool apiSetAnnotCheckValue(DocHandle* doc, PdfAnnotBase* annot, bool check) {
  AnnotWidget* w = fieldWidgetOf(annot);
  if (w == nullptr || !w->field->isCheckBox()) return false;
  MutexHold hold(mutexOf(doc));
  w->setCheckValue(check);
  // The setter's outcome is not reported; true means that the widget was a check box and the
  // setter ran.
  return true;
}

bool apiSetAnnotRadio(DocHandle* doc, PdfAnnotBase* annot) {
  AnnotWidget* w = radioButton(annot);
  if (w == nullptr) return false;
  MutexHold hold(mutexOf(doc));
  return w->setRadio() != 0;
}

bool apiGetAnnotReset(DocHandle*, PdfAnnotBase* annot) {
  AnnotWidget* w = fieldWidgetOf(annot);
  return w != nullptr && w->isResetButton();
}

bool apiSetAnnotReset(DocHandle* doc, PdfAnnotBase* annot) {
  AnnotWidget* w = fieldWidgetOf(annot);
  // The button test guards the reset: an ordinary widget must not be able to start one.
  if (w == nullptr || !w->isResetButton()) return false;
  MutexHold hold(mutexOf(doc));
  return w->performReset();
}

bool apiGetAnnotSubmitTarget(DocHandle*, PdfAnnotBase* annot, Utf8Text* out) {
  if (out == nullptr) return false;
  out->clear();
  AnnotWidget* w = fieldWidgetOf(annot);
  MemBlock<char> target;
  // The target text belongs to the MemBlock, which frees it on return, so out has to be filled
  // before that. A widget may report success with no text, hence the separate null test.
  if (w == nullptr || !w->getSubmitTarget(&target) || target.get() == nullptr) return false;
  out->setFromCString(target.get());
  return out->get() != nullptr;
}

bool apiGetAnnotSubmitPara(DocHandle* doc, PdfAnnotBase* annot, Utf16Text* out) {
  if (out == nullptr) return false;
  out->clear();
  AnnotWidget* w = fieldWidgetOf(annot);
  if (w == nullptr) return false;
  GrowArray<uint16_t> units;
  {
    // The writers load the selected fields' objects.
    MutexHold hold(mutexOf(doc));
    if (!w->getSubmitParams(&units) || units.empty()) return false;
  }
  // The last unit is the terminator and is left out: four units, three characters and the end,
  // pass on three. The empty test above keeps this length from becoming -1. The mutex is already
  // released, as units is local.
  out->setFromUnits(units.data(), units.size() - 1);
  return out->get() != nullptr;
}

}  // namespace vex
