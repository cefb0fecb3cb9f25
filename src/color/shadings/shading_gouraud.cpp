// Triangle-mesh shadings (types 4 and 5): the packed vertices become one
// list of triangles at load; painting fills them one at a time through a
// ColorScanConverter, so a later triangle shows over an earlier one.
#include "color/shadings/shade_pixels.h"
#include "color/shadings/shading_types.h"
#include "raster/shade_converter.h"

namespace vex {

namespace {

// In units of 1/128 pixel, so positions are held within 8388608 pixels on either side of 0.
constexpr int64_t kSubpixelLimit = int64_t(1) << 30;

int32_t clampSubpixel(int64_t v) {
  return static_cast<int32_t>(v < -kSubpixelLimit ? -kSubpixelLimit : v > kSubpixelLimit ? kSubpixelLimit : v);
}

// The mesh loads stop when a record could not be read whole; the cut record
// is dropped.
bool recordComplete(const BitSource& bits) { return !bits.failed; }

}  // namespace

// Dropping 19 of the 26 fraction bits leaves 7, hence 128 steps per pixel: 1.5 becomes 192.
int32_t toSubpixel(Fixed26 v) { return clampSubpixel(fixedShiftRight(v, 19)); }

// Rounds to the nearest step where toSubpixel drops the rest: 1/256 gives 1 here and 0 there. The
// product is taken in 128 bits because a large coordinate times 128 may not fit in 64.
int32_t toSubpixelRounded(Fixed26 v) {
  return clampSubpixel((static_cast<__int128>(v) * 128 + FIXED26_HALF) >> 26);
}

// Each record starts with a flag telling whether it brings three new vertices or one that joins an
// edge of the previous triangle. A shading that is no stream returns before loaded is set and
// keeps an empty list.
void ShadingFreeGouraud::load() {
  if (loaded || !isStream()) return;
  loaded = 1;
  loadBase();
  MemBlock<uint8_t> data;
  int32_t length = 0;
  if (!readMeshKeysAndData(this, &keys, true, &data, &length)) return;
  BitSource bits{data.get(), length, 0};
  MeshReader reader;
  reader.prepare(keys, colorSpace.get(), &bits);
  while (bits.bytesLeft > 0 && triangles.size() < kMaxMeshTriangles) {
    // Remembered so that a record that consumes no bits ends the loop instead of repeating
    // forever.
    const int64_t before = bits.bitsLeft();
    const uint32_t flag = bits.readBits(keys.bitsPerFlag);
    if (!recordComplete(bits)) break;
    // Only the two low bits count, so a flag of 5 acts as 1.
    int32_t f = static_cast<int32_t>(flag & 3);
    // A continuation needs a triangle to continue from.
    if (triangles.empty() && (f == 1 || f == 2)) f = 0;
    // Flag 3 adds no triangle: only its own bits are consumed, and the next flag is read right
    // behind them.
    if (f == 3) {
      if (bits.bitsLeft() == before) break;
      continue;
    }
    MeshTriangle t;
    if (f == 0) {
      readMeshVertex(reader, &t.a);
      bits.alignToByte();
      // The second and third vertices of a new triangle carry flags too; their values have no
      // effect but their bits must be passed over to reach the coordinates.
      bits.skipBits(keys.bitsPerFlag);
      readMeshVertex(reader, &t.b);
      bits.alignToByte();
      bits.skipBits(keys.bitsPerFlag);
      readMeshVertex(reader, &t.c);
    } else {
      // p refers into the list, so its vertices are copied before append, which may move the
      // storage.
      const MeshTriangle& p = triangles.back();
      // After a triangle A, B, C, a new vertex D makes B, C, D with flag 1 and A, C, D with flag
      // 2.
      t.a = f == 1 ? p.b : p.a;
      t.b = p.c;
      readMeshVertex(reader, &t.c);
    }
    if (!recordComplete(bits)) break;
    bits.alignToByte();
    if (!triangles.append(t)) {
      // Running out of memory drops the whole mesh, so painting reports 0 rather than showing a
      // part of it.
      triangles.clear();
      return;
    }
    if (bits.bitsLeft() == before) break;
  }
}

// Vertices come without flags, in rows of verticesPerRow; each row after the first is joined to
// the one above by two triangles per cell.
void ShadingLatticeGouraud::load() {
  if (loaded || !isStream()) return;
  loaded = 1;
  loadBase();
  MemBlock<uint8_t> data;
  int32_t length = 0;
  if (!readMeshKeysAndData(this, &keys, false, &data, &length)) return;
  const int64_t v = keys.verticesPerRow;
  // Two rows of v vertices make 2 (v - 1) triangles: a row too long for the
  // triangle bound, or for the data, gives none.
  if (v < 2 || 2 * (v - 1) > kMaxMeshTriangles) return;
  const int32_t n = colorSpace->componentCount < kMaxColorComponents ? colorSpace->componentCount : kMaxColorComponents;
  // With a Function a vertex carries one parameter in place of its colour components. Coordinates
  // of 16 bits and three components of 8 make 56 bits, or 40 with a Function.
  const int64_t vertexBits =
      2 * int64_t(keys.bitsPerCoordinate) + (keys.functions.empty() ? n : 1) * int64_t(keys.bitsPerComponent);
  // v was bounded just above, which keeps this product small, and the test stops a huge row length
  // from reserving memory the data could never fill.
  if (v * vertexBits > int64_t(length) * 8) return;
  BitSource bits{data.get(), length, 0};
  MeshReader reader;
  reader.prepare(keys, colorSpace.get(), &bits);
  GrowArray<MeshVertex> above, row;
  if (!above.reserve(v) || !row.reserve(v)) return;
  bool first = true;
  // Only whole rows are started; leftover bits too few for one are ignored.
  while (bits.bytesLeft > 0 && bits.bitsLeft() >= v * vertexBits) {
    row.truncate(0);
    for (int64_t k = 0; k < v; ++k) {
      MeshVertex x;
      readMeshVertex(reader, &x);
      if (!row.append(x)) return;
    }
    if (!recordComplete(bits)) break;
    if (!first) {
      if (triangles.size() + 2 * (v - 1) > kMaxMeshTriangles) break;
      // Room for the whole row is taken here, which is why the append results below can be
      // ignored.
      if (!triangles.reserve(triangles.size() + 2 * (v - 1))) {
        triangles.clear();
        return;
      }
      // Cell k is cut along the diagonal from above[k + 1] to row[k], which both triangles share.
      // Rows of 3 vertices give 2 cells and 4 triangles.
      for (int64_t k = 0; k + 1 < v; ++k) {
        const int32_t i = static_cast<int32_t>(k);
        (void)triangles.append(MeshTriangle{above[i], above[i + 1], row[i]});
        (void)triangles.append(MeshTriangle{above[i + 1], row[i], row[i + 1]});
      }
    }
    first = false;
    // The row just read becomes the upper one; the old upper buffer is emptied and refilled on the
    // next pass.
    std::swap(above, row);
  }
}

namespace {

// The overloads let one template serve both targets, the raster type choosing the fill.
void fillRows(ColorScanConverter& sc, Raster32& t, int32_t a, int32_t b) { sc.fillRgba(t, a, b); }
void fillRows(ColorScanConverter& sc, Raster16& t, int32_t a, int32_t b) { sc.fillGray(t, a, b); }

int32_t clampRow(int64_t v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// The vertex colour a target paints: the colour word, or the space's gray.
uint32_t vertexWord(const MeshVertex& v, const Raster32&) { return v.color; }
uint32_t vertexWord(const MeshVertex& v, const Raster16&) { return v.gray; }

template <class Target>
void fillMeshTriangle(ColorScanConverter& sc, const Matrix& ctm, const int32_t origin[2], Target& target,
                      const MeshTriangle& t) {
  FixedPoint p[3] = {t.a.point, t.b.point, t.c.point};
  const uint32_t colours[3] = {vertexWord(t.a, target), vertexWord(t.b, target), vertexWord(t.c, target)};
  int32_t sx[3], sy[3];
  Fixed26 minY = 0, maxY = 0, minX = 0, maxX = 0;
  for (int i = 0; i < 3; ++i) {
    // The bounds below are taken from the mapped points, so they can be compared with the target's
    // device rectangle.
    mapPoint(ctm, p[i]);
    sx[i] = toSubpixelRounded(p[i].x);
    sy[i] = toSubpixelRounded(p[i].y);
    if (i == 0 || p[i].y < minY) minY = p[i].y;
    if (i == 0 || p[i].y > maxY) maxY = p[i].y;
    if (i == 0 || p[i].x < minX) minX = p[i].x;
    if (i == 0 || p[i].x > maxX) maxX = p[i].x;
  }
  // Triangles off the target cost nothing.
  if (maxX < fixedFromInt(origin[0]) || maxY < fixedFromInt(origin[1]) ||
      minX > fixedFromInt(origin[0]) + fixedFromInt(target.width) ||
      minY > fixedFromInt(origin[1]) + fixedFromInt(target.height))
    return;
  const int32_t ox = clampSubpixel(int64_t(origin[0]) * 128), oy = clampSubpixel(int64_t(origin[1]) * 128);
  sc.reset(ox, oy, target.height);
  // The start is passed relative to the origin, while the lineTo calls pass plain device
  // positions, the origin having gone to reset. The last lineTo returns to the first vertex to
  // close the outline.
  sc.moveTo(static_cast<int32_t>(int64_t(sx[0]) - ox), static_cast<int32_t>(int64_t(sy[0]) - oy), colours[0]);
  sc.lineTo(sx[1], sy[1], colours[1] | 0xFF000000u);
  sc.lineTo(sx[2], sy[2], colours[2] | 0xFF000000u);
  sc.lineTo(sx[0], sy[0], colours[0] | 0xFF000000u);
  // The rows run from minY rounded down to maxY rounded up, counted from the target's top. With
  // origin 4, a triangle from 10.25 to 12.5 gives 6 and 9. first is negative when the triangle
  // starts above the target.
  const int64_t first = fixedShiftRight(minY, 26) - origin[1];
  const int64_t end = fixedShiftRight(fixedWrapAdd(maxY, FIXED26_ONE - 1), 26) - origin[1];
  fillRows(sc, target, clampRow(first), clampRow(end));
}

// One converter serves the whole list, reset for each triangle and released after the last. List
// order is paint order and must be kept.
template <class Target>
int32_t paintTriangles(const GrowArray<MeshTriangle>& triangles, const Matrix& ctm, const int32_t origin[2],
                       const Raster8& mask, Target& target) {
  if (triangles.empty() || !shadepx::sameSize(mask, target)) return 0;
  ColorScanConverter sc;
  for (const MeshTriangle& t : triangles) fillMeshTriangle(sc, ctm, origin, target, t);
  // Coverage is applied once, after all triangles; doing it per triangle would weaken pixels
  // painted earlier again and again.
  target.applyMask(&mask, 0, 0);
  sc.release();
  return 1;
}

}  // namespace

// Gives code outside this file access to the template, which is local to it.
int32_t paintTrianglesRgba(const GrowArray<MeshTriangle>& triangles, const Matrix& ctm, const int32_t origin[2],
                           const Raster8& mask, Raster32& target) {
  return paintTriangles(triangles, ctm, origin, mask, target);
}

int32_t paintTrianglesGray(const GrowArray<MeshTriangle>& triangles, const Matrix& ctm, const int32_t origin[2],
                           const Raster8& mask, Raster16& target) {
  return paintTriangles(triangles, ctm, origin, mask, target);
}

// load has to come first: before it, or after a load that found no triangles, the list is empty
// and the result is 0.
int32_t ShadingFreeGouraud::paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask,
                                      Raster32& target) {
  return paintTrianglesRgba(triangles, ctm, origin, mask, target);
}

int32_t ShadingFreeGouraud::paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask,
                                      Raster16& target) {
  return paintTrianglesGray(triangles, ctm, origin, mask, target);
}

// The lattice is already cut into triangles at load, so painting is the same as for the free-form
// mesh.
int32_t ShadingLatticeGouraud::paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask,
                                         Raster32& target) {
  return paintTrianglesRgba(triangles, ctm, origin, mask, target);
}

int32_t ShadingLatticeGouraud::paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask,
                                         Raster16& target) {
  return paintTrianglesGray(triangles, ctm, origin, mask, target);
}

}  // namespace vex
