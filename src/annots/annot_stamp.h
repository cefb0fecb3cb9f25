// Stamp and Caret annotations. A stamp shows one of the built-in rubber
// stamps (a rounded frame, a sign-here tag, a check or a cross in the
// table's colours, with the row's label set in the annotation font), drawn
// into its normal appearance at load when it has none and whenever another
// row is chosen; or a caller's own form, which makes it a custom stamp that
// is not exported. A caret adds nothing to the base but refuses export.
#pragma once

#include <cstdint>

#include "annots/pdf_annot.h"
#include "base/fixed26.h"
#include "base/geometry.h"
#include "base/path.h"

namespace vex {

class PageContent;

// What a row draws: the frame, the sign-here tag, the reject cross or the
// accept check; STAMP_SHAPE_END marks the row that ends the table.
enum StampShape : int32_t {
  STAMP_SHAPE_END = -1,
  STAMP_SHAPE_FRAME = 0,
  STAMP_SHAPE_SIGN_HERE = 1,
  STAMP_SHAPE_REJECT = 2,
  STAMP_SHAPE_ACCEPT = 3,
};

// One built-in stamp. Colours are 0xAARRGGBB; a fill of alpha 0 is not
// drawn, the frame colour's alpha is ignored. The label is UTF-8 ("" none).
struct StampRow {
  const char* name;
  const char* label;
  uint32_t fill;
  uint32_t frame;
  StampShape shape;
};

// Rows 0-22 are the stamps, row 23 ("End") ends the table.
constexpr int32_t STAMP_ROW_COUNT = 24;
constexpr int32_t STAMP_END_ROW = 23;
extern const StampRow stampTable[STAMP_ROW_COUNT];

// The first row (0-23) whose name equals name ignoring ASCII case; 0 for
// null or any other name.
int32_t stampIconFromName(const char* name);

// The closed path of a shape in box (x0 y0 x1 y1), appended to path: the
// rounded frame for STAMP_SHAPE_FRAME and every code but the other three.
void buildStampShape(PathData& path, int32_t shape, const FixedRect& box);

class AnnotStamp : public PdfAnnot {
 public:
  AnnotStamp() : PdfAnnot(ANNOT_STAMP) {}
  // The base entries; Name picks the row (exact names of rows 0-22, also
  // after a two-character prefix such as SB or SH) and marks the stamp as
  // standard; without an appearance the row's stamp is drawn into a new one.
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  // A standard stamp only exports its dictionary.
  bool exportable() const override { return standardName == 1; }

  // Another row (outside 0-23 counts as 0): its stamp replaces the
  // appearance's content and Name becomes the row's name. Nothing for the
  // current row.
  void setIcon(int32_t index);
  // A custom stamp: the caller's form (an indirect stream) becomes the
  // appearance and Name the given name, written after the appearance so
  // that a refusal leaves the dictionary as it was; then Rect and the
  // colour are written again. The stamp is no longer standard. False, with
  // nothing changed, for a missing name or form, a form that is no indirect
  // stream or an annotation that cannot be written.
  bool setIconName(const char* iconName, const FormXObject* appearanceForm);

  int32_t iconIndex = 0;
  int32_t standardName = 0;

 private:
  // The stamp of iconIndex as the appearance's content (BBox = Rect).
  void drawStamp();
  // Name = the row's name, recorded; standardName becomes 1 when written.
  void writeRowName();
  // The label's text operators appended to content (nothing without an
  // annotation font, a usable font or room for the label); false when the
  // content could not grow.
  bool appendLabel(const StampRow& row, Fixed26 m, PageContent* content);
};

class AnnotCaret : public PdfAnnot {
 public:
  AnnotCaret() : PdfAnnot(ANNOT_CARET) {}
  bool exportable() const override { return false; }
};

}  // namespace vex
