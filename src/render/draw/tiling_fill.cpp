#include "render/draw/tiling_fill.h"

#include "base/mem.h"
#include "color/patterns/pdf_pattern.h"
#include "render/device/color_access.h"
#include "render/device/render_device.h"
#include "render/draw/device_paint.h"
#include "render/replay/content_run.h"

namespace vex {

static_assert(sizeof(RenderDevice::tilingPatterns) / sizeof(const void*) == kMaxTilingDepth,
              "one slot per tiling level");

namespace {

constexpr int32_t kCancelBit = 2;

// floor(a / b) and ceil(a / b) of two Fixed26 values as whole numbers,
// through the engine's quotient.
int64_t floorRatio(Fixed26 a, Fixed26 b) { return fixedShiftRight(fixedDiv(a, b), 26); }
int64_t ceilRatio(Fixed26 a, Fixed26 b) { return fixedShiftRight(fixedWrapAdd(fixedDiv(a, b), FIXED26_ONE - 1), 26); }

// The cell range [first, end) along one direction of the lattice, and the
// lattice offset of the first cell.
void cellRange(Fixed26 lo, Fixed26 hi, Fixed26 origin, Fixed26 step, int64_t* first, int64_t* end) {
  if (step == 0) {
    *first = -1;
    *end = 0;
    return;
  }
  *first = floorRatio(fixedWrapSub(lo, origin), step);
  *end = ceilRatio(fixedWrapSub(hi, origin), step);
}

bool cancelled(RenderDevice* device) {
  const std::atomic<int32_t>* c = device->cancel != nullptr ? device->cancel : chainRoot(device)->cancel;
  return c != nullptr && (c->load(std::memory_order_relaxed) & kCancelBit) != 0;
}

// Marks one tiling fill in progress on the chain while it lives.
class TilingGuard {
 public:
  TilingGuard(RenderDevice* device, const TilingPattern* pattern) : root_(chainRoot(device)) {
    if (root_->tilingDepth >= kMaxTilingDepth) return;
    const void* key = pattern->content;
    for (int32_t i = 0; i < root_->tilingDepth; ++i) {
      const TilingPattern* other = static_cast<const TilingPattern*>(root_->tilingPatterns[i]);
      // Two pattern objects of one stream (each resources dictionary that
      // names it makes its own) are the same pattern.
      if (other == pattern || other->content == key ||
          (pattern->objNum > 0 && other->objNum == pattern->objNum && other->gen == pattern->gen &&
           other->document == pattern->document))
        return;
    }
    if (root_->tilingDepth == 0) root_->tilingCellsLeft = kMaxTilingCells;
    root_->tilingPatterns[root_->tilingDepth++] = pattern;
    entered_ = true;
  }
  ~TilingGuard() {
    if (entered_) root_->tilingPatterns[--root_->tilingDepth] = nullptr;
  }
  bool entered() const { return entered_; }
  // Takes n cells from the chain's budget; false when too few are left.
  bool take(int64_t n) {
    if (n > root_->tilingCellsLeft) return false;
    root_->tilingCellsLeft -= n;
    return true;
  }

 private:
  RenderDevice* root_;
  bool entered_ = false;
};

}  // namespace

int64_t fillTilingPattern(TilingPattern* pattern, RenderDevice* device, const FixedRect& clipBox,
                          const FixedRect& areaBox, uint32_t colour) {
  if (pattern == nullptr || device == nullptr || device->top == nullptr || pattern->content == nullptr) return 0;
  TilingGuard guard(device, pattern);
  if (!guard.entered()) return -1;
  FixedRect area = rectIsEmpty(areaBox) ? clipBox : areaBox;
  Matrix inverse = pattern->matrix;
  invertMatrix(inverse);
  transformRect(inverse, area);
  int64_t i0, i1, j0, j1;
  cellRange(area.x0, area.x1, pattern->bbox.x0, pattern->xStep, &i0, &i1);
  cellRange(area.y0, area.y1, pattern->bbox.y0, pattern->yStep, &j0, &j1);
  if (i1 <= i0 || j1 <= j0) return 0;
  const __int128 cells = static_cast<__int128>(i1 - i0) * (j1 - j0);
  if (cells > kMaxTilingCells || !guard.take(static_cast<int64_t>(cells))) return -1;
  const bool uncoloured = pattern->paintType() != 1;
  uint32_t rgb[16] = {};
  rgb[0] = (colour >> 16) & 0xFF;
  rgb[1] = (colour >> 8) & 0xFF;
  rgb[2] = colour & 0xFF;
  ContentRun run;
  run.nested = 1;
  run.matrix = device->baseMatrix;
  run.content = pattern->content;
  run.resources = pattern->resources;
  run.device = device;
  int64_t done = 0;
  for (int64_t j = j0; j < j1; ++j) {
    // Cells sit on the pattern's own lattice whatever the area is, so
    // neighbouring fills of one pattern meet without seams.
    const Fixed26 y = fixedWrapMulRaw(j, pattern->yStep);
    for (int64_t i = i0; i < i1; ++i) {
      if (cancelled(device)) return -1;
      const Fixed26 x = fixedWrapMulRaw(i, pattern->xStep);
      GState* saved = device->top;
      GState* copy = static_cast<GState*>(memAlloc(sizeof(GState)));
      if (copy == nullptr) return done;
      copy->init(saved, nullptr);
      const Matrix& m = pattern->matrix;
      Matrix cell = {m.a, m.b, m.c, m.d,
                     fixedWrapAdd(fixedWrapAdd(fixedMul(m.a, x), fixedMul(m.c, y)), m.e),
                     fixedWrapAdd(fixedWrapAdd(fixedMul(m.b, x), fixedMul(m.d, y)), m.f)};
      concatMatrix(cell, device->baseMatrix);
      copy->ctm = cell;
      copy->textToDevice = copy->textMatrix;
      concatMatrix(copy->textToDevice, cell);
      device->top = copy;
      if (uncoloured) {
        // An uncoloured cell paints in the colour the pattern was used with.
        copy->fill.space = deviceRgbSpace();
        copy->stroke.space = deviceRgbSpace();
        copy->stroke.pattern = nullptr;
        device->setFillColor(rgb);
        device->setStrokeColor(rgb);
      }
      replayContent(&run);
      device->replaceStateStack(saved);
      ++done;
    }
  }
  return done;
}

}  // namespace vex
