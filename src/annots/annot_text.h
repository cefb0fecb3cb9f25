// Note annotations (Text): the icon named by Name and the State text, with a
// normal appearance generated from the built-in icon streams in the
// annotation's colour whenever the colour or the icon changes (and at load
// when the annotation has none).
#pragma once

#include <cstdint>

#include "annots/pdf_annot.h"

namespace vex {

// The icon index of a Text icon name (exact, case-sensitive); 0 (Note) for
// null or any other name.
int32_t textIconFromName(const char* name);

class AnnotText : public PdfAnnot {
 public:
  AnnotText() : PdfAnnot(ANNOT_TEXT) {}
  ~AnnotText() override { clearOwn(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // Regenerates the icon appearance in the colour (20 x 20, the Rect made
  // 20 x 20 from its first corner), then writes C and CA. Nothing without
  // an appearance.
  void setColor(const uint32_t* color) override;
  // Another built-in icon (an index outside 0-15 counts as 0): Name and the
  // appearance follow. Only the index changes for an annotation that cannot
  // be written.
  void setIcon(int32_t index);
  // Name becomes the given name and the caller's ready form (an indirect
  // stream) the appearance. False, with nothing written, for a missing name
  // or form, a form that is no indirect stream, or an annotation that cannot
  // be written.
  bool setIconName(const char* iconName, const FormXObject* appearanceForm);

  int32_t icon = 0;
  ByteString stateText;

 private:
  void clearOwn();
  // The content of the icon drawn.
  const char* iconStream() const;
  // After the icon appearance is in place: Rect to the icon's size, C and CA.
  void placeIcon(uint32_t c);
};

}  // namespace vex
