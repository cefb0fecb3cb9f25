// The drawing surface under the RGBA render device. Everything is composited
// into a transparent 32-bit work bitmap of the target's size with the current
// blend mode; the changed rectangle (the dirty rectangle) is recorded, and
// only flush writes it into the caller's bitmap: the work bitmap composited
// over the target's content at construction (the backdrop) or over a fixed
// background colour. While drawing, the device flushes on its own once a
// tenth of a second has passed since the last flush, so a caller showing the
// target sees progress.
//
// Colour words are 0xAARRGGBB (bytes B, G, R, A in memory). A
// BitmapDeviceBase target has the same byte order; a BitmapDevice target has
// bytes R, G, B, A (DIBs, Android RGBA_8888 bitmaps), converted by flush.
#pragma once

#include <cstdint>
#include <memory>

#include "base/geometry.h"
#include "raster/blend.h"
#include "raster/raster32.h"

namespace vex {

class RowFeed;

struct PathData;
class Raster;
class Raster8;
class ScanConverter;

class BitmapDeviceInterface {
 public:
  virtual ~BitmapDeviceInterface() = default;
  // One colour through an 8-bit coverage mask whose pixel (0, 0) lies at pos.
  virtual void fillMask(const int32_t pos[2], const Raster8* mask, const uint32_t* colour) = 0;
  // Composites a 32-bit raster whose pixel (0, 0) lies at pos.
  virtual void blendRaster(const int32_t pos[2], const Raster32* source) = 0;
  // Fills the whole pixels the rectangle touches (no anti-aliasing).
  virtual void fillRect(const FixedRect* rect, const uint32_t* colour) = 0;
  // Anti-aliased path fills; bounds is the path's box in target pixels and
  // converter a caller-owned ScanConverter reused from fill to fill.
  virtual int32_t fillPathNonZero(const PathData* path, const FixedRect* bounds, ScanConverter* converter,
                                  const uint32_t* colour) = 0;
  virtual int32_t fillPathEvenOdd(const PathData* path, const FixedRect* bounds, ScanConverter* converter,
                                  const uint32_t* colour) = 0;
  // A whole raster stretched onto rect.
  virtual int32_t drawRaster(const FixedRect* rect, int32_t smooth, Raster* source);
  // An 8-bit raster of colour-table indices stretched onto rect.
  virtual int32_t drawIndexedRaster(const FixedRect* rect, int32_t smooth, const uint32_t table[256],
                                    const Raster8* indices);
  // Writes the dirty rectangle into the target.
  virtual void flush();
};

// Clock of the progressive flush: ticks of one microsecond.
typedef int64_t (*DeviceClock)();

// A monotonic clock in microseconds (the default of every device).
int64_t deviceMonotonicClock();

class BitmapDeviceBase : public BitmapDeviceInterface {
 public:
  enum : uint32_t {
    kDirectWrite = 1,  // coverage spans replace pixels instead of blending
    kDarken = 2,       // fillMask and blendRaster use Darken (without kDirectWrite)
    kHold = 4,         // no progressive flush
  };
  // Ticks after which a drawing operation flushes by itself.
  static constexpr int64_t kFlushInterval = 100000;

  // Over the target's current content as backdrop (copied at construction).
  explicit BitmapDeviceBase(Raster32* target);
  ~BitmapDeviceBase() override;
  BitmapDeviceBase(const BitmapDeviceBase&) = delete;
  BitmapDeviceBase& operator=(const BitmapDeviceBase&) = delete;

