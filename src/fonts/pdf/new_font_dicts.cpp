/*
 * Builds the parts that new Type 0 fonts share as in-memory values: three functions fill
 * dictionaries owned by their caller, and newFontStream packs bytes into a stream value. Each
 * chain of setters stops at the first failure, so a false result can leave the dictionary partly
 * filled and the caller has to drop it. Only newFontStream works on the document, handing the
 * packed data to setStreamData, so the object's reference must be taken before the call.
 */
#include "fonts/pdf/new_font_dicts.h"

#include <new>

#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "document/create/deflate_buffer.h"
#include "fonts/embed/truetype_subsetter.h"

namespace vex {

bool buildNewFontDescriptor(const char* name, const TrueTypeSubsetter& s, PdfDict* fd) {
  PdfArray box;
  // The cast drops the fraction toward zero: -166.8 becomes -166 and 1000.9 becomes 1000.
  for (float v : s.fontBox)
    if (!arrayAppendInt(&box, static_cast<int32_t>(v))) return false;
  return dictSetName(fd, "Type", "FontDescriptor") && dictSetName(fd, "FontName", name) && dictSetInt(fd, "Flags", 4) &&
         dictSetInt(fd, "CapHeight", 1000) && dictSetInt(fd, "StemV", s.stemWidth) && dictSetArray(fd, "FontBBox", &box) &&
         dictSetInt(fd, "ItalicAngle", s.italicAngle) && dictSetInt(fd, "Ascent", s.ascent) &&
         dictSetInt(fd, "Descent", s.descent);
}

bool setIdentitySystemInfo(PdfDict* cidFont) {
  PdfDict info;
  return dictSetString(&info, "Registry", "Adobe", 5) && dictSetString(&info, "Ordering", "Identity", 8) &&
         dictSetInt(&info, "Supplement", 0) && dictSetDict(cidFont, "CIDSystemInfo", &info);
}

bool buildNewType0Dict(const char* name, bool vertical, ObjectRef cidFont, PdfDict* out) {
  PdfArray descendants;
  return arrayAppendRef(&descendants, cidFont.objNum, cidFont.gen) && dictSetName(out, "Type", "Font") &&
         dictSetName(out, "Subtype", "Type0") && dictSetName(out, "BaseFont", name) &&
         dictSetName(out, "Encoding", vertical ? "Identity-V" : "Identity-H") &&
         dictSetArray(out, "DescendantFonts", &descendants);
}

Status newFontStream(PdfDocument* doc, ObjectRef ref, const uint8_t* bytes, int64_t length, int64_t length1,
                     PdfValue* out) {
  int64_t packedLength = 0;
  MemBlock<uint8_t> packed(deflateBuffer(bytes, length, &packedLength));
  PdfStream* s = packed ? new (std::nothrow) PdfStream() : nullptr;
  if (s == nullptr) return Status::noMemory;
  // The stream is hung on out before its dictionary is filled, so a failure further down leaves it
  // with the caller's value instead of losing it.
  out->reset();
  out->get()->kind = KIND_STREAM;
  out->get()->stream = s;
  if (!dictSetName(&s->dict, "Filter", "FlateDecode") ||
      (length1 >= 0 && !dictSetInt(&s->dict, "Length1", static_cast<int32_t>(length1))))
    return Status::noMemory;
  return setStreamData(doc, ref, s, packed.release(), packedLength) ? Status::ok : Status::noMemory;
}

}  // namespace vex
