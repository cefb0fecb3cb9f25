// The archival (PDF/A-1) test of a Type 0 font and its two repairs: a
// CIDSet derived from the embedded font program, and an identity
// CIDToGIDMap for the identity encodings.
#include <cstring>
#include <string_view>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "fonts/face/font_face.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/pdf/font_copy.h"
#include "fonts/pdf/font_descriptor.h"

namespace vex {

namespace {

// Results of checkConformance. The first two are also the codes fixConformance can repair; the
// other two have no repair here.
constexpr int32_t kNoCidSet = 0x6020B102;
constexpr int32_t kNoCidToGidMap = 0x6020B0C2;
constexpr int32_t kNotEmbedded = 0x60304000;
constexpr int32_t kNoUnicode = 0x60308000;
// CIDs run from 0 to 0xFFFF, so a full bit set takes 0x10000 / 8 = 8192 bytes.
constexpr uint32_t kCidLimit = 0x10000;

// The font dictionary's first descendant, loaded, with its reference ({0, 0}
// for a direct one). 0 when found, else the structural code 2 or 3.
int32_t findDescendant(PdfDocument* doc, const PdfDict* fontDict, PdfValue* descendant, ObjectRef* ref) {
  PdfValue fonts;
  resolveInto(doc, fonts.get(), dictFind(fontDict, "DescendantFonts"));
  // 2 means that no DescendantFonts array was found, 3 that it is empty or its first item does not
  // load as a dictionary.
  if (fonts->kind != KIND_ARRAY) return 2;
  if (fonts->array->count < 1) return 3;
  const PdfObject* first = &fonts->array->items[0];
  *ref = first->kind == KIND_REF ? ObjectRef{first->objNum, first->gen} : ObjectRef{0, 0};
  resolveInto(doc, descendant->get(), first);
  return descendant->kind() == KIND_DICT ? 0 : 3;
}

bool nameIs(const PdfObject* v, const char* name) {
  return v->kind == KIND_NAME && v->name != nullptr && std::strcmp(v->name, name) == 0;
}

// "Registry-Ordering" of a CIDSystemInfo dictionary equals one of the four
// Adobe collections.
bool adobeCollection(PdfDocument* doc, const PdfDict* descendant) {
  PdfValue info;
  resolveInto(doc, info.get(), dictFind(descendant, "CIDSystemInfo"));
  if (info->kind != KIND_DICT) return false;
  PdfValue registry, ordering;
  resolveInto(doc, registry.get(), dictFind(info->dict, "Registry"));
  resolveInto(doc, ordering.get(), dictFind(info->dict, "Ordering"));
  if (registry->kind != KIND_STRING || ordering->kind != KIND_STRING) return false;
  // PDF strings carry their own length, so they are compared as counted bytes and not as C
  // strings.
  const std::string_view r(reinterpret_cast<const char*>(registry->bytes), static_cast<size_t>(registry->length));
  const std::string_view o(reinterpret_cast<const char*>(ordering->bytes), static_cast<size_t>(ordering->length));
  if (r != "Adobe") return false;
  return o == "GB1" || o == "CNS1" || o == "Japan1" || o == "Korea1";
}

// Stores the descendant at its own reference, or else the font dictionary
// with a one-element DescendantFonts holding it at the font's reference.
bool storeDescendant(PdfFont* font, ObjectRef descendantRef, PdfObject* descendant) {
  if (descendantRef.objNum != 0)
    return storeObjectCopy(font->document, descendantRef.objNum, descendantRef.gen, descendant);
  // A direct descendant can only be saved inside the font dictionary; when that has no object
  // number either, there is nowhere to store it.
  if (font->objectRef.objNum == 0) return false;
  PdfArray one;
  // This changes the font's own dictionary in memory as well, before the copy is stored.
  if (!arrayAppend(&one, descendant) || !dictSetArray(font->dict.dict, "DescendantFonts", &one)) {
    clearArray(&one);
    return false;
  }
  clearArray(&one);
  return storeObjectCopy(font->document, font->objectRef.objNum, font->objectRef.gen, &font->dict);
}

}  // namespace

// Returns 0 when the font passes, else the code of the first test that fails: 1 to 4 for a broken
// structure, then the missing CIDSet, the missing CIDToGIDMap, and last the Unicode and embedding
// tests. A missing Unicode mapping is reported ahead of a missing font program.
int32_t PdfFontType0::checkConformance() {
  if (dict.kind != KIND_DICT) return 1;
  PdfValue descendant;
  ObjectRef ref{0, 0};
  if (const int32_t c = findDescendant(document, dict.dict, &descendant, &ref)) return c;
  const PdfDict* d = descendant->dict;
  if (d->count == 0) return 4;
  PdfValue desc;
  resolveInto(document, desc.get(), dictFind(d, "FontDescriptor"));
  // Without a descriptor dictionary both tests in this block are skipped, and the result rests on
  // the embedding and Unicode tests below.
  if (desc->kind == KIND_DICT) {
    const PdfDict* fd = desc->dict;
    // Only the presence of the entry is tested; its bits are not compared with the font program.
    if (dictFind(fd, "CIDSet") == nullptr) return kNoCidSet;
    const bool program = dictFind(fd, "FontFile") != nullptr || dictFind(fd, "FontFile2") != nullptr ||
                         dictFind(fd, "FontFile3") != nullptr;
    if (program && dictFind(d, "CIDToGIDMap") == nullptr) return kNoCidToGidMap;
  }
  // Both are needed: a face that was loaded from the embedded program and a font file held as an
  // object of its own.
  const bool embedded = descriptor.embeddedFace != nullptr && descriptor.fontFileRef.objNum != 0;
  const int32_t embeddedCode = embedded ? 0 : kNotEmbedded;
  if (dictFind(dict.dict, "ToUnicode") != nullptr) return embeddedCode;
  PdfValue enc;
  resolveInto(document, enc.get(), dictFind(dict.dict, "Encoding"));
  if (enc->kind == KIND_NAME) {
    // An encoding name outside this list ends in kNoUnicode; the collection below is consulted
    // only when Encoding is not a name.
    for (const char* n : {"MacRomanEncoding", "MacExpertEncoding", "WinAnsiEncoding", "Identity-H", "Identity-V"}) {
      if (nameIs(enc.get(), n)) return embeddedCode;
    }
    return kNoUnicode;
  }
  // The collection is compared as Registry-Ordering ("Adobe-Japan1"), not
  // by the Ordering alone.
  return adobeCollection(document, d) ? embeddedCode : kNoUnicode;
}

// Marks the CIDs that have a glyph, by the first source that applies: the program's own CIDs when
// it is CID-keyed, else the loaded CIDToGIDMap, else CID equal to glyph index. The outputs are
// written only on success.
bool PdfFontType0::cidSetBits(MemBlock<uint8_t>* bits, int32_t* length) const {
  if (!descriptor.embedded() || descriptor.embeddedFace->ftFace == nullptr) return false;
  FT_Face ft = descriptor.embeddedFace->ftFace;
  const uint32_t glyphs = ft->num_glyphs > 0 ? static_cast<uint32_t>(ft->num_glyphs) : 0;
  if (glyphs == 0) return false;
  FT_Bool cidKeyed = 0;
  // A face that cannot answer the question is treated as not CID-keyed.
  if (FT_Get_CID_Is_Internally_CID_Keyed(ft, &cidKeyed) != 0) cidKeyed = 0;
  // The CID of every glyph the program holds.
  MemBlock<uint8_t> marks;
  if (!marks.allocateZeroed(kCidLimit / 8)) return false;
  uint32_t top = 0;
  auto mark = [&](uint32_t cid) {
    if (cid >= kCidLimit) return;
    // The highest bit of a byte stands for its lowest CID: CID 10 sets 0x80 >> 2 = 0x20 in byte 1.
    // If it is the highest CID marked, the set is cut to 10 / 8 + 1 = 2 bytes.
    marks[cid >> 3] = static_cast<uint8_t>(marks[cid >> 3] | (0x80 >> (cid & 7)));
    if (cid > top) top = cid;
  };
  // CID 0 is marked whatever the program holds, so the set has at least one byte.
  mark(0);
  if (cidKeyed) {
    for (uint32_t g = 0; g < glyphs; ++g) {
      FT_UInt cid = 0;
      if (FT_Get_CID_From_Glyph_Index(ft, g, &cid) == 0) mark(cid);
    }
  } else if (cidToGidCount > 0) {
    for (int32_t c = 0; c < cidToGidCount; ++c) {
      // A map entry of 0 leads to the missing-glyph shape, and one at or past the glyph count
      // leads to no glyph, so neither CID is marked.
      if (cidToGid[c] != 0 && cidToGid[c] < glyphs) mark(static_cast<uint32_t>(c));
    }
  } else {
    for (uint32_t c = 0; c < glyphs && c < kCidLimit; ++c) mark(c);
  }
  *length = static_cast<int32_t>(top / 8 + 1);
  *bits = std::move(marks);
  return true;
}

// Repairs one finding of checkConformance and returns 1 when the result was stored, else 0. Code 0
// asks for the CIDSet to be built again even though no fault was found.
int32_t PdfFontType0::fixConformance(int32_t code) {
  if (dict.kind != KIND_DICT) return 0;
  PdfValue descendant;
  ObjectRef ref{0, 0};
  if (findDescendant(document, dict.dict, &descendant, &ref) != 0) return 0;
  PdfDict* d = descendant->dict;
  if (code == 0 || code == kNoCidSet) {
    // Every check comes before anything is stored, so a repair that cannot
    // finish leaves the document as it was.
    PdfValue desc;
    resolveInto(document, desc.get(), dictFind(d, "FontDescriptor"));
    if (desc->kind != KIND_DICT) return 0;
    if (ref.objNum == 0 && objectRef.objNum == 0) return 0;
    MemBlock<uint8_t> bits;
    int32_t length = 0;
    if (!cidSetBits(&bits, &length)) return 0;
    // An existing CIDSet object is overwritten under its own number; a new number is taken only
    // when the font has none.
    const ObjectRef setRef = descriptor.cidSetRef.objNum != 0 ? descriptor.cidSetRef : takeNewObject(document);
    if (setRef.objNum == 0) return 0;
    if (!dictSetRef(desc->dict, "CIDSet", setRef.objNum, setRef.gen) || !dictSetDict(d, "FontDescriptor", desc->dict))
      return 0;
    if (!writeFlateStream(document, setRef, bits.get(), length)) return 0;
    if (!storeDescendant(this, ref, descendant.get())) return 0;
    // Remembered so that a later repair writes to the same object instead of taking another
    // number.
    descriptor.cidSetRef = setRef;
    return 1;
  }
  if (code == kNoCidToGidMap) {
    PdfValue enc;
    resolveInto(document, enc.get(), dictFind(dict.dict, "Encoding"));
    // Under these two encodings the character code is the CID, and the Identity map then makes the
    // CID the glyph index.
    if (!nameIs(enc.get(), "Identity-H") && !nameIs(enc.get(), "Identity-V")) return 0;
    if (objectRef.objNum == 0) return 0;
    if (!dictSetName(d, "CIDToGIDMap", "Identity")) return 0;
    if (!storeObjectCopy(document, objectRef.objNum, objectRef.gen, &dict)) return 0;
    // For a direct descendant this stores the font dictionary a second time, now with the changed
    // descendant in it.
    if (!storeDescendant(this, ref, descendant.get())) return 0;
    return 1;
  }
  return 0;
}

}  // namespace vex
