// Bitmap device: work bitmap, dirty rectangle, the eight operations and the
// flushes.
#include "raster/bitmap_device.h"
#include "raster/fed_draw.h"

#include <chrono>
#include <cstring>
#include <utility>

#include "base/path.h"
#include "raster/raster8.h"
#include "raster/scan_converter.h"

namespace vex {

namespace {

// The arithmetic shift rounds towards minus infinity, so a position just left of pixel 0 gives -1,
// not 0.
inline int64_t floorPixel(Fixed26 v) { return v >> 26; }
inline int64_t ceilPixel(Fixed26 v) {
  // (v + 0x3FFFFFF) >> 26 without overflow near the top of the range.
  return (v >> 26) + ((v & 0x3FFFFFF) != 0 ? 1 : 0);
}
inline int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// A steady clock does not jump when the system time is set. The result is in microseconds, the
// unit in which progressiveFlush compares elapsed time with kFlushInterval.
int64_t deviceMonotonicClock() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---- interface defaults ----

int32_t BitmapDeviceInterface::drawRaster(const FixedRect*, int32_t, Raster*) { return 0; }
int32_t BitmapDeviceInterface::drawIndexedRaster(const FixedRect*, int32_t, const uint32_t*, const Raster8*) {
  return 0;
}
void BitmapDeviceInterface::flush() {}

// ---- construction ----

BitmapDeviceBase::BitmapDeviceBase(Raster32* t) { setup(t, false, true, 0); }

BitmapDeviceBase::BitmapDeviceBase(Raster32* t, bool swapRB, bool withBackdrop, uint32_t bg) {
  setup(t, swapRB, withBackdrop, bg);
}

// There is no target here, so flushRect returns without compositing; the drawing stays in the work
// bitmap until finish converts it and hands it over.
BitmapDeviceBase::BitmapDeviceBase(int32_t w, int32_t h, uint32_t bg) {
  setup(nullptr, false, false, bg);
  // Rows past what a 32-bit stride holds are refused like any buffer too big.
  if (w > 0 && h > 0 && w <= INT32_MAX / 4 && work.initZeroed(w, h, w * 4)) {
    width = w;
    height = h;
  }
}

// Shared by the constructors. width and height stay 0 unless the work bitmap was allocated, and
// the clipping in the drawing methods relies on that: a refused or failed allocation leaves a
// device with no pixels instead of one with a size and no memory.
void BitmapDeviceBase::setup(Raster32* t, bool swapRB, bool withBackdrop, uint32_t bg) {
  target = t;
  width = height = 0;
  vex::setBlendMode(blend, 0);
  flags = 0;
  // An inverted box means nothing is dirty. The first grow replaces all four extremes through its
  // plain comparisons, and flushRect recognises the empty state by left >= right.
  left = top = INT32_MAX;
  right = bottom = INT32_MIN;
  backdrop.reset();
  background = bg;
  clock = deviceMonotonicClock;
  const bool haveTarget = t != nullptr && t->width > 0 && t->height > 0;
  if (haveTarget && t->width <= INT32_MAX / 4 && work.initZeroed(t->width, t->height, t->width * 4)) {
    width = t->width;
    height = t->height;
  }
  if (withBackdrop && width > 0) {
    backdrop = std::make_unique<Raster32>();
    if (!backdrop->init(width, height)) {
      // Without a backdrop copy the drawing is flushed over transparent black.
      backdrop.reset();
      background = 0;
    } else if (t->pixels == nullptr) {
      std::memset(backdrop->pixels, 0, static_cast<size_t>(backdrop->stride) * height);
    } else if (!swapRB && backdrop->stride == t->stride && backdrop->height == t->height && t->bitsPerPixel == 32) {
      // One block copy is enough only when stride, height, pixel size and channel order all agree;
      // otherwise the rows are copied one at a time below.
      std::memcpy(backdrop->pixels, t->pixels, static_cast<size_t>(t->stride) * height);
    } else {
      // Row by row (so a target with another stride never leaves the backdrop
      // undefined), exchanging red and blue for an R, G, B, A target.
      const int32_t rowPixels = t->stride / 4 < width ? t->stride / 4 : width;
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = t->rowAt(y);
        uint8_t* d = backdrop->rowAt(y);
        // Clearing the whole row first leaves transparent black in the columns beyond rowPixels
        // when the target's stride is shorter than the backdrop's row.
        std::memset(d, 0, static_cast<size_t>(width) * 4);
        for (int32_t x = 0; x < rowPixels; ++x, s += 4, d += 4) {
          d[0] = swapRB ? s[2] : s[0];
          d[1] = s[1];
          d[2] = swapRB ? s[0] : s[2];
          d[3] = s[3];
        }
      }
    }
  }
  lastFlush = clock();
}

BitmapDeviceBase::~BitmapDeviceBase() = default;

// The backdrop is taken from the target with red and blue exchanged, so it has the work bitmap's
// channel order. BitmapDevice::flush exchanges them again on the way out, and the two must stay
// paired. The constructor below keeps no backdrop and composites over bg.
BitmapDevice::BitmapDevice(Raster32* t) : BitmapDeviceBase(t, true, true, 0) {}

BitmapDevice::BitmapDevice(Raster32* t, uint32_t bg) : BitmapDeviceBase(t, true, false, bg) {}

InPlaceBitmapDevice::InPlaceBitmapDevice(int32_t w, int32_t h, uint32_t bg) : BitmapDeviceBase(w, h, bg) {}

// ---- bookkeeping ----

void BitmapDeviceBase::grow(int64_t l, int64_t t, int64_t r, int64_t b) {
  // Callers pass boxes already limited to the device, which is why narrowing to 32 bits loses
  // nothing here.
  if (l < left) left = static_cast<int32_t>(l);
  if (t < top) top = static_cast<int32_t>(t);
  if (r > right) right = static_cast<int32_t>(r);
  if (b > bottom) bottom = static_cast<int32_t>(b);
}

// Drawing methods call this after grow, so the flush includes the operation just finished. While
// kHold is set the dirty rectangle only accumulates, and it goes out with a later flush.
void BitmapDeviceBase::progressiveFlush() {
  if (flags & kHold) return;
  const int64_t now = clock();
  // A clock that went backwards counts as elapsed time as well.
  if (static_cast<uint64_t>(now) - static_cast<uint64_t>(lastFlush) > static_cast<uint64_t>(kFlushInterval)) flush();
}

namespace {

// The darken flag swaps in Darken for one operation.
struct DarkenOverride {
  BlendState& state;
  BlendState saved;
  bool active;
  // Both low bits are compared: flags of 2 or 6 select Darken, but 3 does not. saved is copied
  // before setBlendMode changes the state, and the destructor puts it back on whichever path the
  // operation leaves by.
  DarkenOverride(BlendState& s, uint32_t flags) : state(s), saved(s), active((flags & 3) == 2) {
    if (active) setBlendMode(state, kBlendDarken);
  }
  ~DarkenOverride() {
    if (active) state = saved;
  }
};

// Clips a w x h block placed at pos to [0, width) x [0, height); false when
// nothing is left. (sx, sy) is the first source pixel.
bool clipBlock(const int32_t pos[2], int32_t w, int32_t h, int32_t width, int32_t height, int64_t box[4], int64_t& sx,
               int64_t& sy) {
  // For pos[0] = -3, w = 10 and width = 5 the box runs from 0 to 5 and sx is 3, so the first three
  // source columns are skipped. The sums are 64-bit because pos + w may exceed INT32_MAX.
  box[0] = pos[0] > 0 ? pos[0] : 0;
  box[1] = pos[1] > 0 ? pos[1] : 0;
  box[2] = static_cast<int64_t>(pos[0]) + w < width ? static_cast<int64_t>(pos[0]) + w : width;
  box[3] = static_cast<int64_t>(pos[1]) + h < height ? static_cast<int64_t>(pos[1]) + h : height;
  if (box[0] >= box[2] || box[1] >= box[3]) return false;
  sx = pos[0] < 0 ? -static_cast<int64_t>(pos[0]) : 0;
  sy = pos[1] < 0 ? -static_cast<int64_t>(pos[1]) : 0;
  return true;
}

}  // namespace

// Returns null wherever the knockout base has no pixel, including outside its bounds; writeDirect
// then stores the source unblended.
const uint8_t* BitmapDeviceBase::basePixel(int64_t x, int64_t y) const {
  const Raster32* b = knockoutBase;
  if (b == nullptr || b->pixels == nullptr || x < 0 || y < 0 || x >= b->width || y >= b->height) return nullptr;
  return b->rowAt(static_cast<int32_t>(y)) + 4 * x;
}

// Blends the source with the knockout base instead of with what px holds, so a later object
// replaces earlier ones rather than mixing with them. A source of alpha 0 is copied as well, which
// makes px transparent; blendRaster therefore skips such pixels before calling.
void BitmapDeviceBase::writeDirect(uint8_t* px, const uint8_t src[4], int64_t x, int64_t y) const {
  const uint8_t* base = basePixel(x, y);
  if (base == nullptr || base[3] == 0 || src[3] == 0)
    std::memcpy(px, src, 4);
  else
    blend.pixel(px, src, base);
}

// ---- slots 0 to 6 ----

void BitmapDeviceBase::fillMask(const int32_t pos[2], const Raster8* mask, const uint32_t* colour) {
  if (!usable() || mask == nullptr || mask->pixels == nullptr || colour == nullptr || pos == nullptr) return;
  const uint32_t ca = *colour >> 24;
  if (ca < 2) return;
  int64_t box[4], sx, sy;
  if (!clipBlock(pos, mask->width, mask->height, width, height, box, sx, sy)) return;
  DarkenOverride darken(blend, flags);
  for (int64_t y = box[1]; y < box[3]; ++y) {
    const uint8_t* m = mask->rowAt(static_cast<int32_t>(sy + y - box[1])) + sx;
    uint8_t* px = work.rowAt(static_cast<int32_t>(y)) + 4 * box[0];
    for (int64_t x = box[0]; x < box[2]; ++x, ++m, px += 4) {
      const uint32_t mv = *m;
      if (flags & kDirectWrite) {
        if (mv < 2) continue;
        uint8_t src[4];
        std::memcpy(src, colour, 4);
        src[3] = static_cast<uint8_t>((ca * (mv + 1)) >> 8);
        writeDirect(px, src, x, y);
        continue;
      }
      // Adding 1 to the mask value lets a full mask keep the colour's alpha exactly: 256 * 255 >>
      // 8 = 255. A mask of 127 gives 128 * 255 >> 8 = 127, and a mask of 0 gives 0 because ca is
      // below 256.
      const uint32_t a = ((mv + 1) * ca) >> 8;
      if (a == 0) continue;
      uint8_t src[4];
      std::memcpy(src, colour, 4);
      src[3] = static_cast<uint8_t>(a);
      // An empty work pixel has no colour to blend with, so the source is stored as it is, alpha
      // included.
      if (px[3] == 0)
        std::memcpy(px, src, 4);
      else
        blend.pixel(px, src, px);
    }
  }
  grow(box[0], box[1], box[2], box[3]);
  progressiveFlush();
}

void BitmapDeviceBase::blendRaster(const int32_t pos[2], const Raster32* source) {
  if (!usable() || pos == nullptr || source == nullptr || source->pixels == nullptr || source->width <= 0 ||
      source->height <= 0)
    return;
  int64_t box[4], sx, sy;
  if (!clipBlock(pos, source->width, source->height, width, height, box, sx, sy)) return;
  DarkenOverride darken(blend, flags);
  const int32_t n = static_cast<int32_t>(box[2] - box[0]);
  for (int64_t y = box[1]; y < box[3]; ++y) {
    const uint8_t* s = source->rowAt(static_cast<int32_t>(sy + y - box[1])) + 4 * sx;
    uint8_t* d = work.rowAt(static_cast<int32_t>(y)) + 4 * box[0];
    if (flags & kDirectWrite) {
      for (int32_t x = 0; x < n; ++x)
        if (s[4 * x + 3] != 0) writeDirect(d + 4 * x, s + 4 * x, box[0] + x, y);
    } else {
      // The work row is both output and backdrop, so the blend happens in place.
      blend.row(d, s, d, n);
    }
  }
  grow(box[0], box[1], box[2], box[3]);
  progressiveFlush();
}

void BitmapDeviceBase::fillRect(const FixedRect* rect, const uint32_t* colour) {
  if (rect == nullptr || colour == nullptr) return;
  const int64_t ix0 = floorPixel(rect->x0), iy0 = floorPixel(rect->y0);
  const int64_t ix1 = ceilPixel(rect->x1), iy1 = ceilPixel(rect->y1);
  // Tested before clamping, on whole pixels. A rectangle with x0 = x1 = 1.5 still covers column 1,
  // since floor gives 1 and ceil gives 2; with x0 = x1 = 2 it covers nothing.
  if (!(ix1 > ix0 && iy1 > iy0)) return;
  const int64_t l = clamp64(ix0, 0, width), r = clamp64(ix1, 0, width);
  const int64_t t = clamp64(iy0, 0, height), b = clamp64(iy1, 0, height);
  // A device without a work bitmap has nothing to fill.
  if (usable() && l < r && t < b) {
    for (int64_t y = t; y < b; ++y) {
      uint8_t* row = work.rowAt(static_cast<int32_t>(y)) + 4 * l;
      if (flags & kDirectWrite) {
        uint8_t c[4];
        std::memcpy(c, colour, 4);
        for (int64_t x = l; x < r; ++x, row += 4) writeDirect(row, c, x, y);
      } else if ((*colour >> 24) >= 3) {
        uint8_t c[4];
        std::memcpy(c, colour, 4);
        blend.rowColor(row, c, row, static_cast<int32_t>(r - l));
      }
    }
  }
  grow(l, t, r, b);
  progressiveFlush();
}

int32_t BitmapDeviceBase::fillPath(const PathData* path, const FixedRect* bounds, ScanConverter* converter,
                                   const uint32_t* colour, bool evenOdd) {
  if (!usable() || path == nullptr || bounds == nullptr || converter == nullptr || colour == nullptr) return 1;
  const Fixed26 w26 = static_cast<Fixed26>(width) << 26, h26 = static_cast<Fixed26>(height) << 26;
  // Rejecting boxes wholly outside the device first also guarantees that fx0 is below width, so
  // the later cast to a 32-bit column is exact.
  if (bounds->y1 <= 0 || bounds->y0 >= h26 || bounds->x1 <= 0 || bounds->x0 >= w26) return 1;
  const int64_t fx0 = floorPixel(bounds->x0);
  const int64_t l = bounds->x0 <= 0 ? 0 : fx0;
  const int64_t t = bounds->y0 <= 0 ? 0 : floorPixel(bounds->y0);
  const int64_t r = ceilPixel(bounds->x1) < width ? ceilPixel(bounds->x1) : width;
  const int64_t b = ceilPixel(bounds->y1) < height ? ceilPixel(bounds->y1) : height;
  if (b <= t || r <= l) return 1;
  // The converter's origin column: the box's left edge, or column 0 when the
  // box starts left of the target (the same pixels, without coordinates
  // beyond 32 bits for far-away boxes).
  const int32_t ox = static_cast<int32_t>(fx0 < 0 ? 0 : fx0);
  SpanFillTarget st{&work, &blend, ox, static_cast<int32_t>(t), *colour, knockoutBase};
  // The converter belongs to the caller and may hold an earlier path, so it is cleared first.
  // Origin, row count and column limit are set before the path is added. The limit counts from ox,
  // hence width - ox.
  converter->clear();
  converter->reset(ox * 128, static_cast<int32_t>(t) * 128, static_cast<int32_t>(b - t));
  converter->setColumnLimit(width - ox);
  converter->addPath(*path, 0);
  if (flags & kDirectWrite) {
    if (evenOdd)
      converter->fillColorEvenOddDirect(st);
    else
      converter->fillColorNonZeroDirect(st);
  } else {
    if (evenOdd)
      converter->fillColorEvenOdd(st);
    else
      converter->fillColorNonZero(st);
  }
  grow(l, t, r, b);
  progressiveFlush();
  return 1;
}

int32_t BitmapDeviceBase::fillPathNonZero(const PathData* path, const FixedRect* bounds, ScanConverter* converter,
                                          const uint32_t* colour) {
  return fillPath(path, bounds, converter, colour, false);
}

int32_t BitmapDeviceBase::fillPathEvenOdd(const PathData* path, const FixedRect* bounds, ScanConverter* converter,
                                          const uint32_t* colour) {
  return fillPath(path, bounds, converter, colour, true);
}

namespace {

// Pixel box of a rectangle given in either corner order.
void pixelBox(const FixedRect& r, int64_t lo[2], int64_t hi[2]) {
  // Corners at 5.5 and 2.25 give lo = 2 and hi = 6, the same as in the other order, so a mirrored
  // image marks the same pixels.
  lo[0] = floorPixel(r.x0 < r.x1 ? r.x0 : r.x1);
  hi[0] = ceilPixel(r.x0 < r.x1 ? r.x1 : r.x0);
  lo[1] = floorPixel(r.y0 < r.y1 ? r.y0 : r.y1);
  hi[1] = ceilPixel(r.y0 < r.y1 ? r.y1 : r.y0);
}

// ORs eight bytes at a time and finishes the tail singly. The memcpy into v makes the read valid
// at any alignment.
bool allZero(const uint8_t* p, size_t n) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    any |= v;
  }
  for (; i < n; ++i) any |= p[i];
  return any == 0;
}

}  // namespace

