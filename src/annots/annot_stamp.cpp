/*
 * Maps a stamp's Name to a row of a fixed table and draws that row as the appearance: a filled and
 * stroked shape with an optional centred label. The row index is the state that links the steps,
 * since drawing and writing the Name both read it. Loading draws only when the annotation has no
 * appearance; choosing another icon redraws, while a form supplied by the caller replaces the
 * drawing.
 */
#include "annots/annot_stamp.h"

#include <cstring>

#include "annots/annot_edit.h"
#include "annots/annot_geometry.h"
#include "base/mem_block.h"
#include "base/number_text.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "document/services/resource_registry.h"
#include "fonts/layout/page_content.h"
#include "fonts/layout/text_measure.h"
#include "fonts/pdf_font.h"

namespace vex {

// Each row holds the Name, the label, the fill colour, the frame colour and the shape. Callers
// pass row numbers to setIcon, so moving a row changes what they get. A fill with alpha 0, as for
// Approved, leaves the inside unpainted, and an empty label draws no text.
const StampRow stampTable[STAMP_ROW_COUNT] = {
    {"Draft", "Draft", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"Approved", "Approved", 0x00FFFFFF, 0xFF528242, STAMP_SHAPE_FRAME},
    {"Experimental", "Experimental", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"NotApproved", "Not Approved", 0xFFF6E4E1, 0xFF9B3628, STAMP_SHAPE_FRAME},
    {"AsIs", "As Is", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"Expired", "Expired", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"NotForPublicRelease", "Not For Public", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"Confidential", "Confidential", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"Final", "Final", 0xFFE4EBE5, 0xFF528242, STAMP_SHAPE_FRAME},
    {"Sold", "Sold", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"Departmental", "Departmental", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"ForComment", "For Comment", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"TopSecret", "Top Secret", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"ForPublicRelease", "For Public", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"Accepted", "", 0xFF799F5F, 0xFF528242, STAMP_SHAPE_ACCEPT},
    {"Rejected", "", 0xFFE48E77, 0xFF7E2224, STAMP_SHAPE_REJECT},
    {"Witness", "Witness", 0xFFC9C078, 0xFFD7B143, STAMP_SHAPE_SIGN_HERE},
    {"InitialHere", "Initial Here", 0xFFB4B2D9, 0xFF535997, STAMP_SHAPE_SIGN_HERE},
    {"SignHere", "Sign Here", 0xFFE48E77, 0xFF7E2224, STAMP_SHAPE_SIGN_HERE},
    {"Void", "Void", 0xFFF6E4E1, 0xFF9B3628, STAMP_SHAPE_FRAME},
    {"Completed", "Completed", 0xFFE4EBE5, 0xFF528242, STAMP_SHAPE_FRAME},
    {"PreliminaryResults", "Preliminary Results", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"InformationOnly", "Information Only", 0xFFD5DCEB, 0xFF214E7F, STAMP_SHAPE_FRAME},
    {"End", "", 0x00000000, 0x00000000, STAMP_SHAPE_END},
};

namespace {

constexpr const char* kLabelFont = "VXF001";
constexpr int32_t kLabelFontStyle = 8;

float component(uint32_t color, int shift) { return static_cast<float>((color >> shift) & 0xFF) / 255.0f; }

// The operator decides the use: RG sets the stroke colour and rg the fill colour. The alpha byte
// is not written.
bool appendColor(PageContent* out, uint32_t color, const char* op) {
  return out->appendFormat("%f %f %f %s\r\n", static_cast<double>(component(color, 16)),
                           static_cast<double>(component(color, 8)), static_cast<double>(component(color, 0)), op);
}

// The row of a Name read from the file: exact names of rows 0-22, also
// after a two-character prefix (SBApproved, SHSignHere); -1 for none.
int32_t rowOfName(const char* name) {
  if (name == nullptr) return -1;
  // Skipping two characters is allowed only when the name has them; a one-letter name would
  // otherwise be read past its end.
  const bool prefixed = std::strlen(name) >= 2;
  for (int32_t i = 0; i < STAMP_END_ROW; ++i) {
    if (std::strcmp(name, stampTable[i].name) == 0 || (prefixed && std::strcmp(name + 2, stampTable[i].name) == 0))
      return i;
  }
  return -1;
}

}  // namespace

// Ignores case but knows no prefix, unlike rowOfName: "approved" gives 1, while "SBApproved" gives
// 0. As 0 is also the row of Draft, the result cannot tell an unknown name from that one.
int32_t stampIconFromName(const char* name) {
  if (name == nullptr) return 0;
  for (int32_t i = 0; i < STAMP_ROW_COUNT; ++i)
    if (compareNoCase(name, stampTable[i].name) == 0) return i;
  return 0;
}

void AnnotStamp::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  iconIndex = 0;
  standardName = 0;  // a reload reads the Name afresh
  if (dict == nullptr) return;
  PdfValue n;
  resolveInto(doc, n.get(), dictFind(dict, "Name"));
  // A missing or unknown Name leaves row 0 in place, so such a stamp is drawn as Draft if it has
  // no appearance.
  const int32_t row = rowOfName(n->kind == KIND_NAME ? n->name : nullptr);
  if (row >= 0) {
    iconIndex = row;
    standardName = 1;
  }
  // An appearance already present is left alone, and then the Name is not rewritten either.
  if (appearance == nullptr && createEmptyAppearance()) {
    drawStamp();
    writeRowName();
  }
}


