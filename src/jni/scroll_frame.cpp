/*
 * Draws one frame of a page turn between two pages into a caller's bitmap. The fold is drawn by
 * 32-bit code, so a target it cannot use directly is replaced by a working bitmap, which is packed
 * back afterwards. Inversion comes last and acts on the target itself, whichever way the frame was
 * drawn.
 */
#include "jni/scroll_frame.h"

#include <cstring>

#include "jni/dib_buffer.h"
#include "raster/raster32.h"
#include "viewer/page_turn.h"

namespace vex {

void drawScrollFrame(const PixelSurface& target, DibBuffer* page1, DibBuffer* page2, int32_t x, int32_t y,
                     int32_t style, uint32_t colour) {
  if (target.pixels == nullptr || page1 == nullptr || page2 == nullptr || target.width <= 0 || target.height <= 0)
    return;
  if (target.stride < static_cast<int64_t>(target.width) * target.bytesPerPixel()) return;
  Raster32View p1(page1->pixels(), page1->width, page1->height, page1->width * 4);
  Raster32View p2(page2->pixels(), page2->width, page2->height, page2->width * 4);
  const FixedPoint touch{fixedFromInt(x), fixedFromInt(y)};
  // Only the values 1 and -1 choose the first fold; -2, for example, takes the other one and is
  // still inverted at the end.
  auto draw = [&](Raster32& frame) {
    if (style == 1 || style == -1)
      drawPageTurn(frame, p1, p2, touch, colour);
    else
      drawPageTurnAlt(frame, p1, p2, touch, colour);
  };
  const int64_t rowBytes = static_cast<int64_t>(target.width) * 4;
  // Example: at width 10 a stride of 40 is drawn in place, while a stride of 48 goes through the
  // working bitmap.
  if (target.format == PIXEL_RGBA_8888 && target.stride == rowBytes) {
    Raster32View frame(target.pixels, target.width, target.height, static_cast<int32_t>(rowBytes));
    draw(frame);
  } else {
    // The 16-bit formats start from zero pixels; a padded RGBA_8888 bitmap
    // keeps its previous pixels under whatever the frame does not cover.
    Raster32 work;
    // If the working bitmap cannot be set up, the target is left untouched and is not inverted
    // either.
    if (!work.initZeroed(target.width, target.height, target.width * 4)) return;
    if (target.format == PIXEL_RGBA_8888) {
      for (int32_t row = 0; row < target.height; ++row)
        std::memcpy(work.rowAt(row), target.row(row), static_cast<size_t>(rowBytes));
    }
    draw(work);
    packSurface(target, work.pixels, work.stride, work.width, work.height);
  }
  if (style < 0) invertSurface(target);
}

}  // namespace vex
