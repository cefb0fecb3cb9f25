// The shading factory, the common keys and the Function entry reader.
#include "color/shadings/pdf_shading.h"

#include <cstring>

#include "base/mem.h"
#include "color/functions/pdf_function.h"
#include "color/shadings/shading_types.h"
#include "color/value_reading.h"
#include "document/file/value_readers.h"

namespace vex {

const PdfDict* PdfShading::dict() const {
  // createShading stores an already resolved value, so a reference is not expected here; any other
  // kind gives null, which the load methods check for.
  if (object.kind() == KIND_DICT) return object->dict;
  if (object.kind() == KIND_STREAM) return &object->stream->dict;
  return nullptr;
}

// The load methods call this before reading their own keys, because tables and vertex colours are
// computed through colorSpace. Without a dictionary nothing changes and colorSpace stays null.
void PdfShading::loadBase() {
  const PdfDict* d = dict();
  if (d == nullptr) return;
  colorSpace.reset(createColorSpace(dictFind(d, "ColorSpace"), document));
  const PdfObject* bg = dictFind(d, "Background");
  if (bg != nullptr) {
    // Components the space does not have, or items that are not there,
    // count as 0; a space without a usable conversion gives a black word.
    ColorValue c;
    const int32_t n = colorSpace ? colorSpace->componentCount : 0;
    if (n == 1 || n == 3 || n == 4) {
      PdfValue holder;
      const PdfArray* a = readArray(document, bg, &holder);
      for (int32_t i = 0; a != nullptr && i < n && i < a->count; ++i)
        c.c[i] = componentByte(readFixed(document, &a->items[i]));
    }
    hasBackground = 1;
    uint8_t bgra[4] = {0, 0, 0, 255};
    if (colorSpace) {
      colorSpace->toBgra(c, bgra);
      backgroundGray = colorSpace->toGray(c);
    }
    // Alpha is forced to 255 so that a black Background still differs from the 0 that stands for
    // none; axial painting takes its alpha from this top byte.
    background = bgraWord(bgra) | 0xFF000000u;
  }
  const PdfObject* box = dictFind(d, "BBox");
  if (box != nullptr) readRectArray(document, &bbox, box);
}

PdfShading* createShading(PdfDocument* doc, const PdfObject* value) {
  // d points into this copy, so it has to live through the switch; it moves into the new shading
  // only after d was last used.
  PdfValue resolved = resolvedCopy(doc, value);
  const PdfDict* d = nullptr;
  if (resolved.kind() == KIND_DICT) d = resolved->dict;
  if (resolved.kind() == KIND_STREAM) d = &resolved->stream->dict;
  if (d == nullptr) return nullptr;
  const PdfObject* typeValue = dictFind(d, "ShadingType");
  if (typeValue == nullptr) return nullptr;
  PdfShading* s = nullptr;
  switch (readWhole(doc, typeValue)) {
    case SHADING_FUNCTION_BASED: s = new ShadingFunctionBased(doc); break;
    case SHADING_AXIAL: s = new ShadingAxial(doc); break;
    case SHADING_RADIAL: s = new ShadingRadial(doc); break;
    case SHADING_FREE_GOURAUD: s = new ShadingFreeGouraud(doc); break;
    case SHADING_LATTICE_GOURAUD: s = new ShadingLatticeGouraud(doc); break;
    case SHADING_COONS: s = new ShadingCoons(doc); break;
    case SHADING_TENSOR:
      buildBernsteinTables();
      s = new ShadingTensor(doc);
      break;
    default: return nullptr;
  }
  s->object = std::move(resolved);
  return s;
}

// Entries may be null, which delete accepts. Pointer and count are reset together, so a second
// call, from read or the destructor, finds nothing to free.
void ShadingFunctions::clear() {
  for (int32_t i = 0; i < count; ++i) delete functions[i];
  memFree(functions);
  functions = nullptr;
  count = 0;
}

void ShadingFunctions::read(PdfDocument* doc, const PdfObject* value) {
  clear();
  if (value == nullptr) return;
  PdfValue holder = resolvedCopy(doc, value);
  if (holder.kind() == KIND_NULL) return;
  if (holder.kind() == KIND_ARRAY) {
    const PdfArray* a = holder->array;
    if (a->count <= 0) return;
    functions = static_cast<PdfFunction**>(memCalloc(static_cast<size_t>(a->count), sizeof(PdfFunction*)));
    if (functions == nullptr) return;
    // Set only after the allocation succeeded, so clear and evaluate never walk a missing array.
    count = a->count;
    for (int32_t i = 0; i < count; ++i) functions[i] = createFunction(&a->items[i], doc);
    return;
  }
  functions = static_cast<PdfFunction**>(memCalloc(1, sizeof(PdfFunction*)));
  if (functions == nullptr) return;
  count = 1;
  functions[0] = createFunction(holder.get(), doc);
}

// Two inputs are always copied, so a caller with one variable must still pass a second value;
// ShadeTable::build passes {t, 0}.
void ShadingFunctions::evaluate(const Fixed26* in, Fixed26* out) const {
  Fixed26 args[kMaxFunctionValues] = {};
  Fixed26 result[kMaxFunctionValues];
  std::memcpy(args, in, 2 * sizeof(Fixed26));
  if (count == 1) {
    // out is left as it was, so the caller's earlier slot contents become the result; callers
    // clear them beforehand.
    if (functions[0] == nullptr) return;
    functions[0]->evaluate(args, result);
    std::memcpy(out, result, sizeof(result));
    return;
  }
  // Only the first 16 functions can reach a colour component.
  const int32_t used = count < kMaxFunctionValues ? count : kMaxFunctionValues;
  // Ascending order matters, as each copy overwrites the tail of the one before. With three
  // functions, slot 2 holds function 0's third output, then function 1's second, and finally
  // function 2's first.
  for (int32_t i = 0; i < used; ++i) {
    if (functions[i] == nullptr) continue;
    functions[i]->evaluate(args, result);
    std::memcpy(out + i, result, sizeof(result));
  }
}

}  // namespace vex
