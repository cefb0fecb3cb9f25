// HWriting.onDraw: the canvas's ink composited over a locked bitmap of any
// of the three formats, clipped to the smaller of the two sizes.
#pragma once

namespace vex {

class HWritingCanvas;
struct BmpLock;

void drawHandwriting(const HWritingCanvas& canvas, const BmpLock& bitmap);

}  // namespace vex
