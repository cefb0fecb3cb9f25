// The subtype classes, one per Subtype name, with what loading and drawing
// need of each: the Link's actions and tint, the Popup's parent link, the
// shape box of Square and Circle, the widget's action and tint. The other
// classes add nothing yet to the base annotation.
#pragma once

#include <cstdint>
#include <memory>

#include "annots/pdf_annot.h"
#include "document/navigation/action.h"

namespace vex {


class AnnotLink : public PdfAnnot {
 public:
  AnnotLink() : PdfAnnot(ANNOT_LINK) {}
  ~AnnotLink() override;
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // The appearance, then the tint over the target when the link has an action
  // or a page action (whatever its flags).
  void draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& target) override;
  const ByteString* getSubject() const override { return nullptr; }
  const ByteString* getContents() const override { return nullptr; }
  const ByteString* getTitle() const override { return nullptr; }

  std::unique_ptr<Action> action;      // A, or a GoTo made from Dest
  std::unique_ptr<Action> pageAction;  // PA
};

class AnnotPopup : public PdfAnnot {
 public:
  AnnotPopup() : PdfAnnot(ANNOT_POPUP) {}
  ~AnnotPopup() override { clearOwn(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  int32_t popupParentObjNum() const override { return parentRefNum; }
  const ByteString* getSubject() const override { return nullptr; }
  const ByteString* getContents() const override { return nullptr; }
  const ByteString* getTitle() const override { return nullptr; }

  int32_t open = 0;
  int32_t parentRefNum = 0;
  int32_t parentRefGen = 0;

 private:
  void clearOwn();
};

// Square and Circle draw into the shape box: the Rect inset by the RD
// margins (left, bottom, right, top in array order).
class AnnotSquare : public PdfAnnot {
 public:
  AnnotSquare() : AnnotSquare(ANNOT_SQUARE) {}
  ~AnnotSquare() override { clearOwn(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // The shape box.
  void getRect(FixedRect* out) const override;

  FixedRect margins = {0, 0, 0, 0};

 protected:
  explicit AnnotSquare(int32_t typeCode) : PdfAnnot(typeCode) {}

 private:
  void clearOwn() { margins = {0, 0, 0, 0}; }
};

class AnnotCircle : public AnnotSquare {
 public:
  AnnotCircle() : AnnotSquare(ANNOT_CIRCLE) {}
};

class AnnotWidget : public PdfAnnot {
 public:
  AnnotWidget() : PdfAnnot(ANNOT_WIDGET) {}
  ~AnnotWidget() override;
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // Nothing when Invisible or Hidden; else the appearance, then the tint when
  // the widget has an action.
  void draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& target) override;
  // Without a field: bit 0x200 of F.
  int32_t isReadOnly() const override { return flags & 0x200; }
  const ByteString* getSubject() const override { return nullptr; }
  const ByteString* getContents() const override { return nullptr; }
  const ByteString* getTitle() const override { return nullptr; }

  std::unique_ptr<Action> action;  // A, else the D entry of AA
};

// The classes whose own state is not read yet: they load and draw as the base.
template <int32_t Code, bool AnswersTexts = true>
class AnnotPlain : public PdfAnnot {
 public:
  AnnotPlain() : PdfAnnot(Code) {}
  const ByteString* getSubject() const override { return AnswersTexts ? PdfAnnot::getSubject() : nullptr; }
  const ByteString* getContents() const override { return AnswersTexts ? PdfAnnot::getContents() : nullptr; }
  const ByteString* getTitle() const override { return AnswersTexts ? PdfAnnot::getTitle() : nullptr; }
};

using AnnotText = AnnotPlain<ANNOT_TEXT>;
using AnnotFreeText = AnnotPlain<ANNOT_FREE_TEXT>;
using AnnotLine = AnnotPlain<ANNOT_LINE>;
using AnnotPolygon = AnnotPlain<ANNOT_POLYGON>;
using AnnotPolyLine = AnnotPlain<ANNOT_POLYLINE>;
using AnnotHighlight = AnnotPlain<ANNOT_HIGHLIGHT>;
using AnnotUnderline = AnnotPlain<ANNOT_UNDERLINE>;
using AnnotSquiggly = AnnotPlain<ANNOT_SQUIGGLY>;
using AnnotStrikeOut = AnnotPlain<ANNOT_STRIKEOUT>;
using AnnotStamp = AnnotPlain<ANNOT_STAMP>;
using AnnotCaret = AnnotPlain<ANNOT_CARET>;
using AnnotInk = AnnotPlain<ANNOT_INK>;
using AnnotFileAttachment = AnnotPlain<ANNOT_FILE_ATTACHMENT>;
using AnnotSound = AnnotPlain<ANNOT_SOUND>;
using AnnotMovie = AnnotPlain<ANNOT_MOVIE, false>;
using AnnotScreen = AnnotPlain<ANNOT_SCREEN, false>;
using AnnotPrinterMark = AnnotPlain<ANNOT_PRINTER_MARK, false>;
using AnnotTrapNet = AnnotPlain<ANNOT_TRAP_NET, false>;
using AnnotWatermark = AnnotPlain<ANNOT_WATERMARK, false>;
using Annot3D = AnnotPlain<ANNOT_3D, false>;
using AnnotRichMedia = AnnotPlain<ANNOT_RICH_MEDIA>;

}  // namespace vex
