// The subtype classes, one per Subtype name: the Link's actions and tint,
// the Popup's open state and parent link, the shape box of Square and
// Circle, a widget without the form code, and the printing-aid classes
// (PrinterMark, TrapNet, Watermark) that add nothing to the base. Notes
// (annot_text.h), attachments (annot_attachment.h) and media (annot_media.h)
// have headers of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "annots/annot_freetext.h"
#include "annots/annot_ink.h"
#include "annots/annot_line.h"
#include "annots/annot_poly.h"
#include "annots/annot_shapes.h"
#include "annots/annot_stamp.h"
#include "annots/pdf_annot.h"
#include "document/navigation/action.h"

namespace vex {


class AnnotLink : public AnnotWithoutTexts {
 public:
  AnnotLink() : AnnotWithoutTexts(ANNOT_LINK) {}
  ~AnnotLink() override;
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // The appearance, then the tint over the target when the link has an action
  // or a page action and is not Invisible or Hidden.
  void draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& target) override;

  std::unique_ptr<Action> action;      // A, or a GoTo made from Dest
  std::unique_ptr<Action> pageAction;  // PA
};

class AnnotPopup : public AnnotWithoutTexts {
 public:
  AnnotPopup() : AnnotWithoutTexts(ANNOT_POPUP) {}
  ~AnnotPopup() override { clearOwn(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  int32_t popupParentObjNum() const override { return parentRefNum; }
  // Open as a boolean; true when written.
  bool setOpen(bool on);

  int32_t open = 0;
  int32_t parentRefNum = 0;
  int32_t parentRefGen = 0;

 private:
  void clearOwn();
};

// Square and Circle: annot_shapes.h; Line: annot_line.h; Polygon and
// PolyLine: annot_poly.h; Ink: annot_ink.h.

// A widget where the form code is not installed: drawn through its
// appearance, answering nothing for the texts and not exported. The form
// code installs services that make its own widget class, bound to fields.
class AnnotBareWidget : public AnnotWithoutTexts {
 public:
  AnnotBareWidget() : AnnotWithoutTexts(ANNOT_WIDGET) {}
};

// Printing aids: drawn through their appearance like every annotation,
// answering nothing for the texts and not exported.
class AnnotPrinterMark : public AnnotWithoutTexts {
 public:
  AnnotPrinterMark() : AnnotWithoutTexts(ANNOT_PRINTER_MARK) {}
};
class AnnotTrapNet : public AnnotWithoutTexts {
 public:
  AnnotTrapNet() : AnnotWithoutTexts(ANNOT_TRAP_NET) {}
};
class AnnotWatermark : public AnnotWithoutTexts {
 public:
  AnnotWatermark() : AnnotWithoutTexts(ANNOT_WATERMARK) {}
};

}  // namespace vex
