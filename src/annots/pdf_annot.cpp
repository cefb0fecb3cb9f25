// Loading, clearing and reloading the entries every annotation has.
#include "annots/pdf_annot.h"

#include <cstring>

#include "annots/annot_edit.h"
#include "annots/annot_values.h"
#include "base/io_stream.h"
#include "base/pdf_value.h"
#include "document/create/blend_mode_names.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "document/pages/form_xobject.h"

namespace vex {

namespace {

// A copy of a NUL-terminated name in a memAlloc block; empty when it cannot
// be made.
MemBlock<char> copyName(const char* text) {
  MemBlock<char> out;
  const size_t n = std::strlen(text);
  if (out.allocate(n + 1)) std::memcpy(out.get(), text, n + 1);
  return out;
}

void loadText(PdfDocument* doc, ByteString* dest, const PdfDict* dict, const char* key) {
  clearByteString(dest);
  loadByteString(doc, dest, dictFind(dict, key));
}

void readRef(const PdfDict* dict, const char* key, int32_t* objNum, int32_t* gen) {
  const PdfObject* v = dictFind(dict, key);
  if (v != nullptr && v->kind == KIND_REF) {
    *objNum = v->objNum;
    *gen = v->gen;
  }
}

}  // namespace

PdfAnnot::PdfAnnot(int32_t typeCode) : type(typeCode) { rectSetEmpty(rect); }

PdfAnnot::~PdfAnnot() { clearBase(); }

const char* PdfAnnot::stateNameAt(int32_t i) const {
  if (i < 0 || i >= stateNames.size()) return nullptr;
  return stateNames.data()[i].get();
}

void PdfAnnot::clear() { clearBase(); }

void PdfAnnot::clearBase() {
  delete appearance;
  appearance = nullptr;
  localStream_.reset();
  localData_.reset();
  stateNames.clear();
  clearByteString(&contents);
  clearByteString(&subject);
  clearByteString(&title);
  clearByteString(&modDate);
  clearByteString(&name);
  flags = 0;
  colorWord = ANNOT_DEFAULT_COLOR;
  popupRefNum = 0;
  popupRefGen = 0;
}

void PdfAnnot::reload() {
  clear();
  PdfValue dict;
  if (doc != nullptr && refNum != 0) doc->getIndirectObject(dict.get(), refNum, refGen);
  const PdfDict* loaded = dict->kind == KIND_DICT ? dict->dict : nullptr;
  AnnotLoadScope scope(doc, loaded != nullptr ? refNum : 0, refGen, loaded);
  load(doc, form, loaded);
}

void PdfAnnot::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  doc = document;
  form = acroForm;
  if (dict == nullptr) return;
  readRectArray(doc, &rect, dictFind(dict, "Rect"));
  loadText(doc, &contents, dict, "Contents");
  loadText(doc, &subject, dict, "Subj");
  loadText(doc, &title, dict, "T");
  loadText(doc, &name, dict, "NM");
  loadText(doc, &modDate, dict, "M");

  {
    PdfValue c;
    resolveInto(doc, c.get(), dictFind(dict, "C"));
    if (c->kind == KIND_ARRAY) readColorArray(doc, c->array, &colorWord);
  }
  {
    PdfValue ca;
    resolveInto(doc, ca.get(), dictFind(dict, "CA"));
    // Only a real counts: an integer CA (0 or 1) is taken for no opacity.
    if (ca->kind == KIND_REAL) colorWord = (colorWord & 0x00FFFFFFu) | (colorByte(ca->real) << 24);
    fullyTransparent = (ca->kind == KIND_REAL && ca->real == 0) || (ca->kind == KIND_INT && ca->intValue == 0);
  }
  readRef(dict, "P", &pageRefNum, &pageRefGen);
  flags = readFlagsValue(doc, dictFind(dict, "F"));
  loadAppearance(dict);
  readRef(dict, "Popup", &popupRefNum, &popupRefGen);
  const PdfObject* bm = dictFind(dict, "BM");
  if (bm != nullptr && bm->kind == KIND_NAME) blendMode = blendModeFromName(bm->name);
}

// AS picks the state: it is looked up in AP itself first and, when AP has no
// such key, in AP's N. A state dictionary gives the state names, and the form
// of the state when it has one; without AS it gives no form.
void PdfAnnot::loadAppearance(const PdfDict* dict) {
  PdfValue ap;
  resolveInto(doc, ap.get(), dictFind(dict, "AP"));
  PdfValue as;
  resolveInto(doc, as.get(), dictFind(dict, "AS"));
  const char* stateKey = as->kind == KIND_NAME && as->name != nullptr ? as->name : nullptr;
  if (ap->kind != KIND_DICT) return;
  if (stateKey != nullptr) state = copyName(stateKey);

  PdfValue taken;
  if (stateKey != nullptr) resolveInto(doc, taken.get(), dictFind(ap->dict, stateKey));
  if (taken->kind == KIND_NULL) resolveInto(doc, taken.get(), dictFind(ap->dict, "N"));

  if (taken->kind == KIND_STREAM) {
    delete appearance;
    appearance = (new FormXObject())->bind(doc, taken.get());
    return;
  }
  if (taken->kind != KIND_DICT || stateKey == nullptr) return;
  stateNames.clear();
  const PdfDict* states = taken->dict;
  for (int32_t i = 0; i < states->count; ++i) {
    MemBlock<char> copy = copyName(states->entries[i]->key());
    if (copy.get() == nullptr || !stateNames.append(std::move(copy))) break;
  }
  const PdfObject* chosen = dictFind(states, stateKey);
  if (chosen != nullptr) {
    delete appearance;
    appearance = (new FormXObject())->bind(doc, chosen);
  }
}

}  // namespace vex
