// Patterns: the objects behind Pattern resources. A shading pattern is a
// shading under a pattern matrix with an optional graphics-state record; a
// tiling pattern is a content stream compiled once and replayed per cell by
// the render devices (which lay out the cells, see render/draw).
#pragma once

#include <cstdint>
#include <memory>

#include "base/geometry.h"
#include "base/pdf_value.h"
#include "color/gstate/ext_gstate.h"
#include "color/shadings/pdf_shading.h"
#include "document/services/color_services.h"

namespace vex {

class PdfDocument;
class PdfResources;
struct CompiledContent;

enum PatternKind : int32_t {
  PATTERN_TILING = 1,
  PATTERN_SHADING = 2,
};

class PdfPattern : public PdfPatternBase {
 public:
  PdfPattern(int32_t type, PdfDocument* doc) : patternType(type), document(doc) { rectSetEmpty(bbox); }
  PdfPattern(const PdfPattern&) = delete;
  PdfPattern& operator=(const PdfPattern&) = delete;
  ~PdfPattern() override = default;
  // Reads the keys once; later calls return at once.
  virtual void load() = 0;

  int32_t patternType;
  // Bit 0 loaded; for a tiling pattern bits 1-2 PaintType and bits 3-4
  // TilingType, each modulo 4.
  int32_t flags = 0;
  PdfDocument* document;
  PdfValue object;
  FixedRect bbox;
  Matrix matrix = MATRIX_IDENTITY;
  // The object number and generation of the pattern when its resource was a
  // reference (0 otherwise): two pattern objects of one stream share it.
  int32_t objNum = 0, gen = 0;
};

class TilingPattern : public PdfPattern {
 public:
  explicit TilingPattern(PdfDocument* doc) : PdfPattern(PATTERN_TILING, doc) { flags = (1 << 1) | (1 << 3); }
  ~TilingPattern() override;
  void load() override;
  const PdfResources* heldResources() const override { return resources; }
  int32_t paintType() const { return (flags >> 1) & 3; }
  int32_t tilingType() const { return (flags >> 3) & 3; }

  Fixed26 xStep = 0, yStep = 0;
  PdfResources* resources = nullptr;  // owned
  CompiledContent* content = nullptr;  // owned, through the content services
};

class ShadingPattern : public PdfPattern {
 public:
  explicit ShadingPattern(PdfDocument* doc) : PdfPattern(PATTERN_SHADING, doc) {}
  ~ShadingPattern() override;
  void load() override;

  std::unique_ptr<PdfShading> shading;
  std::unique_ptr<ExtGState> extGState;
};

// A new pattern (not loaded) for a Pattern resource value, or null when it
// is neither a dictionary nor a stream.
PdfPattern* createPattern(PdfDocument* doc, const PdfObject* value);

}  // namespace vex
