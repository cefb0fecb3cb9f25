// The forward scanner behind the CMap and ToUnicode text parsers: finds
// fixed keywords byte by byte (also inside comments or strings) a set number
// of bytes ahead of the scan position, so that a name written before a
// keyword can still be read, and reads the hex values, decimal values, names
// and block entries around them. It streams through a ParseBuffer and never
// holds the whole text.
#pragma once

#include <cstdint>

#include "base/parse_buffer.h"

namespace vex {

class CMapScanner {
 public:
  explicit CMapScanner(ParseBuffer* in) : in_(in) {}

  // Scans for the first place where one of the keywords begins `window`
  // bytes after the scan position, testing them in the order given at each
  // place. Returns its index, the scan position left `window` bytes before
  // it; -1 when the text ends.
  int find(const char* const* keywords, int count, int window);
  // True when the keyword begins `offset` bytes after the position.
  bool startsWith(const char* keyword, int offset);
  // Moves n bytes on; false when the text ended.
  bool skip(int n);

  // Between the entries of a mapping block: skips white space, zero bytes,
  // comments and the '>' or ']' that closed the last entry, then true when
  // an entry ('<') comes next. The block's end keyword is stepped over and
  // ends it; so does anything else (the next block's count or keyword, stray
  // text, the end of the text), which is left where it stands. The count
  // written before a block is not trusted: producers write 1 before a
  // hundred entries, or 100 before one.
  bool nextEntry(const char* endKeyword);
  // Copies the name that starts after the last '/' among the `window` bytes
  // from the position (or at the position when there is none) up to white
  // space into out (size bytes, cut to fit, NUL-terminated).
  void nameInWindow(int window, char* out, int size);
  // Moves to the next byte equal to c (staying on it); false at the end.
  bool seek(uint8_t c);
  // At a '/': copies the name after it up to white space.
  void copyName(char* out, int size);
  // The value of the characters after the current '<': digits and letters
  // accumulated four bits each (letters past F continue the count), up to
  // the first other character; *digits gets their number. The position is
  // left on that character.
  uint32_t hexValue(int* digits = nullptr);
  // At a '<': the value of the leading hexadecimal digits (stopping at any
  // other character) and, in *bytes, half the number of characters up to
  // the next '>', rounded up; the position is left after the '>'.
  uint32_t codeSpaceBound(int32_t* bytes);
  // An optional sign and decimal digits (0 when none); wrapping arithmetic.
  int32_t decimalValue();
  // Skips white space (and zero bytes when zeros is set).
  void skipWhite(bool zeros = false);
  // The current byte, or -1 at the end.
  int current();
  // Moves to the first digit at or after the position and reads the run.
  uint32_t nextNumber();

  ParseBuffer* input() { return in_; }

 private:
  // Bytes available from the position, after topping up the window.
  int32_t ahead(int32_t need);

  ParseBuffer* in_;
};

bool isCMapWhite(int c);

}  // namespace vex
