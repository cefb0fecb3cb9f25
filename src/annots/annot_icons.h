// The built-in icons of note (Text) and file-attachment annotations. Each is a
// content stream drawing its icon in a 20 x 20 box with the origin at the
// lower left: black outlines over shapes filled with the current fill colour.
// They are the content of generated appearances and are drawn into bitmaps
// for an application's icon pickers.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class BitmapDeviceBase;

constexpr int32_t TEXT_ICON_COUNT = 16;
constexpr int32_t ATTACHMENT_ICON_COUNT = 4;

// "Note", "Comment", "Key", "Help", "NewParagraph", "Paragraph", "Insert",
// "Check", "Circle", "Cross", "CrossHairs", "RightArrow", "RightPointer",
// "Star", "UpArrow", "UpLeftArrow", by icon index.
extern const char* const textIconNames[TEXT_ICON_COUNT];
extern const char* const textIconStreams[TEXT_ICON_COUNT];
// "PushPin", "Graph", "Paperclip", "Tag".
extern const char* const attachmentIconNames[ATTACHMENT_ICON_COUNT];
extern const char* const attachmentIconStreams[ATTACHMENT_ICON_COUNT];
// The drawable size of each attachment icon in units (the BBox of its
// appearance): 14 x 20, 20 x 20, 7 x 17, 20 x 17. Text icons use 20 x 20.
extern const int32_t attachmentIconWidth[ATTACHMENT_ICON_COUNT];
extern const int32_t attachmentIconHeight[ATTACHMENT_ICON_COUNT];

// Draw one icon into the target through matrix (the icon box in, device
// pixels out), filled yellow; an index out of range draws icon 0. Nothing
// without a target.
void drawTextIcon(int32_t index, const Matrix& matrix, BitmapDeviceBase* target);
void drawAttachmentIcon(int32_t index, const Matrix& matrix, BitmapDeviceBase* target);

}  // namespace vex
