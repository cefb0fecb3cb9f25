// The built-in note and attachment icons: their content streams and their
// drawing into a bitmap for icon pickers.
#include "annots/annot_icons.h"

#include <cstring>

#include "raster/bitmap_device.h"
#include "render/content/compiled_content.h"
#include "render/content/content_parser.h"
#include "render/device/color_access.h"
#include "render/draw/rgba_device.h"
#include "render/replay/content_run.h"

namespace vex {

// Every icon opens with black outlines of width 0.59, miter limit 4, a join
// and a cap, and leaves the fill colour alone: its shapes take the colour of
// the annotation (or the picker's yellow). Sharp shapes join round so that
// their corners stay inside the box. "Insert" and "RightPointer" are kept
// byte for byte as generated appearances have always written them.
const char* const textIconNames[TEXT_ICON_COUNT] = {
    "Note",  "Comment", "Key",       "Help",       "NewParagraph", "Paragraph",    "Insert", "Check",
    "Circle", "Cross",  "CrossHairs", "RightArrow", "RightPointer", "Star",         "UpArrow", "UpLeftArrow",
};

const char* const textIconStreams[TEXT_ICON_COUNT] = {
    // Note
    "0 G 0.59 w 4 M 0 j 0 J 3 0.8 m 17 0.8 l 17 14.5 l 12.5 19.2 l 3 19.2 l h b 12.5 19.2 m 12.5 14.5 "
    "l 17 14.5 l h b 5.5 4 m 14.5 4 l 5.5 7 m 14.5 7 l 5.5 10 m 14.5 10 l 5.5 13 m 10.5 13 l S",
    // Comment
    "0 G 0.59 w 4 M 0 j 0 J 3 19 m 17 19 l 18.105 19 19 18.105 19 17 c 19 8 l 19 6.895 18.105 6 17 6 "
    "c 10 6 l 4.5 1 l 6 6 l 3 6 l 1.895 6 1 6.895 1 8 c 1 17 l 1 18.105 1.895 19 3 19 c h b 4.5 15.5 "
    "m 15.5 15.5 l 4.5 12.5 m 15.5 12.5 l 4.5 9.5 m 11.5 9.5 l S",
    // Key
    "0 G 0.59 w 4 M 1 j 0 J 9.177 12.237 m 17.167 4.247 l 14.197 1.277 l 12.995 2.479 l 14.551 4.035 "
    "l 13.844 4.742 l 12.712 3.611 l 11.51 4.813 l 12.642 5.944 l 7.763 10.823 l h b 10.1 14.5 m 10.1 "
    "17.041 8.041 19.1 5.5 19.1 c 2.959 19.1 0.9 17.041 0.9 14.5 c 0.9 11.959 2.959 9.9 5.5 9.9 c "
    "8.041 9.9 10.1 11.959 10.1 14.5 c h 5.2 16.1 m 5.2 15.382 4.618 14.8 3.9 14.8 c 3.182 14.8 2.6 "
    "15.382 2.6 16.1 c 2.6 16.818 3.182 17.4 3.9 17.4 c 4.618 17.4 5.2 16.818 5.2 16.1 c h b",
    // Help
    "0 G 0.59 w 4 M 0 j 0 J 19.3 10 m 19.3 15.136 15.136 19.3 10 19.3 c 4.864 19.3 0.7 15.136 0.7 10 "
    "c 0.7 4.864 4.864 0.7 10 0.7 c 15.136 0.7 19.3 4.864 19.3 10 c h b q 0 g 6.2 12.4 m 6.2 15.0 7.9 "
    "16.3 10 16.3 c 12.1 16.3 13.8 15.1 13.8 13.0 c 13.8 10.4 10.9 10.3 10.9 7.4 c 10.9 6.8 l 9.1 6.8 "
    "l 9.1 7.5 l 9.1 11.3 12 11.3 12 13.0 c 12 14.1 11.2 14.7 10 14.7 c 8.8 14.7 8 14 8 12.4 c h f "
    "11.15 4.6 m 11.15 5.235 10.635 5.75 10 5.75 c 9.365 5.75 8.85 5.235 8.85 4.6 c 8.85 3.965 9.365 "
    "3.45 10 3.45 c 10.635 3.45 11.15 3.965 11.15 4.6 c h f Q",
    // NewParagraph
    "0 G 0.59 w 4 M 0 j 0 J 10 19.2 m 4.2 11.5 l 15.8 11.5 l h b q 1.3 w 1 j 3.5 1.2 m 3.5 9 l 8 1.2 "
    "l 8 9 l S 11.5 1.2 m 11.5 9 l 14.3 9 l 15.7 9 16.6 8.1 16.6 6.8 c 16.6 5.5 15.7 4.6 14.3 4.6 c "
    "11.5 4.6 l S Q",
    // Paragraph
    "0 G 0.59 w 4 M 0 j 0 J 18 19 m 8 19 l 4.686 19 2 16.314 2 13 c 2 9.686 4.686 7 8 7 c 9.5 7 l 9.5 "
    "1 l 12 1 l 12 16.8 l 13.5 16.8 l 13.5 1 l 16 1 l 16 16.8 l 18 16.8 l h b",
    // Insert
    "0 G 0 i 0.59 w 4 M 0 j 0 J  1 0 0 1 8.5386 19.8545 cm 0 0 m -8.39 -19.719 l 8.388 -19.719 l h B",
    // Check
    "0 G 0.59 w 4 M 1 j 0 J 0.9 9.6 m 3.6 12.3 l 7.6 7.3 l 16.6 18.9 l 19.1 16.6 l 7.7 1.2 l h b",
    // Circle
    "0 G 0.59 w 4 M 0 j 0 J 19.3 10 m 19.3 15.136 15.136 19.3 10 19.3 c 4.864 19.3 0.7 15.136 0.7 10 "
    "c 0.7 4.864 4.864 0.7 10 0.7 c 15.136 0.7 19.3 4.864 19.3 10 c h b",
    // Cross
    "0 G 0.59 w 4 M 1 j 0 J 1 3.5 m 3.5 1 l 10 7.5 l 16.5 1 l 19 3.5 l 12.5 10 l 19 16.5 l 16.5 19 l "
    "10 12.5 l 3.5 19 l 1 16.5 l 7.5 10 l h b",
    // CrossHairs
    "0 G 0.59 w 4 M 0 j 0 J 17 10 m 17 13.866 13.866 17 10 17 c 6.134 17 3 13.866 3 10 c 3 6.134 "
    "6.134 3 10 3 c 13.866 3 17 6.134 17 10 c h 13.2 10 m 13.2 8.233 11.767 6.8 10 6.8 c 8.233 6.8 "
    "6.8 8.233 6.8 10 c 6.8 11.767 8.233 13.2 10 13.2 c 11.767 13.2 13.2 11.767 13.2 10 c h b 10 0.8 "
    "m 10 7.2 l 10 12.8 m 10 19.2 l 0.8 10 m 7.2 10 l 12.8 10 m 19.2 10 l S",
    // RightArrow
    "0 G 0.59 w 4 M 1 j 0 J 1 7 m 10.5 7 l 10.5 2.2 l 19 10 l 10.5 17.8 l 10.5 13 l 1 13 l h b",
    // RightPointer
    "0 G 0.59 w 4 M 0 j 0 J  1 0 0 1 1.1871 17.0000 cm 0 0 m 4.703 -8.703 l 0 -17 l 18.813 -8.703 l b",
    // Star
    "0 G 0.59 w 4 M 1 j 0 J 10 18.628 m 7.708 11.984 l 0.68 11.857 l 6.291 7.623 l 4.24 0.9 l 10 "
    "4.928 l 15.76 0.9 l 13.709 7.623 l 19.32 11.857 l 12.292 11.984 l h b",
    // UpArrow
    "0 G 0.59 w 4 M 1 j 0 J 7 1 m 13 1 l 13 10.5 l 17.8 10.5 l 10 19 l 2.2 10.5 l 7 10.5 l h b",
    // UpLeftArrow
    "0 G 0.59 w 4 M 1 j 0 J 15.091 0.449 m 19.051 4.409 l 11.485 11.975 l 14.667 15.157 l 3.565 "
    "15.935 l 4.343 4.833 l 7.525 8.015 l h b",
};

const char* const attachmentIconNames[ATTACHMENT_ICON_COUNT] = {"PushPin", "Graph", "Paperclip", "Tag"};

// Graph paints its frame white and its bars black on a plate in the current
// colour; Tag punches its hole and writes its lines in black.
const char* const attachmentIconStreams[ATTACHMENT_ICON_COUNT] = {
    // PushPin
    "0 G 0.59 w 4 M 1 j 0 J 2.5 19.2 m 11.5 19.2 l 11.5 17.3 l 2.5 17.3 l h b 4.6 17.3 m 9.4 17.3 l 9 "
    "11.2 l 12.2 8.2 l 1.8 8.2 l 5 11.2 l h b 6.3 8.2 m 7 0.8 l 7.7 8.2 l h b",
    // Graph
    "0 G 0.59 w 4 M 0 j 0 J 0.8 0.8 m 19.2 0.8 l 19.2 19.2 l 0.8 19.2 l h b q 1 1 1 rg 2.8 2.8 m 17.2 "
    "2.8 l 17.2 17.2 l 2.8 17.2 l h b 0 g 4.8 4.3 m 7.2 4.3 l 7.2 10.5 l 4.8 10.5 l h 8.8 4.3 m 11.2 "
    "4.3 l 11.2 15.3 l 8.8 15.3 l h 12.8 4.3 m 15.2 4.3 l 15.2 8.3 l 12.8 8.3 l h f Q",
    // Paperclip
    "0 G 0.59 w 4 M 1 j 0 J 5.25 4.8 m 5.25 13.4 l 5.25 14.366 4.466 15.15 3.5 15.15 c 2.534 15.15 "
    "1.75 14.366 1.75 13.4 c 1.75 3.4 l 1.75 2.82 2.22 2.35 2.8 2.35 c 3.38 2.35 3.85 2.82 3.85 3.4 c "
    "3.85 12.6 l 3.85 12.821 3.671 13 3.45 13 c 3.229 13 3.05 12.821 3.05 12.6 c 3.05 6 l 1.95 12.6 l "
    "1.95 13.428 2.622 14.1 3.45 14.1 c 4.278 14.1 4.95 13.428 4.95 12.6 c 4.95 3.4 l 4.95 2.213 "
    "3.987 1.25 2.8 1.25 c 1.613 1.25 0.65 2.213 0.65 3.4 c 0.65 13.4 l 0.65 14.974 1.926 16.25 3.5 "
    "16.25 c 5.074 16.25 6.35 14.974 6.35 13.4 c 6.35 4.8 l h b",
    // Tag
    "0 G 0.59 w 4 M 1 j 0 J 19.2 16.2 m 7 16.2 l 0.9 8.5 l 7 0.8 l 19.2 0.8 l h b q 0 g 6.9 8.5 m 6.9 "
    "9.218 6.318 9.8 5.6 9.8 c 4.882 9.8 4.3 9.218 4.3 8.5 c 4.3 7.782 4.882 7.2 5.6 7.2 c 6.318 7.2 "
    "6.9 7.782 6.9 8.5 c h f 9.5 11.5 m 17 11.5 l 9.5 8.5 m 17 8.5 l 9.5 5.5 m 15 5.5 l S Q",
};

const int32_t attachmentIconWidth[ATTACHMENT_ICON_COUNT] = {14, 20, 7, 20};
const int32_t attachmentIconHeight[ATTACHMENT_ICON_COUNT] = {20, 20, 17, 17};

namespace {

void drawIconStream(const char* stream, const Matrix& matrix, BitmapDeviceBase* target) {
  CompiledContent content;
  // A stream that does not parse to its end leaves the target untouched.
  if (parseContentText(reinterpret_cast<const uint8_t*>(stream), static_cast<int64_t>(std::strlen(stream)), &content,
                       nullptr) != 0) {
    freeCompiledContent(&content);
    return;
  }
  {
    RgbaDevice device(target, 1);
    concatCtm(&device, &matrix);
    if (device.top != nullptr) {
      device.top->fill.space = deviceRgbSpace();
      const uint32_t yellow[16] = {255, 255, 0};
      device.setFillColor(yellow);
      device.top->clipBox = {0, 0, fixedFromInt(target->width), fixedFromInt(target->height)};
    }
    ContentRun run;
    run.nested = 1;  // keeps the matrix set above
    run.content = &content;
    run.device = &device;
    (void)replayContent(&run);
  }
  freeCompiledContent(&content);
}

}  // namespace

void drawTextIcon(int32_t index, const Matrix& matrix, BitmapDeviceBase* target) {
  if (target == nullptr) return;
  if (index < 0 || index >= TEXT_ICON_COUNT) index = 0;
  drawIconStream(textIconStreams[index], matrix, target);
}

void drawAttachmentIcon(int32_t index, const Matrix& matrix, BitmapDeviceBase* target) {
  if (target == nullptr) return;
  if (index < 0 || index >= ATTACHMENT_ICON_COUNT) index = 0;
  drawIconStream(attachmentIconStreams[index], matrix, target);
}

}  // namespace vex
