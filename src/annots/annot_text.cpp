#include "annots/annot_text.h"

#include <cstring>

#include "annots/annot_icons.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/value_readers.h"

namespace vex {

namespace {

constexpr Fixed26 kIconSize = 20 * FIXED26_ONE;
constexpr FixedRect kIconBox = {0, 0, kIconSize, kIconSize};

// A note that names no colour (no C, or C with no components) is drawn
// light: its icon's outlines filled white, as readers show such notes. The
// base default (opaque black) would fill every outline solid.
constexpr uint32_t kUncolouredNote = 0xFFFFFFFFu;

// Whether C gives the note a colour: an array of 1, 3 or 4 components (the
// counts the base load reads; other arrays leave the colour word unset).
bool namesColour(PdfDocument* doc, const PdfDict* dict) {
  PdfValue c;
  resolveInto(doc, c.get(), dictFind(dict, "C"));
  if (c->kind != KIND_ARRAY || c->array == nullptr) return false;
  const int32_t n = c->array->count;
  return n == 1 || n == 3 || n == 4;
}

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
  if (appearance == nullptr) {
    // Opacity from CA stays with the light default.
    const uint32_t c =
        namesColour(doc, dict) ? colorWord : (colorWord & 0xFF000000u) | (kUncolouredNote & 0x00FFFFFFu);
    if (drawIconShared(c, iconStream(), kIconBox))
      placeIcon(c);
    else if (appearance == nullptr && createEmptyAppearance())
      setColor(&c);
  }
}

const char* AnnotText::iconStream() const { return textIconStreams[icon >= 0 && icon < TEXT_ICON_COUNT ? icon : 0]; }

void AnnotText::placeIcon(uint32_t c) {
  // The icon keeps its size whatever the Rect was: 20 x 20 from the first
  // corner (rect keeps it even where Rect cannot be written).
  const FixedRect iconRect = {rect.x0, rect.y0, fixedWrapAdd(rect.x0, kIconSize), fixedWrapAdd(rect.y0, kIconSize)};
  rect = iconRect;
  (void)setRect(iconRect);
  PdfAnnot::setColor(&c);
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
  if (!writeIconAppearance(c, iconStream(), kIconBox)) return;
  placeIcon(c);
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