// Shared by drawRaster and drawFedRaster once the scaling is done. The emptiness test uses the
// unclamped box, and clamping then keeps the dirty rectangle within the device.
void BitmapDeviceBase::markScaledDraw(const FixedRect& rect) {
  int64_t lo[2], hi[2];
  pixelBox(rect, lo, hi);
  if (!(hi[0] > lo[0] && hi[1] > lo[1])) return;
  grow(clamp64(lo[0], 0, width), clamp64(lo[1], 0, height), clamp64(hi[0], 0, width), clamp64(hi[1], 0, height));
  progressiveFlush();
}

int32_t BitmapDeviceBase::drawRaster(const FixedRect* rect, int32_t smooth, Raster* source) {
  if (!usable() || rect == nullptr || source == nullptr) return 1;
  if (smooth)
    source->drawScaledSmooth(*rect, &work);
  else
    source->drawScaled(*rect, &work);
  markScaledDraw(*rect);
  return 1;
}

int32_t BitmapDeviceBase::drawFedRaster(const FixedRect* rect, int32_t smooth, int32_t imageWidth,
                                        int32_t imageHeight, RowFeed& feed) {
  if (!usable() || rect == nullptr) return 0;
  // A 0 from drawScaledFed is passed on to the caller, and the dirty rectangle stays as it was.
  if (drawScaledFed(imageWidth, imageHeight, feed, *rect, smooth != 0, &work) == 0) return 0;
  markScaledDraw(*rect);
  return 1;
}

