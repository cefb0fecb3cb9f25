// Text helpers of the form writers: a growing UTF-8 text, a field's partial
// name decoded whole, its lookup key and its XML element name, and PDF text
// and names turned into escaped UTF-8 without length cuts.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/grow_array.h"

namespace vex {

class FormField;

// UTF-8 text built piece by piece; release hands it on as a memAlloc block
// ending with a NUL. A failed allocation marks it failed (release gives null).
class TextOut {
 public:
  void add(const char* bytes, int32_t n);
  void add(const char* text);
  void addChar(char c) { add(&c, 1); }
  void addInt(int64_t v);
  void add(const TextOut& other) { add(other.data(), other.size()); }
  int32_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  const char* data() const { return bytes_.data(); }
  // Compares with a NUL-terminated text.
  bool equals(const char* text) const;
  void clear() { bytes_.truncate(0); }
  void truncate(int32_t n) { bytes_.truncate(n); }
  // The text as a new block (length in *outLength when given), or null when
  // building failed; the builder is left empty.
  char* release(int32_t* outLength);

 private:
  GrowArray<char> bytes_;
  bool failed_ = false;
};

// The PDF text string decoded whole into units (a terminating 0 follows).
void decodePdfText(const ByteString* text, GrowArray<uint16_t>* out);
// UTF-8 bytes (a PDF name's text) decoded into units (a terminating 0 follows).
void decodeUtf8(const char* text, int32_t n, GrowArray<uint16_t>* out);

// Escaped UTF-8 of units, whole: XML character escapes, or the form
// submission URL escapes.
void addXmlEscaped(TextOut* out, const uint16_t* text);
void addUrlEscaped(TextOut* out, const uint16_t* text);
// The same for a PDF text string and for a name's bytes.
void addXmlEscapedPdfText(TextOut* out, const ByteString* text);
void addUrlEscapedPdfText(TextOut* out, const ByteString* text);
void addXmlEscapedName(TextOut* out, const char* name);
void addUrlEscapedName(TextOut* out, const char* name);

// The field's lookup key: its T as UTF-8, spaces removed, and a trailing
// "[n]" cut at the last '[' after the first byte (to nothing without one).
void fieldNameKey(const FormField* field, TextOut* out);
// The field's XML element name: the key made a valid XML name (characters
// an XML name cannot hold become '_', and a name that cannot start as it
// does gets a '_' in front). Empty when the key is empty or begins with '#'
// (the field has no element of its own).
void fieldElementName(const FormField* field, TextOut* out);
// The field's name in submit text: T URL-escaped, spaces removed, [n] cut.
void fieldSubmitName(const FormField* field, TextOut* out);

}  // namespace vex
