/*
 * Makes two kinds of stamp annotation on an open page. The standard kind is a dictionary that
 * carries a stamp name and goes straight to addAnnotToPage. The bitmap kind first writes a short
 * content stream, stores it as a form whose resources name the image, and then makes a dictionary
 * with that form as its appearance. In both, adding the annotation to the page is the last step,
 * so an earlier failure leaves the page's Annots as it was.
 */
#include "editing/annot_stamp_create.h"

#include <charconv>
#include <cmath>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_form.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// The position of a name is its public index, so reordering rows changes which stamp callers get.
// A row too few would leave a null pointer at the end.
const char* const kStampNames[STANDARD_STAMP_COUNT] = {
    "Draft",       "Approved",       "Experimental", "NotApproved",      "AsIs",
    "Expired",     "NotForPublicRelease", "Confidential", "Final",        "Sold",
    "Departmental", "ForComment",    "TopSecret",    "ForPublicRelease", "Accepted",
    "Rejected",    "Witness",        "InitialHere",  "SignHere",         "Void",
    "Completed",   "PreliminaryResults", "InformationOnly"};

// "%.8f" of v, with '.' as the separator whatever the locale.
void appendNumber(std::string* out, double v) {
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 8);
  // A number that does not fit the buffer appends nothing rather than a cut text.
  out->append(text, r.ec == std::errc() ? r.ptr : text);
}

}  // namespace

const char* standardStampName(int32_t index) {
  return kStampNames[index >= 0 && index < STANDARD_STAMP_COUNT ? index : 0];
}

bool addAnnotStamp(PdfPage* page, const FixedRect& rect, int32_t index) {
  if (!pageIsOpen(page)) return false;
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  // The rectangle and the flags both depend on the page's rotation, so an upright rectangle comes
  // with the no-rotate flag.
  const bool ok = d != nullptr &&
                  initAnnotDict(page, d, "Stamp", uprightRectToUser(page, rect), {0, 0}, uprightAnnotFlags(page)) &&
                  dictSetName(d, "Name", standardStampName(index));
  return ok && addAnnotToPage(page, d).objNum != 0;
}

std::string imageFormContent(int32_t rotation, const FixedRect& box, const FixedPoint& origin) {
  // Single precision, as the turn is computed for every such form.
  const float angle = static_cast<float>(rotation) * 3.1415927f / 180.0f;
  const float s = std::sin(angle), c = std::cos(angle);
  Matrix m = {fixedFromFloat(c), fixedFromFloat(s), fixedFromFloat(-s), fixedFromFloat(c), 0, 0};
  // Only the turn is scaled; the matrix's own offsets stay out of the output, where origin takes
  // their place. With rotation 0, a box 100 by 50 and origin (10, 20), the six numbers are 100, 0,
  // 0, 50, 10, 20.
  scaleMatrix(m, fixedWrapSub(box.x1, box.x0), fixedWrapSub(box.y1, box.y0));
  std::string text = "q\r\n";
  const double values[6] = {fixedToFloat(m.a), fixedToFloat(m.b), fixedToFloat(m.c),
                            fixedToFloat(m.d), fixedToFloat(origin.x), fixedToFloat(origin.y)};
  for (double v : values) {
    appendNumber(&text, v);
    text += ' ';
  }
  text += "cm\r\n/i0 Do\r\nQ\r\n";
  return text;
}

ObjectRef createImageForm(PdfPage* page, ObjectRef image, const FixedRect& box, const FixedPoint& origin) {
  if (page == nullptr || page->doc == nullptr || image.objNum <= 0) return {0, 0};
  const std::string text = imageFormContent(page->rotate, box, origin);
  // The resources are direct: the form is all the image needs.
  PdfValue resources;
  PdfDict* res = setDictValue(resources.get());
  PdfDict xobjects;
  // The name i0 must match the one imageFormContent draws.
  if (res == nullptr || !dictSetRef(&xobjects, "i0", image.objNum, image.gen) ||
      !dictSetDict(res, "XObject", &xobjects))
    return {0, 0};
  const ObjectRef form = createAppearanceForm(page, box, reinterpret_cast<const uint8_t*>(text.data()),
                                              static_cast<int64_t>(text.size()), {0, 0});
  if (form.objNum == 0) return {0, 0};
  // Resources go in before anything names the form.
  PdfValue stored;
  // The stored form is loaded, given its Resources and stored again under the same number, so the
  // reference returned stays valid.
  page->doc->getIndirectObject(stored.get(), form.objNum, form.gen);
  if (stored->kind != KIND_STREAM || !dictSetDict(&stored->stream->dict, "Resources", res) ||
      !storeObjectCopy(page->doc, form.objNum, form.gen, stored.get()))
    return {0, 0};
  return form;
}

bool addAnnotBitmap(PdfPage* page, ObjectRef image, const FixedRect& rect) {
  if (image.objNum <= 0 || !pageIsOpen(page)) return false;
  // Mapped as a whole, unlike a standard stamp, because the form's own matrix makes up for the
  // page's rotation.
  const FixedRect box = pageRectToUser(page, rect);
  FixedPoint origin = {rect.x0, rect.y0};
  // The image starts at the displayed lower-left corner, which on a page turned by 90 degrees is
  // not the corner (x0, y0) of box.
  mapPoint(pageToUserMatrix(page), origin);
  // Room in the list is made first, so that no form is stored for a stamp the list could not take.
  if (!page->annots.reserveMore(1)) return false;
  const ObjectRef form = createImageForm(page, image, box, origin);
  if (form.objNum == 0) return false;
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  PdfArray color;
  const bool ok = d != nullptr && initAnnotDict(page, d, "Stamp", box, form, ANNOT_F_PRINT) &&
                  dictSetName(d, "Name", "#vximg") && dictSetName(d, "IT", "StampImage") &&
                  arrayAppendInt(&color, 0) && arrayAppendInt(&color, 0) && arrayAppendInt(&color, 0) &&
                  dictSetArray(d, "C", &color);
  return ok && addAnnotToPage(page, d).objNum != 0;
}

}  // namespace vex
