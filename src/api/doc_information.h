// Document-wide information behind the Document exports: page labels, the
// XMP packet, the trailer ID and the largest page size. Each takes the
// document mutex itself where it loads or changes.
#pragma once

#include <cstdint>

namespace vex {

class DocHandle;
class Utf8Text;
class Utf16Text;

// The label of page index when a label range begins there: {"X":N} for a
// numbering style (X its first letter, N the start number, 1 when missing
// or not positive), else the range's prefix text (which may be empty).
// False (out empty) when no range begins at the page, its entry is no
// dictionary, or it has neither a style nor a prefix.
bool apiGetPageLabel(DocHandle* doc, int32_t index, Utf16Text* out);

// The catalog's Metadata stream, decoded (at most 8 MiB), as stored bytes.
// False when the catalog has no Metadata stream.
bool apiGetXMP(DocHandle* doc, Utf8Text* out);

// A new Metadata stream of the UTF-8 text, referred to by the catalog,
// which is stored as changed. False, and nothing changed, when the catalog
// is no dictionary or an object could not be made.
bool apiSetXMP(DocHandle* doc, const char* text, int32_t length);

// Item index (0 or 1) of the trailer ID when the ID is an array of at least
// two items and that item is a string of exactly 16 bytes.
bool apiGetID(DocHandle* doc, int32_t index, uint8_t out[16]);

// Item index (0 or 1) of the trailer ID, whatever its length: the string's
// length, with its first min(length, capacity) bytes copied to out (which may
// be null for capacity 0); -1 when the ID is no array of at least two items or
// that item is no string.
int32_t apiGetIDBytes(DocHandle* doc, int32_t index, uint8_t* out, int32_t capacity);

// The largest page width and height in hundredths of a point, measuring
// every page once when the cache has not done so.
void apiGetPagesMaxSize(DocHandle* doc, int32_t* width, int32_t* height);

}  // namespace vex
