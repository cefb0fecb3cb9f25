// File-attachment annotations: the attached file (the FS dictionary) and
// the icon named by Name, with a normal appearance generated from the
// built-in attachment icons in the annotation's colour (at load when the
// annotation has none, and whenever the colour or the icon changes).
#pragma once

#include <cstdint>

#include "annots/pdf_annot.h"
#include "document/navigation/destination.h"

namespace vex {

// The attachment icon index of a Name: "Graph" 1, "Paperclip" 2, "Tag" 3,
// anything else (PushPin, none) 0.
int32_t attachmentIconFromName(const char* name);

class AnnotFileAttachment : public PdfAnnot {
 public:
  AnnotFileAttachment() : PdfAnnot(ANNOT_FILE_ATTACHMENT) {}
  ~AnnotFileAttachment() override { clearOwn(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // Regenerates the icon appearance in the colour (the BBox is the icon's
  // own size; the Rect stays), then writes C and CA.
  void setColor(const uint32_t* color) override;
  bool exportable() const override { return false; }
  // Another built-in icon (outside 0-3 counts as 0): Name and the appearance
  // follow.
  void setIcon(int32_t index);
  // Name becomes the given name and the caller's ready form (an indirect
  // stream) the appearance; the checks come before anything is written.
  bool setIconName(const char* iconName, const FormXObject* appearanceForm);

  FileSpec fileSpec;  // FS
  int32_t icon = 0;

 private:
  void clearOwn();
};

}  // namespace vex
