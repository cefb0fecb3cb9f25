// Bit reading, vertex reading and the Bernstein table of the mesh shadings.
#include "color/shadings/mesh_reader.h"

#include "color/functions/pdf_function.h"
#include "color/value_reading.h"

namespace vex {

// Unpacks the bit-packed vertices of mesh shadings into points, colour components and finished
// colour words, and fills the Bernstein product table. Keys have to be read and found usable, and
// the stream data fetched, before MeshReader::prepare ties them to a BitSource; the vertex readers
// work only after that. They all advance that one source, so the order of calls must follow the
// order of the data. Running out of bits raises the source's failed flag, which the vertex readers
// do not report, so their caller has to look at it.
uint32_t BitSource::readBits(int32_t n) {
  if (n <= 0) return 0;
  if (n > 32) n = 32;
  const uint32_t allOnes = n == 32 ? 0xFFFFFFFFu : (1u << n) - 1;
  const int64_t need = static_cast<int64_t>(bitOffset) + n;
  // need is counted from the start of the current byte, as bytesLeft is, so bits already read
  // weigh the same on both sides.
  if (static_cast<int64_t>(bytesLeft) * 8 < need) {
    failed = true;
    return allOnes;
  }
  // At most 7 + 32 bits from 5 bytes: gathered in 64 bits, nothing is lost.
  const int64_t spanned = (need + 7) / 8;
  // The mask drops bits already read. With bitOffset 3 and n 7, need is 10 and two bytes are
  // spanned: 5 + 8 bits are gathered, the shift by 16 - 10 = 6 leaves the wanted 7, and the source
  // moves on one byte to bitOffset 2.
  uint64_t v = bytes[0] & (0xFFu >> bitOffset);
  for (int64_t k = 1; k < spanned; ++k) v = (v << 8) | bytes[k];
  v >>= 8 * spanned - need;
  bytes += need / 8;
  bytesLeft -= static_cast<int32_t>(need / 8);
  bitOffset = static_cast<int32_t>(need % 8);
  return static_cast<uint32_t>(v) & allOnes;
}

void BitSource::alignToByte() {
  // On a byte boundary nothing is dropped, so a second call in a row loses no data.
  if (bitOffset == 0 || bytesLeft <= 0) return;
  ++bytes;
  --bytesLeft;
  bitOffset = 0;
}

void BitSource::skipBits(int32_t n) {
  if (n <= 0) return;
  const int64_t need = static_cast<int64_t>(bitOffset) + n;
  // A skip past the end moves nothing, so a shorter read may still succeed afterwards while failed
  // stays set.
  if (static_cast<int64_t>(bytesLeft) * 8 < need) {
    failed = true;
    return;
  }
  bytes += need / 8;
  bytesLeft -= static_cast<int32_t>(need / 8);
  bitOffset = static_cast<int32_t>(need % 8);
}

void MeshKeys::read(PdfDocument* doc, const PdfDict* dict) {
  if (dict == nullptr) return;
  functions.read(doc, dictFind(dict, "Function"));
  bitsPerCoordinate = readWhole(doc, dictFind(dict, "BitsPerCoordinate"));
  bitsPerComponent = readWhole(doc, dictFind(dict, "BitsPerComponent"));
  bitsPerFlag = readWhole(doc, dictFind(dict, "BitsPerFlag"));
  verticesPerRow = readWhole(doc, dictFind(dict, "VerticesPerRow"));
  PdfValue holder;
  const PdfArray* a = readArray(doc, dictFind(dict, "Decode"), &holder);
  if (a != nullptr && a->count >= 4) {
    xMin = readFixed(doc, &a->items[0]);
    xMax = readFixed(doc, &a->items[1]);
    yMin = readFixed(doc, &a->items[2]);
    yMax = readFixed(doc, &a->items[3]);
    decodeRead = true;
  }
}

bool MeshKeys::usable(bool withFlags) const {
  if (!decodeRead) return false;
  if (bitsPerCoordinate < 1 || bitsPerCoordinate > 32) return false;
  if (bitsPerComponent < 1 || bitsPerComponent > 16) return false;
  if (withFlags && (bitsPerFlag < 0 || bitsPerFlag > 32)) return false;
  return true;
}

void MeshReader::prepare(const MeshKeys& keys, const ColorSpace* space, BitSource* bits) {
  source = bits;
  bitsPerCoordinate = keys.bitsPerCoordinate;
  xMin = keys.xMin;
  xMax = keys.xMax;
  yMin = keys.yMin;
  yMax = keys.yMax;
  // Only the top 16 bits of a coordinate are kept, which limits the step count to 65535: 24 bits
  // give a shift of 8, and 32 bits a shift of 16.
  coordinateShift = bitsPerCoordinate > 16 ? bitsPerCoordinate - 16 : 0;
  const int32_t e = bitsPerCoordinate - coordinateShift;
  const Fixed26 steps = fixedFromInt(static_cast<int32_t>((1u << e) - 1));
  // A bit count of 0 would make steps 0 and the division impossible; keys that passed usable have
  // at least 1 bit.
  xScale = steps == 0 ? FIXED26_MAX : fixedDiv(fixedWrapSub(xMax, xMin), steps);
  yScale = steps == 0 ? FIXED26_MAX : fixedDiv(fixedWrapSub(yMax, yMin), steps);
  bitsPerComponent = keys.bitsPerComponent;
  functions = &keys.functions;
  colorSpace = space;
}

void readMeshPoint(MeshReader& r, FixedPoint* out) {
  // The shift must be the one the scale was made for. With 8 bits over a range of 0 to 510 the
  // scale is 2, so a raw 100 lands at 200.
  const uint32_t sx = r.source->readBits(r.bitsPerCoordinate) >> r.coordinateShift;
  const uint32_t sy = r.source->readBits(r.bitsPerCoordinate) >> r.coordinateShift;
  out->x = fixedWrapAdd(r.xMin, fixedMul(fixedFromInt(static_cast<int32_t>(sx)), r.xScale));
  out->y = fixedWrapAdd(r.yMin, fixedMul(fixedFromInt(static_cast<int32_t>(sy)), r.yScale));
}

void readMeshColor(MeshReader& r, int32_t* out) {
  // Every slot is set, since the colour word functions copy all of them whatever the space's
  // component count.
  for (int32_t i = 0; i < kMaxColorComponents; ++i) out[i] = 0;
  int32_t n = r.colorSpace != nullptr ? r.colorSpace->componentCount : 0;
  if (n > kMaxColorComponents) n = kMaxColorComponents;
  // At least 1 bit also keeps the divisor of the function parameter below from being 0.
  const int32_t bits = r.bitsPerComponent < 1 ? 1 : (r.bitsPerComponent > 16 ? 16 : r.bitsPerComponent);
  if (r.functions == nullptr || r.functions->empty()) {
    for (int32_t i = 0; i < n; ++i) out[i] = static_cast<int32_t>((r.source->readBits(bits) << 8) >> bits);
    return;
  }
  // With functions a vertex stores a single parameter in place of its n components; reading n
  // samples here would shift every later vertex.
  const uint32_t t = r.source->readBits(bits);
  // Dividing by the largest sample makes it exactly 1: for 8 bits, 255 becomes 1 << 26.
  const Fixed26 in[2] = {(static_cast<int64_t>(t) << 26) / ((int64_t(1) << bits) - 1), 0};
  Fixed26 slots[kShadingOutputSlots] = {};
  r.functions->evaluate(in, slots);
  for (int32_t i = 0; i < n; ++i) {
    // Truncated like the sample path; outputs beyond the unit range are
    // kept inside the byte range every colour space expects.
    const int64_t v = fixedShiftRight(fixedWrapMulRaw(slots[i], 255), 26);
    out[i] = static_cast<int32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

uint32_t meshColourWord(const ColorSpace* space, const int32_t* components) {
  uint8_t bgra[4] = {0, 0, 0, 255};
  if (space != nullptr) {
    ColorValue c;
    for (int32_t i = 0; i < kMaxColorComponents; ++i) c.c[i] = components[i];
    space->toBgra(c, bgra);
  }
  return bgraWord(bgra) | 0xFF000000u;
}

uint32_t meshGrayWord(const ColorSpace* space, const int32_t* components) {
  uint32_t g = 0;
  if (space != nullptr) {
    ColorValue c;
    for (int32_t i = 0; i < kMaxColorComponents; ++i) c.c[i] = components[i];
    g = space->toGray(c);
  }
  // The gray is repeated in all three colour bytes, so 0x80 gives 0xFF808080; without a space the
  // result is opaque black.
  return 0xFF000000u | g << 16 | g << 8 | g;
}

void readMeshVertex(MeshReader& r, MeshVertex* v) {
  readMeshPoint(r, &v->point);
  readMeshColor(r, v->components);
  v->color = meshColourWord(r.colorSpace, v->components);
  v->gray = meshGrayWord(r.colorSpace, v->components);
}

bool readMeshData(PdfShading* shading, MemBlock<uint8_t>* data, int32_t* length) {
  *length = 0;
  if (!shading->isStream()) return false;
  const PdfStream* stream = shading->object->stream;
  const Status s = readStreamData(shading->document, stream, 0x800000, stream->decodedSizeHint, data, length);
  return s == Status::ok && *length > 0;
}

bool readMeshKeysAndData(PdfShading* shading, MeshKeys* keys, bool withFlags, MemBlock<uint8_t>* data,
                         int32_t* length) {
  *length = 0;
  keys->read(shading->document, shading->dict());
  // The shading's colour space must be set before this call. Checking it and the keys first means
  // an unusable mesh never has its data decoded.
  if (!shading->colorSpace || !keys->usable(withFlags)) return false;
  return readMeshData(shading, data, length);
}

Fixed26 bernsteinProducts[16][17][17];

namespace {

// The value of cubic Bernstein polynomial i at s/16, times 16 cubed to stay a whole number. The
// four add up to 4096 for each s: at s = 8 they are 512, 1536, 1536 and 512.
int64_t bernsteinNumerator(int32_t i, int64_t s) {
  switch (i) {
    case 0: return (16 - s) * (16 - s) * (16 - s);
    case 1: return 3 * s * (16 - s) * (16 - s);
    case 2: return 3 * s * s * (16 - s);
    default: return s * s * s;
  }
}

// Two numerators multiplied carry a factor of 2^24, so times 4 gives 26 fraction bits with no
// rounding: at s = t = 0 the first entry is 4 x 4096 x 4096 = 2^26, which is 1.
bool fillBernstein() {
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t s = 0; s <= 16; ++s)
        for (int32_t t = 0; t <= 16; ++t)
          bernsteinProducts[4 * i + j][s][t] = 4 * bernsteinNumerator(i, s) * bernsteinNumerator(j, t);
  return true;
}

}  // namespace

// Must run before bernsteinProducts is read, as the table holds zeros until then; further calls
// cost almost nothing.
void buildBernsteinTables() {
  // The values are fixed; a function-local static builds them once.
  static const bool built = fillBernstein();
  (void)built;
}

}  // namespace vex