  void fillMask(const int32_t pos[2], const Raster8* mask, const uint32_t* colour) override;
  void blendRaster(const int32_t pos[2], const Raster32* source) override;
  void fillRect(const FixedRect* rect, const uint32_t* colour) override;
  int32_t fillPathNonZero(const PathData* path, const FixedRect* bounds, ScanConverter* converter,
                          const uint32_t* colour) override;
  int32_t fillPathEvenOdd(const PathData* path, const FixedRect* bounds, ScanConverter* converter,
                          const uint32_t* colour) override;
  int32_t drawRaster(const FixedRect* rect, int32_t smooth, Raster* source) override;
  // As drawRaster for a 32-bit image of width x height fed row by row (see
  // fed_draw.h); 0 when nothing could be drawn and no row was fed.
  int32_t drawFedRaster(const FixedRect* rect, int32_t smooth, int32_t width, int32_t height, RowFeed& feed);
  int32_t drawIndexedRaster(const FixedRect* rect, int32_t smooth, const uint32_t table[256],
                            const Raster8* indices) override;
  void flush() override;

  // Sets the blend state to a blend-mode number (0..16).
  void setBlendMode(int32_t mode) { vex::setBlendMode(blend, mode); }
  bool isDirty() const { return left < right && top < bottom; }

  Raster32 work;
  int32_t width, height;
  BlendState blend;
  uint32_t flags;
  int64_t lastFlush;
  int32_t left, top, right, bottom;  // dirty rectangle, right and bottom exclusive
  Raster32* target;
  std::unique_ptr<Raster32> backdrop;  // the target's pixels before drawing, when kept
  uint32_t background;
  DeviceClock clock;
  // With kDirectWrite: the pixels every object is laid over instead of what
  // earlier objects left (a knockout group's initial backdrop), when set.
  const Raster32* knockoutBase = nullptr;

 protected:
  // swapRB: the target holds R, G, B, A. withBackdrop false: no backdrop,
  // flush composites over `backgroundColour`.
  BitmapDeviceBase(Raster32* target, bool swapRB, bool withBackdrop, uint32_t backgroundColour);
  // Writes the dirty rectangle; swapRB exchanges red and blue on the way.
  void flushRect(bool swapRB);
  // Without a target: a cleared work bitmap of the given size, flushes
  // writing nothing.
  BitmapDeviceBase(int32_t width, int32_t height, uint32_t backgroundColour);

 private:
  void setup(Raster32* target, bool swapRB, bool withBackdrop, uint32_t backgroundColour);
  bool usable() const { return work.pixels != nullptr && width > 0 && height > 0; }
  // The knockout base pixel under work pixel (x, y), or null without one.
  const uint8_t* basePixel(int64_t x, int64_t y) const;
  // A direct write of src at work pixel (x, y): src laid over the knockout
  // base where there is one, else src itself.
  void writeDirect(uint8_t* px, const uint8_t src[4], int64_t x, int64_t y) const;
  void grow(int64_t l, int64_t t, int64_t r, int64_t b);
  void progressiveFlush();
  // Marks the pixels a scaled draw onto rect touched for the flush.
  void markScaledDraw(const FixedRect& rect);
  int32_t fillPath(const PathData* path, const FixedRect* bounds, ScanConverter* converter, const uint32_t* colour,
                   bool evenOdd);
};

class BitmapDevice : public BitmapDeviceBase {
 public:
  // Over the target's content (bytes R, G, B, A) as backdrop.
  explicit BitmapDevice(Raster32* target);
  // Without backdrop: flush composites over the background colour (page
  // rendering fills the target with it first).
  BitmapDevice(Raster32* target, uint32_t backgroundColour);
  void flush() override;
};

// Page rendering over a plain background without a second page-size buffer:
// the work bitmap is the only one; finish composites the drawing over the
// background where it stands, bytes R, G, B, A, and hands the buffer to an
// owning raster. The pixels equal those of a BitmapDevice over a target
// filled with the background.
class InPlaceBitmapDevice : public BitmapDeviceBase {
 public:
  InPlaceBitmapDevice(int32_t width, int32_t height, uint32_t backgroundColour);
  // Nothing shows the drawing before finish.
  void flush() override {}
  // False (out untouched) for a raster that does not own its buffer, a
  // device without a work bitmap, or a second call.
  bool finish(Raster32* out);
};

}  // namespace vex
