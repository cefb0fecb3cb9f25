// Choice fields (combo and list boxes), check boxes, radio buttons and the
// buttons that reset or submit the form, through their widget annotations.
// Each operation tests the widget and its field's kind first (a failed test
// gives the failure value, nothing changed) and holds the document mutex
// around every change; the getters read loaded state without it. The
// writable test belongs to the exports.
#pragma once

#include <cstdint>

#include "base/grow_array.h"

namespace vex {

class DocHandle;
class PdfAnnotBase;
class Utf16Text;
class Utf8Text;

// ---- Combo boxes ----
// -1 unless the widget is a combo box.
int32_t apiGetAnnotComboItemCount(DocHandle* doc, PdfAnnotBase* annot);
// Display text (the export value when it has none) and export value of
// option i; false (out empty) outside the options.
bool apiGetAnnotComboItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i, Utf8Text* out);
bool apiGetAnnotComboItemVal(DocHandle* doc, PdfAnnotBase* annot, int32_t i, Utf8Text* out);
// The first selected index, -1 when none (or not a combo box).
int32_t apiGetAnnotComboItemSel(DocHandle* doc, PdfAnnotBase* annot);
// Selects option i (0 <= i < count) and shows its text.
bool apiSetAnnotComboItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i);
bool apiRemoveAnnotComboItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i);
// value is required, text may be null (the value is shown).
bool apiInsertAnnotComboItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i, const uint16_t* value,
                             const uint16_t* text);

// ---- List boxes ----
bool apiIsAnnotListMultiSel(DocHandle* doc, PdfAnnotBase* annot);
int32_t apiGetAnnotListItemCount(DocHandle* doc, PdfAnnotBase* annot);
bool apiGetAnnotListItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i, Utf8Text* out);
bool apiGetAnnotListItemVal(DocHandle* doc, PdfAnnotBase* annot, int32_t i, Utf8Text* out);
bool apiRemoveAnnotListItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i);
bool apiInsertAnnotListItem(DocHandle* doc, PdfAnnotBase* annot, int32_t i, const uint16_t* value,
                            const uint16_t* text);
// The selected indices of a list box (0 for anything else) and a copy of
// them (out left empty for anything else).
int32_t apiGetAnnotListSelCount(DocHandle* doc, PdfAnnotBase* annot);
void apiGetAnnotListSels(DocHandle* doc, PdfAnnotBase* annot, GrowArray<int32_t>* out);
bool apiSetAnnotListSels(DocHandle* doc, PdfAnnotBase* annot, const int32_t* sels, int32_t count);

// ---- Check boxes and radio buttons ----
// Class 0 (neither), 1 (check box) or 2 (radio button) with the on state.
struct CheckStatus {
  int32_t kind = 0;
  bool on = false;
};
CheckStatus apiGetAnnotCheckStatus(DocHandle* doc, PdfAnnotBase* annot);
// The status code Java sees: 0 check box off, 1 on, 2 radio off, 3 on, -1.
int32_t checkStatusCode(const CheckStatus& status);
bool apiSetAnnotCheckValue(DocHandle* doc, PdfAnnotBase* annot, bool check);
bool apiSetAnnotRadio(DocHandle* doc, PdfAnnotBase* annot);

// ---- Reset and submit ----
bool apiGetAnnotReset(DocHandle* doc, PdfAnnotBase* annot);
bool apiSetAnnotReset(DocHandle* doc, PdfAnnotBase* annot);
// The submit target (UTF-8) and the submit data, whole: the form XML for a
// mail target, else the name=value text. False (out empty) without a
// SubmitForm action or XFA submit event.
bool apiGetAnnotSubmitTarget(DocHandle* doc, PdfAnnotBase* annot, Utf8Text* out);
bool apiGetAnnotSubmitPara(DocHandle* doc, PdfAnnotBase* annot, Utf16Text* out);

}  // namespace vex