void AnnotStamp::setIcon(int32_t index) {
  if (index == iconIndex) return;
  // An index outside the table selects row 0.
  iconIndex = index >= 0 && index < STAMP_ROW_COUNT ? index : 0;
  drawStamp();
  writeRowName();
}

bool AnnotStamp::setIconName(const char* iconName, const FormXObject* appearanceForm) {
  // setIconForm asks everything that can refuse before it writes, and
  // writes Name after the appearance.
  if (!setIconForm(iconName, appearanceForm)) return false;
  iconIndex = stampIconFromName(iconName);
  // The look now comes from the caller's form and not from the table, even if the name matches a
  // row.
  standardName = 0;
  return true;
}

// Uses iconIndex without a range check, so it must be valid beforehand; load and setIcon see to
// that. standardName is set only once the Name is committed.
void AnnotStamp::writeRowName() {
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit || !edit.check(dictSetName(edit.dict(), "Name", stampTable[iconIndex].name)) || !edit.commit()) return;
  standardName = 1;
}

void AnnotStamp::drawStamp() {
  if (appearance == nullptr) return;
  const StampRow& row = stampTable[iconIndex >= 0 && iconIndex < STAMP_ROW_COUNT ? iconIndex : 0];
  const Fixed26 h = rect.y1 - rect.y0;
  // The line is a sixteenth of the height and the inset half of that, so the stroke's outer edge
  // meets the Rect: a height of 64 gives a line of 4 and an inset of 2.
  const Fixed26 e = h >> 5, m = h >> 4;
  const FixedRect box = {rect.x0 + e, rect.y0 + e, rect.x1 - e, rect.y1 - e};
  OwnedPath shape;
  buildStampShape(shape.p, row.shape, box);
  // The operators are kept as text because the path is needed twice: painting it with f ends it,
  // so S needs it written again.
  MemBlock<char> ops(pathToOperators(shape.p));
  if (ops.get() == nullptr) return;

  PageContent content;
  // The fill is painted first, then the frame and last the label, since later painting covers
  // earlier.
  bool ok = appendColor(&content, row.frame, "RG");
  if ((row.fill >> 24) != 0)
    ok = ok && appendColor(&content, row.fill, "rg") && content.appendText(ops.get()) && content.appendText("f\r\n");
  ok = ok && content.appendFormat("%f w\r\n", static_cast<double>(fixedToFloat(m))) && content.appendText(ops.get()) &&
       content.appendText("S\r\n");
  ok = ok && appendLabel(row, m, &content);
  // An incomplete content is dropped, which leaves the previous appearance in place.
  if (!ok) return;
  (void)setAppearanceContent(rect, content.data(), content.length);
}

// True also covers the cases where no text can be drawn, so the shape is still stored without it;
// false means that writing the content failed.
bool AnnotStamp::appendLabel(const StampRow& row, Fixed26 m, PageContent* content) {
  const Fixed26 h = rect.y1 - rect.y0;
  if (row.label[0] == '\0' || doc == nullptr) return true;
  ResourceEntry* entry = textFontEntry(kLabelFont, kLabelFontStyle);
  // As m is a sixteenth of h, the second test catches a Rect of zero height, which would give a
  // font size of 0.
  if (entry == nullptr || 4 * m >= h) return true;

  // Room for 31 units and the terminator; the longest label in the table, "Preliminary Results",
  // takes 19.
  uint16_t label[32];
  (void)utf8ToUtf16(row.label, label, static_cast<int32_t>(sizeof label / sizeof label[0]) - 1);
  // Two line widths are left free above and two below: a height of 64 gives a size of 48.
  const Fixed26 s = h - 4 * m;
  const float size = fixedToFloat(s);
  const TextBoxSize extent = measureTextBox(entry, label, s, s, 0, 0);
  const Fixed26 ascent = static_cast<const PdfFont*>(entry->font)->descriptor.ascent;
  // The ascent is in thousandths of the font size. With the top at 64, m 4, s 48 and an ascent of
  // 750, the baseline is 64 - 8 - 36 = 20.
  const Fixed26 y = rect.y1 - 2 * m - fixedMul(s, ascent) / 1000;
  const Fixed26 x = ((rect.x0 + rect.x1) >> 1) - (extent.width >> 1);
  // Glyphs are painted with the fill colour, so the frame colour is set again with rg.
  if (!appendColor(content, row.frame, "rg") || !content->appendText("BT\r\n")) return false;
  content->setFont(entry, size);
  if (!content->appendFormat("%f %f Td\r\n", static_cast<double>(fixedToFloat(x)), static_cast<double>(fixedToFloat(y))))
    return false;
  content->drawText(label);
  return content->appendText("ET\r\n");
}

}  // namespace vex
