// Reading ExtGState dictionaries into records.
#include "color/gstate/ext_gstate.h"

#include <cstring>

#include "base/pdf_object.h"
#include "color/functions/pdf_function.h"
#include "color/value_reading.h"
#include "document/create/blend_mode_names.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/services/font_services.h"

namespace vex {

namespace {

// The entry under key with a reference resolved into holder; null when absent.
const PdfObject* entry(PdfDocument* doc, const PdfDict* d, const char* key, PdfValue* holder) {
  const PdfObject* v = dictFind(d, key);
  if (v == nullptr || v->kind != KIND_REF) return v;
  *holder = resolvedCopy(doc, v);
  // The result points into holder, so it has to be used before holder is filled again or goes out
  // of scope.
  return holder->get();
}

// The cast keeps the low 8 bits: 257 is stored as 1, and 255 reads the same as a field that was
// not set.
uint8_t readByte(PdfDocument* doc, const PdfObject* v) { return static_cast<uint8_t>(readWhole(doc, v)); }

// Anything but a boolean true gives 0, so a key that is present replaces the "not set" marker even
// when its value has the wrong type.
uint8_t readFlag(const PdfObject* v) { return v->kind == KIND_BOOL && v->boolValue != 0 ? 1 : 0; }

// BM: a name, or an array whose first known name counts.
void readBlendMode(ExtGState* s, PdfDocument* doc, const PdfObject* v) {
  if (v->kind == KIND_NAME) {
    s->blendMode = blendModeFromName(v->name);
  } else if (v->kind == KIND_ARRAY) {
    for (int32_t i = 0; i < v->array->count; ++i) {
      PdfValue holder;
      const int32_t mode = blendModeFromName(readName(doc, &v->array->items[i], &holder));
      // Mode 0 means the name is unknown, so the search goes on; when no item is known, blendMode
      // keeps the value it had.
      if (mode != 0) {
        s->blendMode = mode;
        return;
      }
    }
  }
}

// Values of an array as Fixed26 into block (an empty array gives a block of
// no values, not none); the count, 0 when the block cannot be had.
int32_t readValues(PdfDocument* doc, const PdfArray* a, MemBlock<Fixed26>* block) {
  if (!block->allocate(static_cast<size_t>(a->count))) return 0;
  for (int32_t i = 0; i < a->count; ++i) (*block)[i] = readFixed(doc, &a->items[i]);
  return a->count;
}

// D: [[lengths] phase]; any other form leaves no dash.
void readDash(ExtGState* s, PdfDocument* doc, const PdfObject* v) {
  if (v->kind != KIND_ARRAY || v->array->count < 1) return;
  PdfValue holder;
  const PdfArray* lengths = readArray(doc, &v->array->items[0], &holder);
  if (lengths == nullptr) return;
  // The lengths are copied into the record, as holder ends with this call. An empty array leaves
  // dash non-null with dashCount 0, which differs from a missing D.
  s->dashCount = readValues(doc, lengths, &s->dash);
  // A D array without its phase has phase 0.
  if (v->array->count >= 2) s->dashPhase = readWhole(doc, &v->array->items[1]);
}

// Font: [font size]; an array without both items gives no font.
void readFont(ExtGState* s, PdfDocument* doc, const PdfObject* v) {
  if (v->kind != KIND_ARRAY || v->array->count < 2) return;
  s->font = servicesOf(doc).fonts()->loadFont(doc, &v->array->items[0]);
  // Kept beside the font because freeExtGState has to hand both to unloadFont.
  s->fontDocument = doc;
  s->fontSize = readFixed(doc, &v->array->items[1]);
}

void readSoftMask(ExtGState* s, PdfDocument* doc, const PdfObject* v) {
  if (v->kind == KIND_NAME) {
    // Other names change nothing; None is recorded in a flag of its own, so it can be told from an
    // absent SMask.
    if (std::strcmp(v->name, "None") == 0) s->softMaskNone = 1;
    return;
  }
  if (v->kind != KIND_DICT) return;
  const PdfDict* d = v->dict;
  PdfValue holder;
  // Any name but Alpha counts as luminosity; without a name under S the field keeps the 0 from
  // initExtGState.
  if (const char* kind = readName(doc, dictFind(d, "S"), &holder)) s->luminosity = std::strcmp(kind, "Alpha") != 0;
  if (const PdfObject* tr = dictFind(d, "TR")) s->transfer.reset(createFunction(tr, doc));
  PdfValue bcHolder;
  if (const PdfArray* bc = readArray(doc, dictFind(d, "BC"), &bcHolder)) {
    s->backdropCount = readValues(doc, bc, &s->backdrop);
  }
  // Made for every SMask dictionary, with or without a G, so a non-null group does not prove that
  // G was present.
  s->softMaskGroup.reset(new FormXObject());
  s->softMaskGroup->bind(doc, dictFind(d, "G"));
}

}  // namespace

ExtGState::ExtGState() = default;

ExtGState::~ExtGState() { freeExtGState(this); }

// Pointers and counts are cleared together, so a second call finds nothing to release; this
// matters because both initExtGState and the destructor call it.
void freeExtGState(ExtGState* s) {
  s->dash.reset();
  s->dashCount = 0;
  if (s->font != nullptr) unloadFont(s->fontDocument, s->font);
  s->font = nullptr;
  s->softMaskGroup.reset();
  s->backdrop.reset();
  s->backdropCount = 0;
  s->transfer.reset();
}

void initExtGState(ExtGState* s) {
  // Has to come first: clearing fontDocument below before the font is unloaded would pass
  // unloadFont a null document.
  freeExtGState(s);
  s->objNum = s->gen = 0;
  s->lineWidth = s->miterLimit = kGStateUnsetLength;
  s->dashPhase = 0;
  s->lineCap = s->lineJoin = s->alphaIsShape = kGStateUnsetByte;
  s->strokeOverprint = s->fillOverprint = s->overprintMode = kGStateUnsetByte;
  // Alpha 0 is a real value, fully transparent, so the marker lies outside the range 0 to 1.
  s->strokeAlpha = s->fillAlpha = -FIXED26_ONE;
  s->fontSize = 0;
  s->fontDocument = nullptr;
  s->blendMode = 0;
  s->softMaskNone = 0;
  s->luminosity = 0;
}

// Most fields are set to their marker and then overwritten if their key is present. The blend
// mode, font and soft mask are not reset here, so they rely on initExtGState having run before.
void parseExtGState(ExtGState* s, PdfDocument* doc, const PdfObject* source) {
  if (source == nullptr) return;
  if (source->kind == KIND_REF) {
    // Taken from the reference itself, since the resolved copy read below is the dictionary it
    // leads to.
    s->objNum = source->objNum;
    s->gen = source->gen;
  }
  PdfValue resolved = resolvedCopy(doc, source);
  if (resolved->kind != KIND_DICT) return;
  const PdfDict* d = resolved->dict;
  // One holder serves all the lookups in turn, so each value must be read before the next entry
  // call overwrites it.
  PdfValue h;
  const PdfObject* v;
  s->lineWidth = kGStateUnsetLength;
  if ((v = entry(doc, d, "LW", &h))) s->lineWidth = readFixed(doc, v);
  s->lineCap = s->lineJoin = kGStateUnsetByte;
  if ((v = entry(doc, d, "LC", &h))) s->lineCap = readByte(doc, v);
  if ((v = entry(doc, d, "LJ", &h))) s->lineJoin = readByte(doc, v);
  s->miterLimit = kGStateUnsetLength;
  if ((v = entry(doc, d, "ML", &h))) s->miterLimit = readFixed(doc, v);
  if ((v = entry(doc, d, "BM", &h))) readBlendMode(s, doc, v);
  s->dash.reset();
  s->dashCount = s->dashPhase = 0;
  if ((v = entry(doc, d, "D", &h))) readDash(s, doc, v);
  s->strokeAlpha = s->fillAlpha = -FIXED26_ONE;
  if ((v = entry(doc, d, "CA", &h))) s->strokeAlpha = readFixed(doc, v);
  if ((v = entry(doc, d, "ca", &h))) s->fillAlpha = readFixed(doc, v);
  s->strokeOverprint = s->fillOverprint = kGStateUnsetByte;
  if ((v = entry(doc, d, "OP", &h))) s->strokeOverprint = readFlag(v);
  if ((v = entry(doc, d, "op", &h))) s->fillOverprint = readFlag(v);
  // op falls back to OP: OP true alone makes both flags 1, while an explicit op false stays 0.
  if (s->fillOverprint == kGStateUnsetByte) s->fillOverprint = s->strokeOverprint;
  s->overprintMode = kGStateUnsetByte;
  // Read before the test below, which depends on it: OP true with OPM 1 keeps both flags at 1,
  // with OPM 0 it clears both.
  if ((v = entry(doc, d, "OPM", &h))) s->overprintMode = readByte(doc, v);
  // Overprint stays on only with a non-zero overprint mode.
  if (s->overprintMode == kGStateUnsetByte || s->overprintMode == 0) s->strokeOverprint = s->fillOverprint = 0;
  s->alphaIsShape = kGStateUnsetByte;
  if ((v = entry(doc, d, "AIS", &h))) s->alphaIsShape = readFlag(v);
  if ((v = entry(doc, d, "Font", &h))) readFont(s, doc, v);
  if ((v = entry(doc, d, "SMask", &h))) readSoftMask(s, doc, v);
}

}  // namespace vex
