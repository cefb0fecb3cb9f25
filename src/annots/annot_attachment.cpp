/*
 * Reads a file attachment's file and icon from its dictionary and keeps the drawn icon in step
 * with the colour. The base load runs first, because the colour and appearance are used right
 * after it, and an icon is drawn only when there is no appearance yet. Later, setIcon redraws
 * through setColor, while setIconName installs a ready form and bypasses it.
 */
#include "annots/annot_attachment.h"

#include <cstring>

#include "annots/annot_icons.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"

namespace vex {

int32_t attachmentIconFromName(const char* name) {
  if (name == nullptr) return 0;
  // Index 0 is skipped because it is also the answer for no match; case counts, so "tag" gives 0.
  for (int32_t i = 1; i < ATTACHMENT_ICON_COUNT; ++i)
    if (std::strcmp(name, attachmentIconNames[i]) == 0) return i;
  return 0;
}

void AnnotFileAttachment::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  const PdfObject* fs = dictFind(dict, "FS");
  if (fs != nullptr) fileSpec.load(doc, fs);
  PdfValue n;
  resolveInto(doc, n.get(), dictFind(dict, "Name"));
  icon = attachmentIconFromName(n->kind == KIND_NAME ? n->name : nullptr);
  if (appearance == nullptr) {
    const uint32_t c = colorWord;
    const int32_t index = icon >= 0 && icon < ATTACHMENT_ICON_COUNT ? icon : 0;
    const FixedRect box = {0, 0, fixedFromInt(attachmentIconWidth[index]), fixedFromInt(attachmentIconHeight[index])};
    // After shared drawing only the base colour step remains; the fallback calls this class's
    // setColor, which returns early without an appearance, hence the empty form first.
    if (drawIconShared(c, attachmentIconStreams[index], box))
      PdfAnnot::setColor(&c);
    else if (appearance == nullptr && createEmptyAppearance())
      setColor(&c);
  }
}

void AnnotFileAttachment::clearOwn() {
  fileSpec.clear();
  icon = 0;
}

void AnnotFileAttachment::clear() {
  clearOwn();
  PdfAnnot::clear();
}

void AnnotFileAttachment::setColor(const uint32_t* color) {
  if (color == nullptr || appearance == nullptr) return;
  const uint32_t c = *color;
  const int32_t index = icon >= 0 && icon < ATTACHMENT_ICON_COUNT ? icon : 0;
  const FixedRect box = {0, 0, fixedFromInt(attachmentIconWidth[index]), fixedFromInt(attachmentIconHeight[index])};
  // Content comes first: if it cannot be written, the colour stays as it was.
  if (!writeIconAppearance(c, attachmentIconStreams[index], box)) return;
  PdfAnnot::setColor(&c);
}

void AnnotFileAttachment::setIcon(int32_t index) {
  if (index < 0 || index >= ATTACHMENT_ICON_COUNT) index = 0;
  if (index == icon) return;
  icon = index;
  if (!writeIconName(attachmentIconNames[index])) return;
  const uint32_t c = colorWord;
  setColor(&c);
}

bool AnnotFileAttachment::setIconName(const char* iconName, const FormXObject* appearanceForm) {
  if (!setIconForm(iconName, appearanceForm)) return false;
  // A name that is not built in gives 0, so a later setColor draws icon 0.
  icon = attachmentIconFromName(iconName);
  return true;
}

}  // namespace vex
