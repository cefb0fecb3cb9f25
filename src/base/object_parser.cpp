// PDF object syntax into PdfObject values. Every routine works on window
// indexes (never on pointers kept across a refill) and bounds each look-ahead
// by the data in the window.
#include "base/object_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/grow_array.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "base/value_crypt.h"
#include "base/value_storage_watch.h"

namespace vex {

namespace {

// Strings and names stop collecting bytes at this size; the rest is consumed
// and dropped, so a length never leaves 32 bits.
constexpr int32_t kMaxTextBytes = INT32_MAX - 4096;

inline bool isWhite(uint8_t c) {
  return c == 0 || c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20;
}
inline bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
inline bool isLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isAlnum(uint8_t c) { return isLetter(c) || isDigit(c); }
inline bool isKeywordByte(uint8_t c) { return isLetter(c) || c == '"' || c == '\'' || c == '*'; }
inline bool isNameEnd(uint8_t c) {
  return isWhite(c) || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' ||
         c == ']';
}
inline int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline uint8_t cur(const ParseBuffer* b) { return b->buffer[b->position]; }
// Byte at window index i, 0 beyond the data.
inline uint8_t at(const ParseBuffer* b, int32_t i) { return i < b->length ? b->buffer[i] : 0; }
inline bool isMark(const PdfObject* v) { return v->kind == KIND_NULL && v->mark == -1; }

// White space (not comments), refilling; false at the end of input.
bool skipWhite(ParseBuffer* b) {
  for (;;) {
    while (b->position < b->length && isWhite(b->buffer[b->position])) b->position++;
    if (b->position < b->length) return true;
    if (!b->advance(0)) return false;
  }
}

// White space and any number of comments.
const uint8_t* skipAllComments(ParseBuffer* b) {
  const uint8_t* p = skipWhitespaceAndComments(b);
  while (p && *p == '%') p = skipWhitespaceAndComments(b);
  return p;
}

// The bytes of a name or string being read: a first piece gets its exact
// room, later growth is by 32 bytes while small, by half its size beyond,
// always with room for the NUL the value keeps after them. Bytes past
// kMaxTextBytes are dropped; running out of memory drops them all. Either
// way the value is not whole, and lost says so.
struct Collector {
  GrowArray<uint8_t> bytes;
  bool failed = false;
  bool clipped = false;

  bool lost() const { return failed || clipped; }

  // One byte: a store while there is room, the growth step otherwise.
  [[gnu::always_inline]] void put(uint8_t c) {
    if (bytes.size() + 1 < bytes.capacity()) [[likely]] {
      (void)bytes.append(c);  // within the room
      return;
    }
    putGrowing(c);
  }
  [[gnu::noinline]] void putGrowing(uint8_t c) {
    if (failed) return;
    if (bytes.size() >= kMaxTextBytes) {
      clipped = true;
      return;
    }
    const int32_t held = bytes.size();
    int32_t step = held < 4096 ? 32 : held / 2;
    if (step > kMaxTextBytes - held) step = kMaxTextBytes - held;
    if (!bytes.reserve(int64_t{held} + step + 1)) {
      bytes.clear();
      failed = true;
      return;
    }
    (void)bytes.append(c);  // room was made above
  }
  // Bytes in one piece (at most a window's worth), as put would store them
  // one by one: the same growth steps, or more room when the piece is longer.
  void putRun(const uint8_t* p, int32_t n) {
    if (failed || n <= 0) return;
    const int32_t held = bytes.size();
    if (n > kMaxTextBytes - held) {
      n = kMaxTextBytes - held;
      clipped = true;
    }
    int64_t want = int64_t{held} + n + 1;
    // A first piece gets exactly its room: most names and strings are one
    // piece, and the value keeps this block for the document's lifetime.
    if (want > bytes.capacity() && held > 0) {
      int32_t step = held < 4096 ? 32 : held / 2;
      if (step > kMaxTextBytes - held) step = kMaxTextBytes - held;
      if (want < int64_t{held} + step + 1) want = int64_t{held} + step + 1;
    }
    if (!bytes.reserve(want) || !bytes.appendRange(p, n)) {
      bytes.clear();
      failed = true;
    }
  }
  // The block for the value to own, NUL-terminated (the room past the bytes
  // is zeroed); null after a failure.
  // The bytes so far, NUL-terminated, still owned here; null after a failure.
  const uint8_t* view() {
    if (failed || !bytes.reserve(int64_t{bytes.size()} + 1)) return nullptr;
    return bytes.data();
  }
  uint8_t* take(int32_t* count) {
    if (failed || !bytes.reserve(int64_t{bytes.size()} + 1)) return nullptr;
    *count = bytes.size();
    uint8_t* block = bytes.release();
    // Room given ahead on a bound may exceed the bytes by far (white space
    // in a hex string): the value keeps only what it holds.
    if (sizedAhead && *count + int64_t{1} < roomAhead) {
      void* smaller = memRealloc(block, static_cast<size_t>(*count) + 1);
      if (smaller) block = static_cast<uint8_t*>(smaller);
    }
    return block;
  }
  // Room for total bytes in all, asked once when the reader can bound the
  // rest of the value; growth goes on as before when that fails.
  void sizeAhead(int64_t total) {
    sizedAhead = true;
    if (failed || total > kMaxTextBytes) return;
    if (bytes.reserve(total + 1)) roomAhead = bytes.capacity();
  }
  bool sizedAhead = false;
  int64_t roomAhead = 0;
};

// A value that grows past this size asks the input how far it goes on.
constexpr int32_t kSizeAheadFrom = 1 << 16;

// The parenthesis that closes a literal string, as the reader will meet it:
// an escaped byte never opens or closes, the others nest. Each byte before
// it gives the value at most one byte, so the count bounds the value.
class LiteralEndScan : public AheadScan {
 public:
  explicit LiteralEndScan(int32_t open) : nesting(open) {}
  int64_t find(const uint8_t* p, int64_t n) override {
    int64_t i = 0;
    if (escaped && n > 0) {
      escaped = false;
      i = 1;
    }
    for (; i < n; ++i) {
      const uint8_t c = p[i];
      if (c == '\\') {
        if (++i == n) escaped = true;  // the escaped byte opens the next piece
      } else if (c == '(') {
        ++nesting;
      } else if (c == ')') {
        if (nesting == 0) return i;
        --nesting;
      }
    }
    return -1;
  }