int32_t BitmapDeviceBase::drawIndexedRaster(const FixedRect* rect, int32_t smooth, const uint32_t table[256],
                                            const Raster8* indices) {
  if (!usable() || rect == nullptr || table == nullptr || indices == nullptr) return 1;
  if (smooth)
    indices->drawScaledIndexedSmooth(*rect, table, &work);
  else
    indices->drawScaledIndexed(*rect, table, &work);
  int64_t lo[2], hi[2];
  pixelBox(*rect, lo, hi);
  // This intersects rather than clamps: columns 900 to 950 on a device 800 wide become lo = 900
  // and hi = 800, so the test below fails and nothing is marked.
  for (int i = 0; i < 2; ++i) {
    lo[i] = lo[i] > 0 ? lo[i] : 0;
    const int64_t limit = i == 0 ? width : height;
    hi[i] = hi[i] < limit ? hi[i] : limit;
  }
  if (hi[0] > lo[0] && hi[1] > lo[1]) {
    grow(lo[0], lo[1], hi[0], hi[1]);
    progressiveFlush();
  }
  return 1;
}

// ---- flush ----

void BitmapDeviceBase::flushRect(bool swapRB) {
  if (left >= right || top >= bottom) return;
  Raster32* t = target;
  if (t == nullptr || t->pixels == nullptr || t->width <= 0 || t->height <= 0 || !usable()) return;
  // Never write outside the target, whatever its size now.
  const int32_t r = right < t->width ? right : t->width;
  const int32_t b = bottom < t->height ? bottom : t->height;
  const int32_t rowLimit = t->stride / 4;
  uint8_t bg[4];
  std::memcpy(bg, &background, 4);
  for (int32_t y = top; y < b; ++y) {
    const uint8_t* w = work.rowAt(y);
    const uint8_t* bd = backdrop != nullptr ? backdrop->rowAt(y) : nullptr;
    uint8_t* out = t->rowAt(y);
    for (int32_t x = left; x < r && x < rowLimit; ++x) {
      const uint8_t* W = w + 4 * x;
      const uint32_t a = W[3];
      // Pixels nothing was drawn on keep what the target already holds, even when compositing over
      // a background colour. finish differs here and writes the background.
      if (a == 0) continue;
      const uint8_t* B = bd != nullptr ? bd + 4 * x : bg;
      uint8_t* T = out + 4 * x;
      for (int k = 0; k < 3; ++k) {
        const int s = swapRB ? 2 - k : k;
        // The weights a and 256 - a add up to 256, so the shift cannot exceed a byte. W = 200 over
        // B = 100 with a = 128 gives (25600 + 12800) >> 8 = 150. Both inputs are in work order, so
        // both are read through s.
        T[k] = static_cast<uint8_t>((W[s] * a + B[s] * (256 - a)) >> 8);
      }
      // The union of two coverages: their sum less their product. With B[3] = 128 and a = 128 this
      // is 256 - (128 * 129 >> 8) = 192; over an opaque backdrop it stays 255.
      T[3] = static_cast<uint8_t>(B[3] + a - ((B[3] * (a + 1)) >> 8));
    }
  }
  // Only the dirty box is reset. The work bitmap keeps its pixels, because later drawing blends
  // with them and later flushes composite them again.
  left = top = INT32_MAX;
  right = bottom = INT32_MIN;
  lastFlush = clock();
}

