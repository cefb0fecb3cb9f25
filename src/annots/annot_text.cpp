#include "annots/annot_text.h"

#include <cstring>

#include "annots/annot_icons.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/value_readers.h"

namespace vex {

namespace {

constexpr Fixed26 kIconSize = 20 * FIXED26_ONE;

}  // namespace

int32_t textIconFromName(const char* name) {
  if (name == nullptr) return 0;
  for (int32_t i = 0; i < TEXT_ICON_COUNT; ++i)
    if (std::strcmp(name, textIconNames[i]) == 0) return i;
  return 0;
}

void AnnotText::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  PdfValue n;
  resolveInto(doc, n.get(), dictFind(dict, "Name"));
  icon = textIconFromName(n->kind == KIND_NAME ? n->name : nullptr);
  clearByteString(&stateText);
  loadByteString(doc, &stateText, dictFind(dict, "State"));
  if (appearance == nullptr && createEmptyAppearance()) {
    const uint32_t c = colorWord;
    setColor(&c);
  }
}

void AnnotText::clearOwn() {
  clearByteString(&stateText);
  icon = 0;
}

void AnnotText::clear() {
  clearOwn();
  PdfAnnot::clear();
}

void AnnotText::setColor(const uint32_t* color) {
  if (color == nullptr || appearance == nullptr) return;
  const uint32_t c = *color;
  const int32_t index = icon >= 0 && icon < TEXT_ICON_COUNT ? icon : 0;
  if (!writeIconAppearance(c, textIconStreams[index], {0, 0, kIconSize, kIconSize})) return;
  // The icon keeps its size whatever the Rect was: 20 x 20 from the first
  // corner (rect keeps it even where Rect cannot be written).
  const FixedRect iconRect = {rect.x0, rect.y0, fixedWrapAdd(rect.x0, kIconSize), fixedWrapAdd(rect.y0, kIconSize)};
  rect = iconRect;
  (void)setRect(iconRect);
  PdfAnnot::setColor(&c);
}

void AnnotText::setIcon(int32_t index) {
  if (index < 0 || index >= TEXT_ICON_COUNT) index = 0;
  if (index == icon) return;
  icon = index;
  if (!writeIconName(textIconNames[index])) return;
  const uint32_t c = colorWord;
  setColor(&c);
}

bool AnnotText::setIconName(const char* iconName, const FormXObject* appearanceForm) {
  if (!setIconForm(iconName, appearanceForm)) return false;
  icon = textIconFromName(iconName);
  return true;
}

}  // namespace vex
