// Reflow layout: the collected items grouped into paragraphs by typographic
// rules and broken into lines no wider than a width; the run of a page into
// the reflower as the page handle does it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/fixed26.h"

namespace vex {

class PageReflower;
class PdfPage;
struct ReflowParagraph;

// Groups every item into paragraphs and lays each out for width; total gets
// the sum of the paragraph heights (0 without paragraphs).
void reflowStart(PageReflower* device, Fixed26 width, Fixed26* total);
// Sets x and y of every character of the paragraph and its height.
void layoutParagraph(PageReflower* device, ReflowParagraph* paragraph, Fixed26 width);

// Runs the page (annotations included) into the reflower under the scale
// and lays it out for width (device units); the total height, or -1 when
// the run failed or was cancelled. The page's content must be loaded.
Fixed26 reflowPage(PdfPage* page, PageReflower* device, Fixed26 width, Fixed26 scale, bool collectPictures,
                   std::atomic<int32_t>* status);

}  // namespace vex