 private:
  int64_t nesting;
  bool escaped = false;
};

// Decimal value with an optional sign, wrapping in 32 bits.
int32_t readDecimal(ParseBuffer* b) {
  b->compact(32);
  bool neg = false;
  if (b->more() && (cur(b) == '+' || cur(b) == '-')) {
    neg = cur(b) == '-';
    b->position++;
  }
  uint32_t v = 0;
  while (b->more() && isDigit(cur(b))) {
    v = v * 10 + static_cast<uint32_t>(cur(b) - '0');
    b->position++;
  }
  return static_cast<int32_t>(neg ? 0u - v : v);
}

// Largest whole number a real holds exactly; 2^37 itself is one step of
// 2^-26 past the top of the range.
constexpr uint64_t kRealWholeLimit = uint64_t(1) << 37;

// Digits at the position as an unsigned magnitude that stops growing past
// what a real holds (a 40-digit number neither wraps nor overflows).
uint64_t readMagnitude(ParseBuffer* b) {
  uint64_t v = 0;
  while (b->more() && isDigit(cur(b))) {
    if (v <= kRealWholeLimit) v = v * 10 + static_cast<uint64_t>(cur(b) - '0');
    b->position++;
  }
  return v;
}

// The real nearest to the whole number sign * magnitude: the number itself
// below 2^37, else the end of the range on its side.
Fixed26 wholeToReal(bool neg, uint64_t magnitude) {
  if (magnitude >= kRealWholeLimit) return neg ? -FIXED26_MAX : FIXED26_MAX;
  const Fixed26 v = static_cast<Fixed26>(magnitude) * FIXED26_ONE;
  return neg ? -v : v;
}

// A signed or unsigned integer token: an integer when 32 bits hold it, else
// the real of its value (clamped to the reals' range), never a wrapped one.
void parseWholeValue(PdfObject* result, ParseBuffer* b) {
  b->compact(32);
  bool neg = false;
  if (b->more() && (cur(b) == '+' || cur(b) == '-')) {
    neg = cur(b) == '-';
    b->position++;
  }
  const uint64_t m = readMagnitude(b);
  if (m <= (neg ? uint64_t(1) << 31 : uint64_t(INT32_MAX)))
    setIntValue(result, static_cast<int32_t>(neg ? 0 - static_cast<int64_t>(m) : static_cast<int64_t>(m)));
  else
    setRealValue(result, wholeToReal(neg, m));
}

// Number, white space, optional number; for references and object headers.
void readNumberPair(ParseBuffer* b, int32_t* n, int32_t* g) {
  *n = readDecimal(b);
  skipWhite(b);
  *g = readDecimal(b);
}

// A name's bytes after the '/', escapes decoded, into text (a Collector or
// a KeyText).
template <typename Text>
void readNameBytes(ParseBuffer* b, Text* text) {
  b->advance(1);  // the '/'
  // Most names are plain bytes already in the window: taken in one piece.
  int32_t run = 0;
  while (b->position + run < b->length && !isNameEnd(b->buffer[b->position + run]) &&
         b->buffer[b->position + run] != '#')
    run++;
  text->putRun(b->buffer + b->position, run);
  b->position += run;
  while (b->more()) {
    uint8_t c = cur(b);
    if (isNameEnd(c)) break;
    b->position++;
    if (c == '#') {
      int h = b->more() ? hexValue(cur(b)) : -1;
      c = 0;
      if (h >= 0) {
        b->position++;
        int l = b->more() ? hexValue(cur(b)) : -1;
        if (l >= 0) {
          b->position++;
          h = h * 16 + l;
        }
        c = static_cast<uint8_t>(h);
      }
    }
    text->put(c);
  }
}

void parseName(PdfObject* result, ParseBuffer* b) {
  Collector text;
  readNameBytes(b, &text);
  if (text.lost()) b->refused = true;
  int32_t count = 0;
  uint8_t* name = text.take(&count);  // the empty name too
  if (!name) return;
  result->kind = KIND_NAME;
  result->name = reinterpret_cast<char*>(name);
}

// A dictionary key being read. The entry keeps its own copy of the key, so
// short keys (nearly all) stay in local room and never reach the allocator;
// longer ones continue in a Collector.
struct KeyText {
  static constexpr int32_t kLocal = 127;
  uint8_t local[kLocal + 1];
  int32_t count = 0;
  bool spilled = false;
  Collector spill;

