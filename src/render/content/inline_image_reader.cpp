// The inline-image reader. The dictionary is bounded (32 values; a token
// that is no value spoils it) and the data buffer grows as bytes actually
// arrive, so neither a hostile count nor a missing ID can make it run away.
#include "render/content/inline_image_reader.h"

#include <cstring>

#include "base/mem.h"
#include "base/object_parser.h"

namespace vex {

namespace {

constexpr int32_t kMaxDictValues = 32;

inline bool isWhiteByte(uint8_t c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32; }
inline bool isSkippable(uint8_t c) { return c == 0 || isWhiteByte(c); }
inline bool isAlnumByte(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Text that may follow a closing EI. NUL counts: the tokenizer takes it as
// white space, and writers pad operators with it ("EI \0Q \0q").
inline bool isPlainText(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 13 || (c >= 0x20 && c <= 0x7E); }

// Data bytes gathered so far; grows by at least 1024 bytes, geometrically
// beyond, so large images are not copied over and over.
class DataBuffer {
 public:
  ~DataBuffer() { memFree(bytes_); }
  bool reserve(int64_t n) {
    if (n <= capacity_) return true;
    if (n > kMaxInlineCounted + 4096) return false;
    int64_t want = capacity_ + (capacity_ / 2 > 1024 ? capacity_ / 2 : 1024);
    if (want < n) want = n;
    if (want > kMaxInlineCounted + 4096) want = kMaxInlineCounted + 4096;
    uint8_t* grown = static_cast<uint8_t*>(memRealloc(bytes_, static_cast<size_t>(want)));
    if (grown == nullptr) return false;
    bytes_ = grown;
    capacity_ = want;
    return true;
  }
  bool append(const uint8_t* p, int64_t n) {
    if (!reserve(size_ + n)) return false;
    memcpy(bytes_ + size_, p, static_cast<size_t>(n));
    size_ += n;
    return true;
  }
  int64_t size() const { return size_; }
  int last() const { return size_ > 0 ? bytes_[size_ - 1] : -1; }
  const uint8_t* bytes() const { return bytes_; }
  // The block handed on keeps no large spare room: the compiled content holds
  // it for as long as the page or font lives, and Type 3 fonts hold hundreds.
  uint8_t* release() {
    if (bytes_ != nullptr && capacity_ - size_ > 64) {
      void* fitted = memRealloc(bytes_, static_cast<size_t>(size_ > 0 ? size_ : 1));
      if (fitted != nullptr) bytes_ = static_cast<uint8_t*>(fitted);
    }
    uint8_t* b = bytes_;
    bytes_ = nullptr;
    size_ = capacity_ = 0;
    return b;
  }

 private:
  uint8_t* bytes_ = nullptr;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
};

// A number value as a 64-bit integer (reals rounded); false for other kinds.
bool readInteger(const PdfObject* v, int64_t* out) {
  if (v == nullptr) return false;
  if (v->kind == KIND_INT) {
    *out = v->intValue;
    return true;
  }
  if (v->kind == KIND_REAL) {
    *out = fixedRound(v->real);
    return true;
  }
  return false;
}

// a * b for non-negative factors, saturated at INT64_MAX.
int64_t mulSat(int64_t a, int64_t b) {
  if (a == 0 || b == 0) return 0;
  if (a > INT64_MAX / b) return INT64_MAX;
  return a * b;
}

bool startsWith(ParseBuffer* in, char a, char b) {
  in->compact(2);
  return in->length - in->position >= 2 && in->buffer[in->position] == a && in->buffer[in->position + 1] == b;
}

}  // namespace

bool skipContentSpace(ParseBuffer* in) {
  for (;;) {
    if (!in->more()) return false;
    const uint8_t c = in->buffer[in->position];
    if (c == '%') {
      if (skipWhitespaceAndComments(in) == nullptr) return false;
      continue;
    }
    if (!isSkippable(c)) return true;
    in->position++;
  }
}

InlineImage::~InlineImage() {
  clearDict(&dict);
  memFree(data);
}

int64_t inlineCountedLength(const PdfDict* dict, bool abbreviatedSizes) {
  int64_t n = 0;
  const PdfObject* len = dictFind(dict, "L");
  if (len == nullptr) len = dictFind(dict, "Length");
  if (len != nullptr) {
    if (!readInteger(len, &n) || n <= 0) return 0;
  } else {
    if (!abbreviatedSizes) return 0;
    if (dictFind(dict, "F") != nullptr || dictFind(dict, "Filter") != nullptr) return 0;
    const PdfObject* cs = dictFind(dict, "CS");
    if (cs == nullptr || cs->kind != KIND_NAME || cs->name == nullptr) return 0;
    int64_t comps = 0;
    if (strcmp(cs->name, "G") == 0) comps = 1;
    else if (strcmp(cs->name, "RGB") == 0) comps = 3;
    else if (strcmp(cs->name, "CMYK") == 0) comps = 4;
    else return 0;
    int64_t bpc = 0, w = 0, h = 0;
    if (!readInteger(dictFind(dict, "BPC"), &bpc) || !readInteger(dictFind(dict, "W"), &w) ||
        !readInteger(dictFind(dict, "H"), &h))
      return 0;
    if (bpc <= 0 || w <= 0 || h <= 0) return 0;
    const int64_t bits = mulSat(mulSat(w, comps), bpc);
    const int64_t row = bits > INT64_MAX - 7 ? INT64_MAX / 8 : (bits + 7) / 8;
    n = mulSat(h, row);
  }
  if (n <= 0) return 0;
  return n > kMaxInlineCounted ? kMaxInlineCounted : n;
}

bool isInlineImageEnd(ParseBuffer* in, int prev) {
  in->compact(12);
  const int32_t p = in->position;
  const int32_t avail = in->length - p;
  if (avail < 3 || in->buffer[p + 1] != 'I' || !isWhiteByte(in->buffer[p + 2])) return false;
  if (avail == 3 && in->ended) return true;  // nothing after "EI" and its white space
  if (avail < 12) return true;
  bool plain = true;
  for (int32_t i = 4; i < 12 && plain; ++i) plain = isPlainText(in->buffer[p + i]);
  if (plain) return true;
  return in->buffer[p + 3] == 'n' && prev >= 0 && isWhiteByte(static_cast<uint8_t>(prev));
}

InlineImageRead readInlineImage(ParseBuffer* in, bool abbreviatedSizes, InlineImage* out) {
  // The dictionary: values up to ID, at most 32 of them.
  PdfObject values[kMaxDictValues];
  int32_t count = 0;
  bool spoiled = false;
  auto clearValues = [&]() {
    for (int32_t i = 0; i < count; ++i) clearValue(&values[i]);
    count = 0;
  };
  for (;;) {
    if (!skipContentSpace(in)) {
      clearValues();
      return InlineImageRead::ended;
    }
    if (startsWith(in, 'I', 'D')) break;
    if (startsWith(in, 'B', 'I')) {
      in->advance(2);
      continue;
    }
    PdfObject v;
    const int64_t before = in->offset();
    parseObject(&v, in, nullptr);
    if (v.kind == KIND_NULL && v.mark == -1) {
      // Not a value: the dictionary is spoiled; step over the byte.
      spoiled = true;
      if (in->offset() == before) in->advance(1);
      continue;
    }
    if (count < kMaxDictValues) {
      values[count++] = v;
    } else {
      spoiled = true;
      clearValue(&v);
    }
  }
  // Skip ID and one white-space byte: a space, CR with an optional LF, or LF.
  in->advance(2);
  if (in->more()) {
    const uint8_t c = in->buffer[in->position];
    if (c == ' ' || c == '\n') {
      in->advance(1);
    } else if (c == '\r') {
      in->advance(1);
      if (in->more() && in->buffer[in->position] == '\n') in->advance(1);
    }
  }
  clearDict(&out->dict);
  dictSetPairs(&out->dict, values, count);
  clearValues();

  DataBuffer data;
  const int64_t counted = spoiled ? 0 : inlineCountedLength(&out->dict, abbreviatedSizes);
  const int64_t first = counted > 0 ? ((counted + 1024) & ~int64_t(1023)) : 4096;
  // The first block is bounded by what a window holds; the rest grows with the data.
  if (!data.reserve(first < 65536 ? first : 65536)) return InlineImageRead::noMemoryFirst;
  // Counted bytes are taken blindly.
  for (int64_t left = counted; left > 0 && in->more();) {
    const int64_t avail = in->length - in->position;
    const int64_t k = avail < left ? avail : left;
    if (!data.append(in->buffer + in->position, k)) return InlineImageRead::noMemoryGrow;
    in->position += static_cast<int32_t>(k);
    left -= k;
  }
  // Then up to the EI that ends the image.
  for (;;) {
    if (!in->more()) return InlineImageRead::ended;
    const uint8_t* from = in->buffer + in->position;
    const int32_t avail = in->length - in->position;
    const uint8_t* e = static_cast<const uint8_t*>(memchr(from, 'E', static_cast<size_t>(avail)));
    const int32_t k = e != nullptr ? static_cast<int32_t>(e - from) : avail;
    if (k > 0) {
      if (!data.append(from, k)) return InlineImageRead::noMemoryGrow;
      in->position += k;
    }
    if (e == nullptr) continue;
    if (!isInlineImageEnd(in, data.last())) {
      if (!data.append(in->buffer + in->position, 1)) return InlineImageRead::noMemoryGrow;
      in->position++;
      continue;
    }
    if (!data.append(in->buffer + in->position, 2)) return InlineImageRead::noMemoryGrow;
    in->position += 2;
    bool ended = false;
    for (;;) {
      if (!in->more()) {
        ended = true;
        break;
      }
      const uint8_t c = in->buffer[in->position];
      if (!isSkippable(c)) break;
      if (!data.append(&c, 1)) return InlineImageRead::noMemoryGrow;
      in->position++;
    }
    if (ended || isAlnumByte(in->buffer[in->position])) break;
    // EI followed by something that starts no operator: still data.
  }
  // The data ends one byte (the white space before EI) before the last E.
  int64_t lastE = data.size() - 1;
  while (lastE >= 0 && data.bytes()[lastE] != 'E') --lastE;
  int64_t length = lastE - 1;
  if (length < 0) length = 0;
  if (spoiled) return InlineImageRead::dropped;
  out->length = static_cast<int32_t>(length);
  memFree(out->data);
  out->data = data.release();
  return InlineImageRead::ok;
}

}  // namespace vex
