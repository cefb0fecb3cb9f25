// Annotations that carry embedded files. A FileAttachment shows an icon and
// holds one file; a RichMedia plays an embedded media file, optionally
// through an embedded player, and shows a poster image (an image already in
// the document) until it is activated, with its RichMediaContent and
// RichMediaSettings trees written out. Rectangles are given in page
// coordinates. Unlike the other creators these store the annotation on a
// page whose content is not loaded too (listed in Annots only).
//
// Everything that can refuse is checked before a file is embedded, and a
// creation refused after that stores null over every object it made, so a
// refused creation never leaves file bytes for the next save to write. The
// caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfPage;

// The icon names: 1 Graph, 2 Paperclip, 3 Tag, anything else PushPin.
const char* attachmentIconName(int32_t icon);

// The instance and configuration subtype of a media type: 1 Sound, 2 Flash,
// 3 3D, anything else Video.
const char* richMediaSubtype(int32_t type);

// Embeds the file at path (FS, a filespec with the file) and puts the
// annotation on the page: F 20 and the upright rectangle on a rotated page,
// else F 4 and the rectangle mapped; Name from the icon; C [1 1 0.50196].
// Refused for a null path or a file that cannot be read.
bool addAnnotAttachment(PdfPage* page, const char* path, const FixedRect& rect, int32_t icon);

// Embeds the media file and, when playerPath is neither null nor empty, the
// player; the poster image draws over the rectangle. Refused for a null
// media path, a poster that is not a stream object of the document, a media
// or given player file that cannot be read, or when the poster's form
// cannot be made.
bool addAnnotRichMedia(PdfPage* page, const char* playerPath, const char* mediaPath, const FixedRect& rect,
                       int32_t type, ObjectRef poster);

}  // namespace vex