  void put(uint8_t c) {
    if (!spilled && count < kLocal) {
      local[count++] = c;
      return;
    }
    putRun(&c, 1);
  }
  void putRun(const uint8_t* p, int32_t n) {
    if (n <= 0) return;
    if (!spilled && n <= kLocal - count) {
      memcpy(local + count, p, static_cast<size_t>(n));
      count += n;
      return;
    }
    if (!spilled) {
      spilled = true;
      spill.putRun(local, count);
    }
    spill.putRun(p, n);
  }
  // The key as C text; null when the longer key ran out of memory.
  const char* text() {
    if (!spilled) {
      local[count] = 0;
      return reinterpret_cast<const char*>(local);
    }
    return reinterpret_cast<const char*>(spill.view());
  }
};

void parseKeyword(PdfObject* result, ParseBuffer* b) {
  int k = 0;
  while (k < 7 && b->position < b->length && isKeywordByte(cur(b))) {
    result->keyword[k++] = static_cast<char>(cur(b));
    b->position++;
  }
  if (k == 0) {
    *result = PdfObject();
    result->mark = -1;  // unrecognised byte, left unread
    return;
  }
  result->keyword[k] = 0;
  result->kind = KIND_KEYWORD;
}

// Skips a container nested deeper than the parser follows: brackets and
// dictionary delimiters are counted, strings, names and comments passed over.
void skipNested(ParseBuffer* b) {
  int32_t open = 0;
  while (b->more()) {
    uint8_t c = cur(b);
    if (c == '[' || c == ']') {
      b->advance(1);
      open += c == '[' ? 1 : -1;
      if (open <= 0) return;
    } else if (c == '<' || c == '>') {
      b->compact(2);
      if (at(b, b->position + 1) == c) {
        b->advance(2);
        open += c == '<' ? 1 : -1;
        if (open <= 0) return;
      } else if (c == '<') {
        ByteString s;
        parseStringToken(b, &s, nullptr);
        clearByteString(&s);
      } else {
        b->advance(1);
      }
    } else if (c == '(') {
      ByteString s;
      parseStringToken(b, &s, nullptr);
      clearByteString(&s);
    } else if (c == '/') {
      b->advance(1);
      while (b->more() && !isNameEnd(cur(b))) b->position++;
    } else if (c == '%') {
      while (b->more() && cur(b) != '\r' && cur(b) != '\n') b->position++;
    } else {
      b->advance(1);
    }
  }
}

}  // namespace

bool streamLengthFits(IoStream* src, int64_t off, int64_t len) {
  if (!src || off < 0 || len < 0 || len > INT64_MAX - off) return false;
  char text[31];
  int64_t back = src->tell();
  bool placed = src->seek(0, off + len);
  int64_t n = placed ? src->read(text, 30) : 0;
  src->seek(0, back);
  if (n <= 0) return false;
  if (n > 30) n = 30;
  int64_t i = 0;
  while (i < n && isWhite(static_cast<uint8_t>(text[i]))) i++;
  return n - i >= 9 && memcmp(text + i, "endstream", 9) == 0;
}

int32_t findStreamDataEnd(const uint8_t* buf, int32_t begin, int32_t from, int32_t limit, int32_t length) {
  if (from < begin) from = begin;
  if (limit > length) limit = length;
  if (limit <= from) return -1;
  auto find = [&](const char* key, size_t n, int32_t at) -> int32_t {
    if (at >= limit) return -1;
    // The keyword starts before limit and lies wholly inside the bytes.
    size_t span = static_cast<size_t>(limit - at) + n - 1;
    if (span > static_cast<size_t>(length - at)) span = static_cast<size_t>(length - at);
    const void* hit = memmem(buf + at, span, key, n);
    return hit ? static_cast<int32_t>(static_cast<const uint8_t*>(hit) - buf) : -1;
  };
  int32_t end = find("endstream", 9, from);
  int32_t endObj = find("endobj", 6, from);
  if (endObj >= 0 && (end < 0 || endObj < end)) end = endObj;
  const int32_t stop = end >= 0 ? end : limit;
  // An object header "N G obj" before that: white space before "obj" (so
  // not "endobj"), a generation and a number of digits, and a delimiter
  // (or the start of the bytes) before the number.
  for (int32_t j = find("obj", 3, from); j >= 0 && j < stop; j = find("obj", 3, j + 1)) {
    if (j + 3 < length && !isNameEnd(buf[j + 3])) continue;
    int32_t k = j - 1;
    if (k < begin || !isWhite(buf[k])) continue;
    while (k >= begin && isWhite(buf[k])) --k;
    int32_t digits = 0;
    while (k >= begin && isDigit(buf[k]) && digits <= 5) --k, ++digits;
    if (digits == 0 || digits > 5 || k < begin || !isWhite(buf[k])) continue;
    while (k >= begin && isWhite(buf[k])) --k;
    digits = 0;
    while (k >= begin && isDigit(buf[k]) && digits <= 10) --k, ++digits;
    if (digits == 0 || digits > 10 || (k >= begin && !isNameEnd(buf[k]))) continue;
    return k + 1;
  }
  return end;
}

namespace {

// Scans from the current byte for the end of stream data whose Length is
// unusable: "endstream", or when that is missing, "endobj" or the next
// object header, as other readers stop there rather than run into the
// following objects. On a match returns true with the data length from
// dataStart to the match, less the end-of-line bytes before it (never below
// 0), and leaves the buffer 2 bytes before the match.
bool scanToEndstream(ParseBuffer* b, int64_t dataStart, int64_t* dataLength) {
  // Bytes kept ahead for a whole keyword and behind for a header's numbers.
  constexpr int32_t kKeep = 32;
  int64_t searchFrom = b->offset();
  for (;;) {
    int32_t from = static_cast<int32_t>(searchFrom - b->offsetOf(0));
    if (from < b->position) from = b->position;
    const int32_t limit = b->ended ? b->length : b->length - kKeep;
    if (limit > from) {
      int32_t i = findStreamDataEnd(b->buffer, b->position, from, limit, b->length);
      if (i >= 0) {
        int64_t len = b->offsetOf(i) - dataStart;
        if (len >= 2 && i >= 2 && b->buffer[i - 2] == '\r' && b->buffer[i - 1] == '\n') {
          len -= 2;
        } else if (len >= 1 && i >= 1 && (b->buffer[i - 1] == '\r' || b->buffer[i - 1] == '\n')) {
          len -= 1;
        }
        if (len < 0) len = 0;
        *dataLength = len;
        b->position = i >= 2 ? i - 2 : i;
        return true;
      }
      searchFrom = b->offsetOf(limit);
    }
    if (b->ended) {
      b->position = b->length;
      return false;
    }
    const int32_t keepFrom = (limit > from ? limit : from) - kKeep;
    if (keepFrom > b->position) b->position = keepFrom;
    b->refillBehind();
  }
}

// The indirect object definition "N G obj body" at the current byte.
void parseIndirect(PdfObject* result, ParseBuffer* b, const DecryptContext* ctx) {
  int32_t num, gen;
  readNumberPair(b, &num, &gen);
  skipWhite(b);
  b->advance(3);  // "obj"
  const uint8_t* p = skipAllComments(b);
  if (!p) return;
  if (b->depth >= kMaxParseDepth) return;  // header consumed, body left to the caller
  PdfValue body;
  b->depth++;
  parseObject(body.get(), b, ctx);
  b->depth--;
  if (!b->more()) {
    *result = body.release();
    return;
  }
  b->compact(6);
  if (body->kind == KIND_DICT && b->length - b->position >= 6 &&
      memcmp(b->buffer + b->position, "stream", 6) == 0) {
    auto s = std::make_unique<PdfStream>();
    if (isOk(parseStreamData(s.get(), b, num, gen, body->dict))) {
      result->kind = KIND_STREAM;
      result->stream = s.release();
    }
    return;
  }
  *result = body.release();
}

void parseReference(PdfObject* result, ParseBuffer* b) {
  int32_t num, gen;
  readNumberPair(b, &num, &gen);
  while (b->more() && cur(b) != 'R') b->position++;
  b->advance(1);
  setRefValue(result, num, gen);
}

void parseRealValue(PdfObject* result, ParseBuffer* b) {
  Fixed26 v;
  parseReal(b, &v);
  setRealValue(result, v);
}

// A token that starts with a digit: integer, real, reference or object header.
void parseUnsigned(PdfObject* result, ParseBuffer* b, const DecryptContext* ctx) {
  const uint8_t* d = b->buffer;
  int32_t start = b->position;
  int32_t lim = b->length < start + 64 ? b->length : start + 64;
  int32_t p = start;
  while (p < lim && isDigit(d[p])) p++;
  int32_t digits = p - start;
  while (p < lim && d[p] != 0 && isWhite(d[p])) p++;
  int32_t afterFirst = p;
  if (p < lim && d[p] >= '0') {
    while (p < lim && isDigit(d[p])) p++;
    while (p < lim && d[p] != 0 && isWhite(d[p])) p++;
  }
  uint8_t x = p < lim ? d[p] : 0;
  if (x == 'o' && at(b, p + 1) == 'b' && at(b, p + 2) == 'j' && !isAlnum(at(b, p + 3))) {
    parseIndirect(result, b, ctx);
  } else if (x == 'R' && !isAlnum(at(b, p + 1))) {
    parseReference(result, b);
  } else if (afterFirst < lim && d[afterFirst] == '.') {
    parseRealValue(result, b);
  } else {
    parseWholeValue(result, b);
  }
}

// A token that starts with '+' or '-': integer, real or signed reference.
void parseSigned(PdfObject* result, ParseBuffer* b) {
  const uint8_t* d = b->buffer;
  int32_t start = b->position;
  int32_t lim = b->length < start + 64 ? b->length : start + 64;
  int32_t p = start + 1;
  while (p < lim && isDigit(d[p])) p++;
  int32_t stop = p;
  if (p < lim && d[p] != 0 && isWhite(d[p])) {
    while (p < lim && d[p] != 0 && isWhite(d[p])) p++;
    stop = p;
    if (p < lim && isDigit(d[p])) {
      while (p < lim && isDigit(d[p])) p++;
      while (p < lim && d[p] != 0 && isWhite(d[p])) p++;
      stop = p;
      if (p < lim && d[p] == 'R') {
        parseReference(result, b);
        return;
      }
    }
  }
  if (stop < lim && d[stop] == '.') parseRealValue(result, b);
  else parseWholeValue(result, b);
}

// PDF numbers have no exponent, yet some writers print one ("1e39",
// "-2.5E-3"). Read as the bytes say they would split ("1", the keyword "e",
// "39"), such a token would change the length of the array holding it and be
// written back as words no reader knows. The whole token is one real
// instead: its value, or the nearest a real holds. False (nothing read)
// when the token at the position has no exponent.
bool parseExponentNumber(PdfObject* result, ParseBuffer* b) {
  const uint8_t* d = b->buffer;
  const int32_t start = b->position;
  const int32_t lim = b->length < start + 64 ? b->length : start + 64;
  int32_t p = start;
  if (p < lim && (d[p] == '+' || d[p] == '-')) p++;
  int32_t digits = 0;
  for (; p < lim && isDigit(d[p]); ++p) digits++;
  if (p < lim && d[p] == '.')
    for (++p; p < lim && isDigit(d[p]); ++p) digits++;
  if (digits == 0 || p >= lim || (d[p] != 'e' && d[p] != 'E')) return false;
  int32_t end = p + 1;
  if (end < lim && (d[end] == '+' || d[end] == '-')) end++;
  if (end >= lim || !isDigit(d[end])) return false;
  while (end < lim && isDigit(d[end])) end++;
  const char* first = reinterpret_cast<const char*>(d + start) + (d[start] == '+' ? 1 : 0);
  const char* last = reinterpret_cast<const char*>(d + end);
  double v = 0;
  const std::from_chars_result r = std::from_chars(first, last, v);
  // Below 2^37 in magnitude the value times 2^26 fits a Fixed26; past that
  // the real is the end of the range on the value's side (1e39 is no 0). A
  // value too large for a double is past it too; one too small is 0.
  Fixed26 value = 0;
  if (r.ptr == last && r.ec == std::errc()) {
    if (std::fabs(v) < 137438953472.0) value = static_cast<Fixed26>(v * 67108864.0);
    else value = v < 0 ? -FIXED26_MAX : FIXED26_MAX;
  } else if (r.ptr == last && r.ec == std::errc::result_out_of_range && d[p + 1] != '-') {
    value = d[start] == '-' ? -FIXED26_MAX : FIXED26_MAX;
  }
  b->position = end;
  setRealValue(result, value);
  return true;
}

// The words some writers print for a number they could not print (nan, inf,
// infinity, in any case, maybe signed) stand where a number belongs: a real
// 0. False (nothing read) for any other token.
bool parseNumberWord(PdfObject* result, ParseBuffer* b) {
  const uint8_t* d = b->buffer;
  const int32_t lim = b->length < b->position + 64 ? b->length : b->position + 64;
  int32_t p = b->position;
  if (p < lim && (d[p] == '+' || d[p] == '-')) p++;
  char word[9] = {};
  int32_t n = 0;
  for (; p < lim && isLetter(d[p]); ++p, ++n) {
    if (n == 8) return false;
    word[n] = static_cast<char>(d[p] | 0x20);
  }
  if (p < lim && isDigit(d[p])) return false;
  if (std::strcmp(word, "nan") != 0 && std::strcmp(word, "inf") != 0 && std::strcmp(word, "infinity") != 0)
    return false;
  b->position = p;
  setRealValue(result, 0);
  return true;
}

bool matches(const ParseBuffer* b, const char* text, int32_t n) {
  return b->length - b->position >= n && memcmp(b->buffer + b->position, text, static_cast<size_t>(n)) == 0;
}

// Replaces the bytes of s (a memAlloc block) by their decryption through the
// context's handler; a failed decryption leaves s empty.
void decryptStringBytes(ByteString* s, const DecryptContext* ctx) {
  uint8_t* sealed = s->bytes;
  const int32_t count = s->length;
  s->bytes = nullptr;
  s->length = 0;
  int32_t room = ctx->handler->outputLength(count);
  uint8_t* plain = room >= 0 ? static_cast<uint8_t*>(memAlloc(static_cast<size_t>(room) + 1)) : nullptr;
  if (!plain) {
    memFree(sealed);
    return;
  }
  int32_t n = -1;
  ctx->handler->decrypt(ctx->objNum, ctx->gen, sealed, count, plain, &n);
  memFree(sealed);
  if (n < 0 || n > room) {
    memFree(plain);
    return;
  }
  plain[n] = 0;
  s->length = n;
  s->bytes = plain;
}

void parseStringValue(PdfObject* result, ParseBuffer* b, const DecryptContext* ctx) {
  ByteString s;
  parseStringToken(b, &s, ctx);
  result->kind = KIND_STRING;
  result->length = s.length;
  result->bytes = s.bytes;
}

}  // namespace

const uint8_t* skipWhitespaceAndComments(ParseBuffer* b) {
  if (!b->more()) return nullptr;
  if (cur(b) == '%') {
    for (;;) {
      while (b->position < b->length && b->buffer[b->position] != '\r' &&
             b->buffer[b->position] != '\n')
        b->position++;
      if (b->position < b->length) break;
      if (!b->advance(0)) return nullptr;
    }
  }
  if (!skipWhite(b)) return nullptr;
  return b->buffer + b->position;
}

void parseObject(PdfObject* result, ParseBuffer* b, const DecryptContext* ctx) {
  clearValue(result);
  if (b->depth == 0) b->refused = false;
  if (!skipWhite(b)) return;
  b->compact(64);
  uint8_t c = cur(b);
  uint8_t next = at(b, b->position + 1);
  if (c == '[' || (c == '<' && next == '<')) {
    if (b->depth >= kMaxParseDepth) {
      skipNested(b);  // too deep: read as null
    } else {
      b->depth++;
      if (c == '[') parseArrayBody(setArrayValue(result), b, ctx);
      else parseDictionaryBody(setDictValue(result), b, ctx);
      b->depth--;
    }
  } else if (c == '<' || c == '(') {
    parseStringValue(result, b, ctx);
  } else if (c == '/') {
    parseName(result, b);
  } else if ((isDigit(c) || c == '+' || c == '-' || c == '.') && parseExponentNumber(result, b)) {
    // one real, exponent and all
  } else if (isDigit(c)) {
    parseUnsigned(result, b, ctx);
  } else if ((c == '+' || c == '-') && parseNumberWord(result, b)) {
    // a signed nan or inf: 0
  } else if (c == '+' || c == '-') {
    parseSigned(result, b);
  } else if (c == '.') {
    parseRealValue(result, b);
  } else if (c == 'd' && (next == '0' || next == '1')) {
    result->kind = KIND_KEYWORD;
    result->keyword[0] = 'd';
    result->keyword[1] = static_cast<char>(next);
    b->advance(2);
  } else if (c == 'f' && matches(b, "false", 5)) {
    setBoolValue(result, 0);
    b->advance(5);
  } else if (c == 't' && matches(b, "true", 4)) {
    setBoolValue(result, 1);
    b->advance(4);
  } else if (c == 'n' && matches(b, "null", 4)) {
    b->advance(4);
  } else if (!parseNumberWord(result, b)) {
    parseKeyword(result, b);
  }
  skipWhite(b);
  // A value that could not be held whole is no value: part of one (an array
  // cut short, a dictionary without an entry) would be read, drawn and
  // written back as if it were the file's.
  if (b->depth == 0 && b->refused) clearValue(result);
}

namespace {

// A finished array gives back the unused part of its last growth step when
// it is large: parsed arrays are kept as long as the document, and most are
// short (rectangles, matrices, references).
void fitArray(PdfArray* array) {
  if (array->count <= 0 || array->capacity - array->count < 4) return;
  void* items = memRealloc(array->items, static_cast<size_t>(array->count) * sizeof(PdfObject));
  if (items == nullptr) return;  // keeps the larger block
  array->items = static_cast<PdfObject*>(items);
  array->capacity = array->count;
}

}  // namespace

void parseArrayBody(PdfArray* array, ParseBuffer* b, const DecryptContext* ctx) {
  b->advance(1);  // '['
  const uint8_t* p = skipAllComments(b);
  PdfValue dropped;
  while (p) {
    if (*p == ']') {
      b->advance(1);
      fitArray(array);
      return;
    }
    // The array is as long as the data that holds it. When its items no
    // longer fit in memory it is refused, and the rest of its items are read
    // and dropped so that parsing goes on after it.
    if (!b->refused && !arrayReserveOne(array)) b->refused = true;
    const bool holding = !b->refused;
    PdfObject* item = holding ? &array->items[array->count] : dropped.get();
    parseObject(item, b, ctx);
    if (holding) array->count++;
    if (isMark(item)) return;  // the offending byte and the rest stay unread
    p = skipAllComments(b);
  }
}

namespace {

// An indirect object header "N G obj" at the current byte.
bool startsObjectHeader(ParseBuffer* b) {
  if (!isDigit(cur(b))) return false;
  b->compact(32);
  const int32_t n = b->length - b->position < 31 ? b->length - b->position : 31;
  const uint8_t* p = b->buffer + b->position;
  int32_t i = 0;
  auto run = [&](bool (*pred)(uint8_t)) {
    const int32_t from = i;
    while (i < n && pred(p[i])) i++;
    return i - from;
  };
  auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  auto white = [](uint8_t c) { return isWhite(c) && c != 0; };
  if (run(digit) == 0 || run(white) == 0 || run(digit) == 0) return false;
  run(white);
  return i + 3 <= n && p[i] == 'o' && p[i + 1] == 'b' && p[i + 2] == 'j';
}

// Puts the entries of a dictionary entered out of order in key order, once:
// of a key entered more than once only the last entry stays, as a store
// into the found entry would have left it. n log n, where sorted insertion
// one by one moves the entries after each new key (n^2 for a large
// dictionary in no order).
void sortEntries(PdfDict* dict) {
  if (dict->count < 2 || dict->entries == nullptr) return;
  // Stable: the entries of one key stay in the order they were made.
  std::stable_sort(dict->entries, dict->entries + dict->count,
                   [](const DictEntry* a, const DictEntry* b) { return strcmp(a->key(), b->key()) < 0; });
  int32_t kept = 0;
  for (int32_t i = 0; i < dict->count; i++) {
    DictEntry* e = dict->entries[i];
    if (i + 1 < dict->count && strcmp(e->key(), dict->entries[i + 1]->key()) == 0) {
      reportValueStorage(&e->value, 1);
      clearValue(&e->value);
      memFree(e);
      continue;
    }
    dict->entries[kept++] = e;
  }
  for (int32_t i = kept; i < dict->count; i++) dict->entries[i] = nullptr;
  dict->count = kept;
}

// The entry of key: while keys come in ascending order (as writers write
// them) a new one goes at the end; from the first key out of order on, every
// new key does, and *outOfOrder asks for one sort when the dictionary ends
// (sortEntries), instead of a sorted insertion that moves the entries
// after it each time. Null when no entry could be made.
DictEntry* entryOf(PdfDict* dict, const char* key, bool* outOfOrder) {
  if (!*outOfOrder) {
    const int32_t n = dict->count;
    const int c = n > 0 ? strcmp(key, dict->entries[n - 1]->key()) : 1;
    if (c == 0) return dict->entries[n - 1];
    if (c > 0) return dictInsertKey(dict, key, n);
    // Before the last key: one already there is found as before.
    int32_t insertAt = 0;
    const int32_t i = dictSearch(dict, key, &insertAt);
    if (i >= 0) return dict->entries[i];
    *outOfOrder = true;
  }
  return dictInsertKey(dict, key, dict->count);
}

void readDictionaryEntries(PdfDict* dict, ParseBuffer* b, const DecryptContext* ctx, bool* outOfOrder) {
  b->advance(2);  // "<<"
  const uint8_t* p = skipAllComments(b);
  while (p) {
    b->compact(2);
    if (!b->more()) return;
    if (cur(b) == '>' && at(b, b->position + 1) == '>') {
      b->advance(2);
      return;
    }
    // A key is a name: read in place (the entry copies it), as parseObject
    // would read it, with the white space after it.
    const char* key = nullptr;
    KeyText keyText;
    if (cur(b) == '/') {
      b->compact(64);
      readNameBytes(b, &keyText);
      skipWhite(b);
      key = keyText.text();
    } else if (startsObjectHeader(b)) {
      return;  // the dictionary was never closed: the next object starts here
    } else if (cur(b) == '<' && at(b, b->position + 1) == '<' && b->depth < kMaxParseDepth) {
      // A dictionary where a key belongs ("<< << /Type /Page ..."): its
      // entries are this dictionary's, as other readers recover the page.
      // Bounded like any nesting; deeper ones are dropped below.
      b->depth++;
      readDictionaryEntries(dict, b, ctx, outOfOrder);
      b->depth--;
    } else {
      // Not a key (a stray number, a second "0 R" after a reference): the
      // token is dropped and the entries after it are read, as other
      // readers keep them.
      PdfValue other;
      const int32_t before = b->position;
      parseObject(other.get(), b, nullptr);
      if (isMark(other.get()) && b->position == before) b->advance(1);
    }
    if (key) {
      skipAllComments(b);
      DictEntry* e = entryOf(dict, key, outOfOrder);
      // Contents is read as stored: a signature dictionary's is plain.
      const DecryptContext* valueCtx = strcmp(key, "Contents") == 0 ? nullptr : ctx;
      if (e) {
        parseObject(&e->value, b, valueCtx);
      } else {
        b->refused = true;  // the entry is lost: the dictionary is not whole
        PdfValue dropped;
        parseObject(dropped.get(), b, ctx);
      }
    }
    p = skipAllComments(b);
  }
}

void parseDictionaryEntries(PdfDict* dict, ParseBuffer* b, const DecryptContext* ctx) {
  bool outOfOrder = false;
  readDictionaryEntries(dict, b, ctx, &outOfOrder);
  if (outOfOrder) sortEntries(dict);
}

}  // namespace

void parseDictionaryBody(PdfDict* dict, ParseBuffer* b, const DecryptContext* ctx) {
  // Called on its own (not from parseObject), the dictionary is the
  // outermost value: refused, it is left empty.
  const bool outermost = b->depth == 0;
  if (outermost) {
    b->refused = false;
    b->depth++;
  }
  parseDictionaryEntries(dict, b, ctx);
  if (outermost) b->depth--;
  if (outermost && b->refused) {
    clearDict(dict);
    return;
  }
  if (!ctx || !ctx->handler) return;
  PdfObject* contents = dictFind(dict, "Contents");
  if (!contents || contents->kind != KIND_STRING || !contents->bytes || isSignatureDictionary(dict)) return;
  ByteString s{contents->length, contents->bytes};
  decryptStringBytes(&s, ctx);
  contents->length = s.length;
  contents->bytes = s.bytes;
}

void parseStringToken(ParseBuffer* b, ByteString* result, const DecryptContext* ctx) {
  result->length = 0;
  result->bytes = nullptr;
  if (!b->more()) return;
  Collector out;
  uint8_t c = cur(b);
  if (c == '<') {
    b->position++;
    while (skipWhite(b)) {
      c = cur(b);
      if (c == '>') break;
      int hi = hexValue(c);
      if (hi < 0) hi = 0;
      b->position++;
      if (!skipWhite(b) || cur(b) == '>') {
        out.put(static_cast<uint8_t>(hi << 4));
        break;
      }
      int lo = hexValue(cur(b));
      if (lo < 0) lo = 0;
      b->position++;
      if (!out.sizedAhead && out.bytes.size() >= kSizeAheadFrom && out.bytes.size() + 1 >= out.bytes.capacity()) {
        // A long hex string: the byte in hand and no more than one per two
        // digits (rounded up) before the closing '>', so one block of that
        // size holds it all. (When the '>' is in the window already, the
        // growth step is the last one.)
        out.sizedAhead = true;
        const int32_t inWindow = b->length - b->position;
        if (!memchr(b->buffer + b->position, '>', static_cast<size_t>(inWindow))) {
          const int64_t after = b->distanceAfterWindow('>', 2 * int64_t{kMaxTextBytes});
          if (after >= 0) out.sizeAhead(out.bytes.size() + 1 + (inWindow + after + 1) / 2);
        }
      }
      out.put(static_cast<uint8_t>((hi << 4) | lo));
    }
    if (b->more() && cur(b) == '>') b->position++;
  } else if (c == '(') {
    b->position++;
    int32_t nesting = 0;
    while (b->more()) {
      if (!out.sizedAhead && out.bytes.size() >= kSizeAheadFrom) {
        // A long literal string: no more bytes than the input holds before
        // its closing parenthesis, so one block of that size holds it all.
        out.sizedAhead = true;
        LiteralEndScan scan(nesting);
        const int32_t inWindow = b->length - b->position;
        int64_t rest = scan.find(b->buffer + b->position, inWindow);
        if (rest < 0) {
          const int64_t after = b->scanAfterWindow(&scan, kMaxTextBytes);
          rest = after >= 0 ? inWindow + after : -1;
        }
        if (rest >= 0) out.sizeAhead(out.bytes.size() + rest);
      }
      // Plain bytes up to the next escape or parenthesis, in one piece.
      int32_t run = 0;
      while (b->position + run < b->length) {
        uint8_t d = b->buffer[b->position + run];
        if (d == '\\' || d == '(' || d == ')') break;
        run++;
      }
      if (run > 0) {
        out.putRun(b->buffer + b->position, run);
        b->position += run;
        continue;
      }
      c = cur(b);
      if (c == '\\') {
        b->position++;
        if (!b->more()) break;
        c = cur(b);
        uint8_t v;
        switch (c) {
          case 'n': v = 0x0A; break;
          case 'r': v = 0x0D; break;
          case 't': v = 0x09; break;
          case 'b': v = 0x08; break;
          case 'f': v = 0x0C; break;
          case '(': case ')': case '\\': v = c; break;
          case '\r': case '\n':
            b->position++;
            if (b->more() && (cur(b) == '\r' || cur(b) == '\n')) b->position++;
            continue;
          default:
            if (c >= '0' && c <= '7') {
              uint32_t o = 0;
              for (int k = 0; k < 3 && b->more() && cur(b) >= '0' && cur(b) <= '7'; k++) {
                o = o * 8 + static_cast<uint32_t>(cur(b) - '0');
                b->position++;
              }
              out.put(static_cast<uint8_t>(o & 0xFF));
            }
            // Any other byte: the backslash is dropped and the byte read as it is.
            continue;
        }
        out.put(v);
        b->position++;
        continue;
      }
      if (c == ')') {
        if (nesting == 0) {
          b->position++;
          break;
        }
        nesting--;
      } else if (c == '(') {
        nesting++;
      }
      out.put(c);
      b->position++;
    }
  } else {
    return;
  }
  if (out.lost()) b->refused = true;
  if (out.bytes.empty()) return;
  int32_t count = 0;
  uint8_t* bytes = out.take(&count);
  if (!bytes) return;
  result->length = count;
  result->bytes = bytes;
  if (ctx && ctx->handler) decryptStringBytes(result, ctx);
}

Status parseStreamData(PdfStream* stream, ParseBuffer* b, int32_t objNum, int32_t gen,
                       const PdfDict* dict) {
  if (!b->advance(6)) return Status::damaged;  // "stream"
  copyDict(&stream->dict, dict);
  const PdfObject* len = dictFind(dict, "Length");
  int64_t dataLength = len && len->kind == KIND_INT ? len->intValue : 0;
  while (b->more() && cur(b) == ' ') b->position++;
  b->compact(2);
  if (!b->more()) return Status::damaged;
  if (cur(b) == '\n') {
    b->position++;
  } else if (cur(b) == '\r') {
    // CR LF, or a lone CR as some writers end the keyword's line.
    b->position += at(b, b->position + 1) == '\n' ? 2 : 1;
  }
  if (!b->more()) return Status::damaged;
  stream->dataOffset = b->offset();
  IoStream* src = b->innerStream();
  if (dataLength != 0 && !src) return Status::damaged;
  // A direct Length counts only when "endstream" follows the data it gives;
  // otherwise the data is measured up to the keyword. Length 0 is no
  // exception (writers that leave it at 0 still write the data), and a
  // negative Length is as wrong as one that misses the keyword.
  if (src && len && len->kind == KIND_INT) {
    if (!streamLengthFits(src, stream->dataOffset, dataLength)) {
      if (!scanToEndstream(b, stream->dataOffset, &dataLength)) return Status::damaged;
    }
    if (dataLength == 0) dataLength = -1;  // empty: nothing for a reader to resolve
  }
  stream->dataLength = dataLength;
  const PdfObject* dl = dictFind(dict, "DL");
  if (!dl) stream->decodedSizeHint = 0;
  else if (dl->kind == KIND_REAL) stream->decodedSizeHint = static_cast<int32_t>(fixedRound(dl->real));
  else stream->decodedSizeHint = dl->intValue;
  stream->objNum = objNum;
  stream->gen = gen;
  stream->source = b->innerStream();
  stream->plainData = 0;
  return Status::ok;
}

Status measureStreamData(PdfStream* stream) {
  if (!stream || !stream->source) return Status::failed;
  IoStream* src = stream->source;
  int64_t back = src->tell();
  StreamInput in(src, stream->dataOffset);
  int64_t n = 0;
  bool found = scanToEndstream(&in, stream->dataOffset, &n);
  src->seek(0, back);
  if (!found) return Status::damaged;
  stream->dataLength = n == 0 ? -1 : n;
  return Status::ok;
}

void parseReal(ParseBuffer* b, Fixed26* result) {
  *result = 0;
  if (!b->more()) return;
  bool neg = false;
  if (cur(b) == '-' || cur(b) == '+') {
    neg = cur(b) == '-';
    b->position++;
  }
  const uint64_t whole = readMagnitude(b);
  int64_t v = wholeToReal(false, whole);
  if (b->more() && cur(b) == '.') {
    b->position++;
    // FIXED26_ONE / 10, then each weight a tenth of the last (truncated);
    // digits past the seventh weigh nothing.
    static constexpr int64_t kWeights[7] = {6710886, 671088, 67108, 6710, 671, 67, 6};
    int32_t k = 0;
    while (b->more() && isDigit(cur(b))) {
      if (k < 7 && v <= FIXED26_MAX - 9 * kWeights[0]) v += (cur(b) - '0') * kWeights[k];
      if (k < 7) k++;
      b->position++;
    }
  }
  if (neg) v = -v;
  while (b->more() && (isDigit(cur(b)) || cur(b) == '+' || cur(b) == '-')) b->position++;
  *result = v;
}

bool isSignatureDictionary(const PdfDict* d) {
  if (!d || !dictFind(d, "ByteRange")) return false;
  const PdfObject* type = dictFind(d, "Type");
  if (!type) return true;
  return type->kind == KIND_NAME && type->name &&
         (strcmp(type->name, "Sig") == 0 || strcmp(type->name, "DocTimeStamp") == 0);
}

}  // namespace vex
