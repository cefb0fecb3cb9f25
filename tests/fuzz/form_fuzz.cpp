// Fuzz target over the form as an application meets it: the input is a PDF
// file (its AcroForm, its fields and widgets, an XFA template with submit and
// reset events). The form XML and submit text are exported, every widget of
// the first pages is read through the field getters (names, scripts, options,
// submit target and data) and filled the way the application fills it (text,
// combo and list choices, check boxes, radio buttons), the form is exported
// again, reset, and the update saved, reopened and read back.
#include <cstddef>
#include <cstdint>

#include "api/page_field_choices_api.h"
#include "api/page_fields_api.h"
#include "base/mem.h"
#include "document/file/mutex_hold.h"
#include "forms/acro_form.h"

#include "api_fuzz.h"

using namespace vex;

namespace {

void exportForm(DocHandle* h) {
  memFree(h->exportForm());
  MutexHold hold(&h->mutex);
  memFree(formSubmitText(h->getForm(), nullptr, 0));
}

// Fills the widget by its kind as the application's editor does; k varies
// the choice from widget to widget.
void fillWidget(DocHandle* h, PdfAnnotBase* a, int32_t k) {
  static const uint16_t kText[] = {'f', 'u', 'z', 'z', 0xE9, 0xD83D, 0xDE00, '(', ')', '\\', '\n', 'x', 0};
  const int32_t edit = apiGetAnnotEditType(h, a);
  if (edit != EDIT_TYPE_NONE) {
    const int32_t length = 12;
    const int32_t keep = maxLenCut(kText, length, apiGetAnnotEditMaxlen(h, a));
    uint16_t cut[16] = {};
    for (int32_t i = 0; i < keep; ++i) cut[i] = kText[i];
    (void)apiSetAnnotEditText(h, a, cut, (k & 1) != 0 ? nullptr : cut);
    (void)apiSetAnnotEditTextSize(h, a, (k % 3) * 6 * FIXED26_ONE);
    (void)apiSetAnnotEditTextAlign(h, a, k % 3);
    (void)apiSetAnnotEditTextColor(h, a, 0xFF00FF00u);
  }
  const int32_t combo = apiGetAnnotComboItemCount(h, a);
  if (combo > 0) {
    (void)apiSetAnnotComboItem(h, a, k % combo);
    static const uint16_t kValue[] = {'v', 0}, kShown[] = {'s', 0};
    (void)apiInsertAnnotComboItem(h, a, combo, kValue, (k & 1) != 0 ? kShown : nullptr);
    (void)apiRemoveAnnotComboItem(h, a, 0);
  }
  const int32_t list = apiGetAnnotListItemCount(h, a);
  if (list > 0) {
    const int32_t sels[3] = {0, list - 1, k % list};
    (void)apiSetAnnotListSels(h, a, sels, 1 + k % 3);
    static const uint16_t kValue[] = {'w', 0};
    (void)apiInsertAnnotListItem(h, a, 0, kValue, nullptr);
    (void)apiRemoveAnnotListItem(h, a, list);
  }
  const CheckStatus check = apiGetAnnotCheckStatus(h, a);
  if (check.kind == 1) (void)apiSetAnnotCheckValue(h, a, !check.on);
  if (check.kind == 2 && !check.on) (void)apiSetAnnotRadio(h, a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDoc doc;
  if (!doc.open(data, size)) return 0;
  DocHandle* h = doc.handle;
  (void)h->getPermission();
  exportForm(h);
  fuzz::forEachPage(h, [&](PdfPage* page, int32_t index) {
    int32_t k = 0;
    for (int32_t i = 0; i < page->annotCount && i < fuzz::kMaxAnnots; ++i) {
      PdfAnnotBase* a = page->annots[i];
      if (a == nullptr || a->annotType() != ANNOT_WIDGET) continue;
      fuzz::readField(h, page, a);
      fillWidget(h, a, k++);
      fuzz::readField(h, page, a);
    }
    exportForm(h);
    // A reset while the widgets are loaded rebuilds their appearances.
    if (index == 0) h->resetForm();
  });
  h->resetForm();
  exportForm(h);
  if (doc.save()) fuzz::reopen(doc.file.data, doc.file.end);
  return 0;
}
