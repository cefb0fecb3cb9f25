/*
 * Builds link annotations in two steps. A helper fills in the entries common to both kinds, then
 * the public function adds the target and hands the dictionary to addAnnotToPage. The dictionary
 * lives in the public function's PdfValue, and a setter that fails ends the chain before anything
 * is stored.
 */
#include "editing/annot_link.h"

#include <cstring>

#include "base/pdf_value.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// The entries both kinds share: the header, H, Border and BS.
PdfDict* linkDict(PdfPage* page, const FixedRect& rect, PdfValue* value) {
  PdfDict* d = setDictValue(value->get());
  // The zero reference and zero flags make initAnnotDict leave out AP and F.
  if (d == nullptr || !initAnnotDict(page, d, "Link", pageRectToUser(page, rect), {0, 0}, 0)) return nullptr;
  PdfArray border;
  PdfDict bs;
  const bool ok = dictSetName(d, "H", "I") && arrayAppendInt(&border, 0) && arrayAppendInt(&border, 0) &&
                  arrayAppendInt(&border, 0) && dictSetArray(d, "Border", &border) && dictSetName(&bs, "S", "S") &&
                  dictSetName(&bs, "Type", "Border") && dictSetInt(&bs, "W", 0) && dictSetDict(d, "BS", &bs);
  return ok ? d : nullptr;
}

}  // namespace

bool addAnnotGoto(PdfPage* page, const FixedRect& rect, const PdfPage* dest, Fixed26 top) {
  // Dest names the page by object reference, which has meaning only inside one document.
  if (!pageIsOpen(page) || dest == nullptr || dest->doc != page->doc || dest->objNum <= 0) return false;
  PdfValue value;
  PdfDict* d = linkDict(page, rect, &value);
  PdfArray target;
  // top is written as given; only rect is mapped to user space.
  const bool ok = d != nullptr && arrayAppendRef(&target, dest->objNum, dest->gen) &&
                  arrayAppendName(&target, "FitH") && arrayAppendReal(&target, top) &&
                  dictSetArray(d, "Dest", &target);
  return ok && addAnnotToPage(page, d).objNum != 0;
}

bool addAnnotURI(PdfPage* page, const FixedRect& rect, const char* uri) {
  if (!pageIsOpen(page) || uri == nullptr) return false;
  const size_t length = std::strlen(uri);
  // The length is passed on as 32 bits, so a longer string is refused before the cast could change
  // it.
  if (length > INT32_MAX) return false;
  PdfValue value;
  PdfDict* d = linkDict(page, rect, &value);
  PdfDict action;
  const bool ok = d != nullptr && dictSetName(&action, "S", "URI") &&
                  dictSetString(&action, "URI", uri, static_cast<int32_t>(length)) && dictSetDict(d, "A", &action);
  return ok && addAnnotToPage(page, d).objNum != 0;
}

}  // namespace vex
