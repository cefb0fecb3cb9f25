// Reading the patch list of Coons (type 6) and tensor-product (type 7)
// patch meshes. Both read the same keys; a tensor patch has four inner
// control points more and keeps its points as the 4 x 4 grid.
#include "color/shadings/shading_types.h"

namespace vex {

namespace {

// Grid places of the sixteen stream positions of a tensor patch.
constexpr int32_t kTensorPlace[16] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 5, 6, 10, 9};

// Where points 0 to 3 and colours c0, c1 of a continuing patch come from in
// the previous patch, for flags 1, 2 and 3 (stream positions).
constexpr int32_t kSharedPoints[4][4] = {{0, 0, 0, 0}, {3, 4, 5, 6}, {6, 7, 8, 9}, {9, 10, 11, 0}};
constexpr int32_t kSharedColours[4][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 0}};

void readColour(MeshReader& reader, const ColorSpace* space, MeshPatch& p, int32_t k) {
  readMeshColor(reader, p.colours[k]);
  p.bgra[k] = meshColourWord(space, p.colours[k]);
  p.gray[k] = meshGrayWord(space, p.colours[k]);
}

}  // namespace

void ShadingPatchMesh::load() {
  if (loaded || !isStream()) return;
  loaded = 1;
  loadBase();
  MemBlock<uint8_t> data;
  int32_t length = 0;
  if (!readMeshKeysAndData(this, &keys, true, &data, &length)) return;
  const bool tensor = shadingType == SHADING_TENSOR;
  const int32_t pointCount = tensor ? 16 : 12;
  BitSource bits{data.get(), length, 0};
  MeshReader reader;
  reader.prepare(keys, colorSpace.get(), &bits);
  // Stream-order points; a tensor patch is put in grid order once read.
  FixedPoint previous[16] = {};
  while (bits.bytesLeft > 0 && patches.size() < kMaxMeshPatches) {
    const int64_t before = bits.bitsLeft();
    const uint32_t flag = bits.readBits(keys.bitsPerFlag);
    if (bits.failed) break;
    // A continuation needs a patch to continue from: the first is read whole.
    const int32_t f = patches.empty() ? 0 : static_cast<int32_t>(flag & 3);
    MeshPatch p = {};
    FixedPoint stream[16] = {};
    if (f == 0) {
      for (int32_t i = 0; i < pointCount; ++i) readMeshPoint(reader, &stream[i]);
      for (int32_t k = 0; k < 4; ++k) readColour(reader, colorSpace.get(), p, k);
    } else {
      const MeshPatch& last = patches.back();
      for (int32_t i = 0; i < 4; ++i) stream[i] = previous[kSharedPoints[f][i]];
      for (int32_t k = 0; k < 2; ++k) {
        const int32_t from = kSharedColours[f][k];
        for (int32_t i = 0; i < kMaxColorComponents; ++i) p.colours[k][i] = last.colours[from][i];
        p.bgra[k] = last.bgra[from];
        p.gray[k] = last.gray[from];
      }
      for (int32_t i = 4; i < pointCount; ++i) readMeshPoint(reader, &stream[i]);
      readColour(reader, colorSpace.get(), p, 2);
      readColour(reader, colorSpace.get(), p, 3);
    }
    // A patch cut short by the end of the data is dropped.
    if (bits.failed) break;
    for (int32_t i = 0; i < pointCount; ++i) {
      previous[i] = stream[i];
      p.points[tensor ? kTensorPlace[i] : i] = stream[i];
    }
    if (!patches.append(p)) {
      patches.clear();
      return;
    }
    bits.alignToByte();
    if (bits.bitsLeft() == before) break;
  }
}

bool isRectPatch(const MeshPatch& p) {
  auto at = [&](int32_t i, int32_t j) -> const FixedPoint& { return p.points[4 * i + j]; };
  auto sameX = [&](int32_t a0, int32_t a1, int32_t b0, int32_t b1, int32_t c0, int32_t c1, int32_t d0, int32_t d1) {
    return at(a0, a1).x == at(b0, b1).x && at(b0, b1).x == at(c0, c1).x && at(c0, c1).x == at(d0, d1).x;
  };
  auto sameY = [&](int32_t a0, int32_t a1, int32_t b0, int32_t b1, int32_t c0, int32_t c1, int32_t d0, int32_t d1) {
    return at(a0, a1).y == at(b0, b1).y && at(b0, b1).y == at(c0, c1).y && at(c0, c1).y == at(d0, d1).y;
  };
  const bool first = sameX(0, 0, 0, 1, 0, 2, 0, 3) && sameY(0, 3, 1, 3, 2, 3, 3, 3) && sameX(3, 0, 3, 1, 3, 2, 3, 3) &&
                     sameY(0, 0, 1, 0, 2, 0, 3, 0);
  const bool second = sameY(0, 0, 0, 1, 0, 2, 0, 3) && sameX(0, 3, 1, 3, 2, 3, 3, 3) &&
                      sameY(3, 0, 3, 1, 3, 2, 3, 3) && sameX(0, 0, 1, 0, 2, 0, 3, 0);
  return first || second;
}

}  // namespace vex
