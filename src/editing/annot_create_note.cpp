#include "editing/annot_create_note.h"

#include "annots/annot_icons.h"
#include "annots/appearance_content.h"
#include "annots/pdf_annot.h"
#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_create_marks_form.h"
#include "editing/annot_form.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// The note's fill colour: a light yellow, 0xFFFF80.
constexpr uint32_t kNoteColor = 0xFFFFFF80u;
// The note's side in user space units.
constexpr int64_t kNoteSide = 20;

// Whether the parent's own dictionary loads, so that its Popup entry can
// be written.
bool dictLoads(PdfDocument* doc, int32_t objNum, int32_t gen) {
  PdfValue v;
  doc->getIndirectObject(v.get(), objNum, gen);
  return v->kind == KIND_DICT;
}

}  // namespace

bool addAnnotText(PdfPage* page, const FixedPoint& point) {
  if (!pageIsOpen(page)) return false;
  const Fixed26 half = static_cast<Fixed26>(kNoteSide / 2 * FIXED26_ONE);
  const FixedRect around = {fixedWrapSub(point.x, half), fixedWrapSub(point.y, half), fixedWrapAdd(point.x, half),
                            fixedWrapAdd(point.y, half)};
  // Upright whatever the rotation: only the upper-left corner is mapped.
  const FixedRect rect = mapUpright(pageToUserMatrix(page), around);

  ContentText text;
  appendIconFillColor(&text, kNoteColor);
  text.append(textIconStreams[0]);
  if (!text.ok()) return false;

  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  PdfArray c;
  const bool ok = d != nullptr && arrayAppendReal(&c, FIXED26_ONE) && arrayAppendReal(&c, FIXED26_ONE) &&
                  arrayAppendReal(&c, colorByteReal(kNoteColor)) && dictSetArray(d, "C", &c);
  if (!ok || !page->annots.reserveMore(1)) return false;
  const FixedRect box = {0, 0, static_cast<Fixed26>(kNoteSide * FIXED26_ONE),
                         static_cast<Fixed26>(kNoteSide * FIXED26_ONE)};
  const ObjectRef form = createMarkForm(page, box, text.text(), text.length(), nullptr, 255, nullptr);
  if (form.objNum == 0 || !initAnnotDict(page, d, "Text", rect, form, uprightAnnotFlags(page))) return false;
  return addAnnotToPage(page, d).objNum != 0;
}

bool addAnnotPopup(PdfPage* page, PdfAnnotBase* parent, const FixedRect& rect, bool open) {
  if (!pageIsOpen(page) || parent == nullptr) return false;
  // Parent names an object: an annotation without one of its own cannot
  // be pointed at, nor could its Popup entry be written.
  const int32_t parentNum = parent->annotObjNum();
  if (parentNum <= 0 || page->annots.lastIndexOf(parent) < 0) return false;
  auto* owner = static_cast<PdfAnnot*>(parent);
  if (!dictLoads(page->doc, parentNum, owner->refGen)) return false;

  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  const bool ok = d != nullptr &&
                  initAnnotDict(page, d, "Popup", uprightRectToUser(page, rect), {0, 0}, uprightAnnotFlags(page)) &&
                  dictSetRef(d, "Parent", parentNum, owner->refGen) && dictSetBool(d, "Open", open ? 1 : 0);
  if (!ok) return false;
  const ObjectRef ref = addAnnotToPage(page, d);
  if (ref.objNum == 0) return false;
  const int32_t at = page->annotCount - 1;
  if (!owner->setPopupRef(ref.objNum, ref.gen)) {
    // Only a store that ran out of memory gets here: take the popup off
    // again rather than leave it half linked.
    (void)removeAnnotAt(page, at, true);
    return false;
  }
  PdfAnnotBase* made = page->annots[at];
  if (made != nullptr && made->annotObjNum() == ref.objNum) owner->setPopup(made);
  return true;
}

}  // namespace vex