void BitmapDeviceBase::flush() { flushRect(false); }

void BitmapDevice::flush() { flushRect(true); }

// Converts the work bitmap in place and gives its buffer to out, which ends the device's use:
// width becomes 0, so a second call returns false. A false return changes neither side.
bool InPlaceBitmapDevice::finish(Raster32* out) {
  if (out == nullptr || work.pixels == nullptr || width <= 0 || dynamic_cast<Raster32View*>(out) != nullptr)
    return false;
  // The same composite as flushRect's over the background colour, with red
  // and blue exchanged, pixel by pixel where it stands.
  uint8_t bg[4];
  std::memcpy(bg, &background, 4);
  // The background with red and blue exchanged, packed so that an empty row can be filled one
  // whole pixel at a time. It matches what the a == 0 branch writes.
  uint32_t paper;
  {
    const uint8_t px[4] = {bg[2], bg[1], bg[0], bg[3]};
    std::memcpy(&paper, px, 4);
  }
  const size_t rowBytes = static_cast<size_t>(work.width) * 4;
  for (int32_t y = 0; y < work.height; ++y) {
    uint8_t* p = work.rowAt(y);
    // Rows nothing was drawn on (most of a page's paper) are the background
    // throughout, found by one pass over their words.
    if (allZero(p, rowBytes)) {
      for (int32_t x = 0; x < work.width; ++x) std::memcpy(p + 4 * static_cast<size_t>(x), &paper, 4);
      continue;
    }
    for (int32_t x = 0; x < work.width; ++x, p += 4) {
      const uint32_t a = p[3];
      if (a == 0) {
        p[0] = bg[2], p[1] = bg[1], p[2] = bg[0], p[3] = bg[3];
        continue;
      }
      // Read before any write, because the exchange stores into p[0] the value derived from w2 and
      // into p[2] the one derived from w0.
      const uint8_t w0 = p[0], w1 = p[1], w2 = p[2];
      p[0] = static_cast<uint8_t>((w2 * a + bg[2] * (256 - a)) >> 8);
      p[1] = static_cast<uint8_t>((w1 * a + bg[1] * (256 - a)) >> 8);
      p[2] = static_cast<uint8_t>((w0 * a + bg[0] * (256 - a)) >> 8);
      p[3] = static_cast<uint8_t>(bg[3] + a - ((bg[3] * (a + 1)) >> 8));
    }
  }
  // The raster classes free what they own; the buffers change hands.
  Raster32 old;
  // old takes out's previous buffer and releases it at the end of the function.
  std::swap(old.pixels, out->pixels);
  out->pixels = work.pixels;
  out->width = work.width;
  out->height = work.height;
  out->stride = work.stride;
  // out now owns the buffer, so work must forget it or its destructor would free the same memory a
  // second time.
  work.pixels = nullptr;
  work.width = work.height = work.stride = 0;
  width = height = 0;
  return true;
}

}  // namespace vex
