/*
 * Steps a cursor through a byte string, asking a decoder function for one code per call until the
 * bytes run out or decoding fails.
 */
#include "render/text/text_codes.h"

#include "render/text/font_access.h"

namespace vex {

// Null bytes or a negative length become length 0, so the first next() returns false without
// calling the decoder.
TextCodeWalk::TextCodeWalk(PdfFont* font, const uint8_t* bytes, int32_t length, CodeDecoder decode)
    : font_(font),
      decode_(decode != nullptr ? decode : decodeNextChar),
      bytes_(bytes),
      length_(bytes != nullptr && length > 0 ? length : 0) {}

bool TextCodeWalk::next(TextCode* out) {
  if (cursor_ >= length_) return false;
  const int32_t remaining = length_ - cursor_;
  int32_t used = 0;
  *out = TextCode();
  if (!decode_(font_, bytes_ + cursor_, remaining, &used, &out->code, &out->unicode, out->units,
                 &out->unitCount))
    return false;
  if (used > remaining) return false;  // a code longer than the string ends the walk
  // Clamped to 0..4 so that a loop over unitCount stays inside units.
  if (out->unitCount < 0) out->unitCount = 0;
  if (out->unitCount > 4) out->unitCount = 4;
  out->used = used;
  out->offset = cursor_;
  out->singleSpace = used == 1 && bytes_[cursor_] == 32;
  // For used 0 the cursor still moves by 1 while out->used stays 0, so offset, not a sum of used,
  // locates a code.
  cursor_ += used > 0 ? used : 1;
  return true;
}

}  // namespace vex
