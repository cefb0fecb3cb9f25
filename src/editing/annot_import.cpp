#include "editing/annot_import.h"

#include <cstring>
#include <string>

#include "base/object_parser.h"
#include "base/parse_buffer.h"
#include "base/pdf_value.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

bool parseAnnotData(const uint8_t* data, int64_t size, PdfDict* out) {
  clearDict(out);
  if (data == nullptr || size < 2 || data[0] != '<' || data[1] != '<') return false;
  // The window copies from the block and stops at its end.
  MemoryInput input(data, size);
  parseDictionaryBody(out, &input, nullptr);
  return true;
}

bool isUprightSubtype(const char* subtype) {
  static const char* const kUpright[] = {"FileAttachment", "Stamp", "Text", "Popup"};
  for (const char* name : kUpright)
    if (std::strcmp(subtype, name) == 0) return true;
  return false;
}

ObjectRef importAnnot(PdfPage* page, const PdfDict* dict, const FixedRect& rect) {
  if (page == nullptr || page->doc == nullptr || dict == nullptr) return {0, 0};
  const PdfObject* subtype = dictFind(dict, "Subtype");
  if (subtype == nullptr || subtype->kind != KIND_NAME || subtype->name == nullptr) return {0, 0};
  const bool upright = isUprightSubtype(subtype->name);
  const FixedRect placed = upright ? uprightRectToUser(page, rect) : pageRectToUser(page, rect);
  const int32_t flags = upright ? uprightAnnotFlags(page) : ANNOT_F_PRINT;
  PdfValue value;
  PdfDict* copy = setDictValue(value.get());
  if (copy == nullptr || !copyDict(copy, dict)) return {0, 0};
  // The subtype's text is read before the copy's own Subtype is replaced.
  const std::string name = subtype->name;
  if (!initAnnotDict(page, copy, name.c_str(), placed, {0, 0}, flags)) return {0, 0};
  return addAnnotToPage(page, copy, false);
}

}  // namespace vex
