// Reading the packed vertex data of mesh shadings (types 4 to 7): the bit
// source, the coordinate and colour readers, the keys every mesh shading
// reads (Function, bit counts, Decode) with their validation, and the
// process-wide table of cubic Bernstein products the tensor patches use.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/mem_block.h"
#include "color/shadings/pdf_shading.h"

namespace vex {

// Bits are read most significant first. A read that needs more bits than
// are left fails: it gives all ones and consumes nothing.
struct BitSource {
  const uint8_t* bytes = nullptr;  // the next unread byte
  int32_t bytesLeft = 0;           // counting the current byte
  int32_t bitOffset = 0;           // bits of the current byte already read
  bool failed = false;             // a read or skip ran past the end

  // n from 0 to 32; 0 reads nothing and gives 0.
  uint32_t readBits(int32_t n);
  void alignToByte();
  void skipBits(int32_t n);
  // Bits not yet read.
  int64_t bitsLeft() const { return static_cast<int64_t>(bytesLeft) * 8 - bitOffset; }
};

struct MeshVertex {
  FixedPoint point;
  int32_t components[kMaxColorComponents];
  uint32_t color;  // 0xAARRGGBB, alpha 255
  uint32_t gray;   // the space's own gray in R, G and B, alpha 255: what gray targets paint
};

struct MeshTriangle {
  MeshVertex a, b, c;
};

// The keys of a mesh shading stream. Bit counts outside what the data can
// mean (coordinates 1 to 32 bits, components 1 to 16, flags 0 to 8) make
// the mesh unusable, and so does a Decode without four coordinate numbers.
struct MeshKeys {
  ShadingFunctions functions;
  int32_t bitsPerCoordinate = 0;
  int32_t bitsPerComponent = 0;
  int32_t bitsPerFlag = 0;
  int32_t verticesPerRow = 0;
  Fixed26 xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  bool decodeRead = false;

  void read(PdfDocument* doc, const PdfDict* dict);
  // True when points and colours can be read (flags too when withFlags).
  bool usable(bool withFlags) const;
};

// Everything a mesh load passes to the point and colour readers.
struct MeshReader {
  BitSource* source = nullptr;
  int32_t bitsPerCoordinate = 0;
  Fixed26 xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  Fixed26 xScale = 0, yScale = 0;
  int32_t coordinateShift = 0;
  int32_t bitsPerComponent = 0;
  const ShadingFunctions* functions = nullptr;
  const ColorSpace* colorSpace = nullptr;

  // Scales and shift from the keys; the source is the caller's.
  void prepare(const MeshKeys& keys, const ColorSpace* space, BitSource* bits);
};

void readMeshPoint(MeshReader& reader, FixedPoint* out);
// Components 0-255 into out (16 values), then nothing else.
void readMeshColor(MeshReader& reader, int32_t* out);
// Point and colour of one vertex with its colour word.
void readMeshVertex(MeshReader& reader, MeshVertex* v);
// The colour word (alpha 255) of components through the space.
uint32_t meshColourWord(const ColorSpace* space, const int32_t* components);
// The word of the space's own gray of components (alpha 255), as flat
// colours and axial and radial shadings reach a gray target: a CMYK mesh
// then shows on gray pages as CMYK fills do, not as the gray of its RGB.
uint32_t meshGrayWord(const ColorSpace* space, const int32_t* components);

// The decoded stream data of a mesh shading, at most 8 MiB; empty when the
// shading is no stream or its data cannot be read.
bool readMeshData(PdfShading* shading, MemBlock<uint8_t>* data, int32_t* length);
// The keys (into keys) and the data of a mesh shading whose common keys are
// read; false when the mesh cannot be read (no colour space, unusable
// keys, no data).
bool readMeshKeysAndData(PdfShading* shading, MeshKeys* keys, bool withFlags, MemBlock<uint8_t>* data,
                         int32_t* length);

// B_i(s/16) * B_j(t/16) at [4i + j][s][t], built once per process.
extern Fixed26 bernsteinProducts[16][17][17];
void buildBernsteinTables();

// Meshes keep at most this many triangles or patches: more would not be
// seen on a page and would only cost memory and time.
constexpr int32_t kMaxMeshTriangles = 1 << 18;
constexpr int32_t kMaxMeshPatches = 1 << 16;

}  // namespace vex
