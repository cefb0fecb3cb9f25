// The seven shading classes: function-based (1), axial (2), radial (3),
// free-form and lattice triangle meshes (4, 5), Coons and tensor-product
// patch meshes (6, 7), with the colour table axial and radial shadings share.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "color/shadings/mesh_reader.h"
#include "color/shadings/pdf_shading.h"

namespace vex {

class ColorScanConverter;
class ShadeScanConverter;

class ShadingFunctionBased : public PdfShading {
 public:
  explicit ShadingFunctionBased(PdfDocument* doc) : PdfShading(SHADING_FUNCTION_BASED, doc) {}
  void load() override;
  int32_t paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) override;
  int32_t paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) override;
  // 0 outside the Domain.
  uint32_t colorAt(const FixedPoint& p) const;

  Matrix matrix = MATRIX_IDENTITY;
  ShadingFunctions functions;
  Fixed26 domain[4] = {0, FIXED26_ONE, 0, FIXED26_ONE};  // x0, x1, y0, y1

 private:
  template <bool Gray, class Target>
  int32_t paint(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Target& target);
};

// The 256 colours an axial or radial shading takes along its parameter, and
// the rule that turns a parameter into one of them or the background.
struct ShadeTable {
  Fixed26 domain0 = 0, domain1 = FIXED26_ONE;
  int32_t extend0 = 0, extend1 = 0;
  ShadingFunctions functions;
  uint32_t colorTable[256] = {};
  uint8_t grayTable[256] = {};

  // Domain, Function and Extend from the dictionary, then the tables.
  void read(PdfDocument* doc, const PdfDict* dict, const ColorSpace* space);
  void build(const ColorSpace* space);
  // The table entry for s, or the background word outside the Domain
  // without the matching Extend. s is tested against [0, 1], the range the
  // table covers, whatever the Domain is.
  uint32_t lookup(Fixed26 s, uint32_t background) const;
  bool outside(Fixed26 s) const;
  static int32_t index(Fixed26 s);
};

class ShadingAxial : public PdfShading {
 public:
  explicit ShadingAxial(PdfDocument* doc) : PdfShading(SHADING_AXIAL, doc) {}
  void load() override;
  int32_t paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) override;
  int32_t paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) override;
  Fixed26 axisParameter(Fixed26 x, Fixed26 y) const;

  Fixed26 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Fixed26 axisDx = 0, axisDy = 0;
  Fixed26 axisScale = 0;
  int32_t axisShift = 0;
  ShadeTable table;

 private:
  template <bool Gray, class Target>
  int32_t paint(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Target& target);
};

class ShadingRadial : public PdfShading {
 public:
  explicit ShadingRadial(PdfDocument* doc) : PdfShading(SHADING_RADIAL, doc) {}
  void load() override;
  int32_t paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) override;
  int32_t paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) override;

  Fixed26 x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
  ShadeTable table;

 private:
  template <bool Gray, class Target>
  int32_t paintConcentric(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Target& target);
  // The fan of sectors between the two circles (different centres), with
  // the extensions Extend asks for, on both targets alike.
  template <bool Gray, class Target>
  int32_t paintCones(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Target& target);
};

class ShadingFreeGouraud : public PdfShading {
 public:
  explicit ShadingFreeGouraud(PdfDocument* doc) : PdfShading(SHADING_FREE_GOURAUD, doc) {}
  void load() override;
  int32_t paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) override;
  int32_t paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) override;

  GrowArray<MeshTriangle> triangles;
  MeshKeys keys;
};

class ShadingLatticeGouraud : public PdfShading {
 public:
  explicit ShadingLatticeGouraud(PdfDocument* doc) : PdfShading(SHADING_LATTICE_GOURAUD, doc) {}
  void load() override;
  int32_t paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) override;
  int32_t paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) override;

  GrowArray<MeshTriangle> triangles;
  MeshKeys keys;
};

// Triangles filled one at a time, later over earlier, then the mask applied.
int32_t paintTrianglesRgba(const GrowArray<MeshTriangle>& triangles, const Matrix& ctm, const int32_t origin[2],
                           const Raster8& mask, Raster32& target);
int32_t paintTrianglesGray(const GrowArray<MeshTriangle>& triangles, const Matrix& ctm, const int32_t origin[2],
                           const Raster8& mask, Raster16& target);

// One patch of a type 6 or 7 mesh. Coons patches use the first twelve
// points in stream order; tensor patches all sixteen as the 4 x 4 grid
// (p_ij at 4i + j).
struct MeshPatch {
  FixedPoint points[16];
  int32_t colours[4][kMaxColorComponents];
  uint32_t bgra[4];
  uint32_t gray[4];  // meshGrayWord of each corner, for gray targets
};

class ShadingPatchMesh : public PdfShading {
 public:
  ShadingPatchMesh(int32_t type, PdfDocument* doc) : PdfShading(type, doc) {}
  void load() override;

  GrowArray<MeshPatch> patches;
  MeshKeys keys;
};

class ShadingCoons : public ShadingPatchMesh {
 public:
  explicit ShadingCoons(PdfDocument* doc) : ShadingPatchMesh(SHADING_COONS, doc) {}
  int32_t paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) override;
  int32_t paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) override;
};

class ShadingTensor : public ShadingPatchMesh {
 public:
  explicit ShadingTensor(PdfDocument* doc) : ShadingPatchMesh(SHADING_TENSOR, doc) {}
  int32_t paintRgba(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster32& target) override;
  int32_t paintGray(const Matrix& ctm, const int32_t origin[2], const Raster8& mask, Raster16& target) override;
};

// Patch points in the four-by-four grid order of a tensor patch from their
// stream positions.
bool isRectPatch(const MeshPatch& p);

// Device Fixed26 to converter units (1/128 pixel), kept far inside 32 bits.
int32_t toSubpixel(Fixed26 v);
int32_t toSubpixelRounded(Fixed26 v);

}  // namespace vex
