#include "base/object_writer.h"

#include <charconv>
#include <cstring>

#include "base/io_stream.h"
#include "base/mem.h"
#include "base/number_text.h"
#include "base/object_parser.h"
#include "base/parse_buffer.h"
#include "base/stream_data.h"
#include "base/value_crypt.h"

namespace vex {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Writes through the output, counting bytes and remembering a short write.
struct Sink {
  IoStream* out;
  bool ok = true;
  int64_t written = 0;

  void put(const void* p, int64_t n) {
    if (n <= 0) return;
    int64_t k = out->write(p, n);
    if (k != n) ok = false;
    if (k > 0) written += k;
  }
  void put(const char* text) { put(text, static_cast<int64_t>(strlen(text))); }
};

// Strings and names are assembled in a small local buffer handed to the
// output whenever it is nearly full.
struct TokenBuffer {
  Sink* sink;
  char buf[64];
  int n = 0;

  explicit TokenBuffer(Sink* s) : sink(s) {}
  void room(int k) {
    if (n + k > static_cast<int>(sizeof buf)) flush();
  }
  void byte(char c) {
    room(1);
    buf[n++] = c;
  }
  void hexPair(uint8_t b) {
    room(2);
    buf[n++] = kHex[b >> 4];
    buf[n++] = kHex[b & 15];
  }
  void flush() {
    sink->put(buf, n);
    n = 0;
  }
};

inline bool isPlainNameByte(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '_';
}

void putName(Sink* sink, const char* name) {
  TokenBuffer t(sink);
  t.byte('/');
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(name ? name : ""); *p; p++) {
    if (isPlainNameByte(*p)) {
      t.byte(static_cast<char>(*p));
    } else {
      t.room(3);
      t.byte('#');
      t.hexPair(*p);
    }
  }
  t.flush();
}

void putHexString(Sink* sink, const uint8_t* bytes, int32_t n) {
  // A long string is written in many small pieces: a growing output makes
  // its room once rather than growing (and copying) again and again.
  if (n >= (1 << 16)) sink->out->expectWrite(2 * int64_t{n} + 2);
  TokenBuffer t(sink);
  t.byte('<');
  for (int32_t i = 0; i < n; i++) t.hexPair(bytes[i]);
  t.byte('>');
  t.flush();
}

void putString(Sink* sink, const PdfObject* v, const WriteContext* ctx) {
  if (!v->bytes || v->length <= 0) {
    sink->put("<>", 2);
    return;
  }
  if (!ctx || !ctx->encryptor) {
    putHexString(sink, v->bytes, v->length);
    return;
  }
  int32_t room = ctx->encryptor->outputLength(v->length);
  uint8_t* block = room > 0 ? static_cast<uint8_t*>(memAlloc(static_cast<size_t>(room))) : nullptr;
  if (!block) {
    sink->put("<>", 2);
    return;
  }
  int32_t n = 0;
  ctx->encryptor->encrypt(ctx->objNum, ctx->gen, v->bytes, v->length, block, &n);
  if (n < 0) n = 0;
  if (n > room) n = room;
  putHexString(sink, block, n);
  memFree(block);
}

void putInt(Sink* sink, int32_t v) {
  char text[16];
  sink->put(text, intToDecimal(text, v));
}

// The number text reads back as (the parser's reading of it).
Fixed26 readBack(const char* text, int n) {
  MemoryInput input(reinterpret_cast<const uint8_t*>(text), n);
  Fixed26 v = 0;
  parseReal(&input, &v);
  return v;
}

// Decimals past the usual ones tried for a value that does not read back.
constexpr int kMaxRealDecimals = 5;

void putReal(Sink* sink, Fixed26 v) {
  char text[64];
  int n = formatFixedReal(text, v);
  // A value the file gave with more decimals than the usual text holds (a
  // MediaBox corner of -11.9622) is written with as many as make it read
  // back as the same number, so that rewriting a dictionary keeps the
  // values it does not change. Other values keep the usual text.
  if (readBack(text, n) != v) {
    const char* dot = std::strchr(text, '.');
    const int shown = dot != nullptr ? static_cast<int>(text + n - dot - 1) : 0;
    const double exact = static_cast<double>(v) / static_cast<double>(FIXED26_ONE);
    char longer[64];
    for (int d = shown + 1; d <= kMaxRealDecimals; ++d) {
      char* end = std::to_chars(longer, longer + 63, exact, std::chars_format::fixed, d).ptr;
      const int m = static_cast<int>(end - longer);
      if (readBack(longer, m) == v) {
        std::memcpy(text, longer, static_cast<size_t>(m));
        n = m;
        break;
      }
    }
  }
  sink->put(text, n);
}

bool writeValue(PdfObject* value, Sink* sink, const WriteContext* ctx);

// The context for the values inside a container: no signature slots.
const WriteContext* innerContext(const WriteContext* ctx, WriteContext* copy) {
  if (!ctx || !ctx->signature) return ctx;
  *copy = *ctx;
  copy->signature = nullptr;
  return copy;
}

// A member of an array or dictionary. A keyword there is a token the file
// held where a value belongs, which no reader takes back: it is written as
// the null it reads as.
void writeMember(PdfObject* value, Sink* sink, const WriteContext* ctx) {
  if (value->kind == KIND_KEYWORD) {
    sink->put("null", 4);
    return;
  }
  writeValue(value, sink, ctx);
}

void writeArrayBody(PdfArray* array, Sink* sink, const WriteContext* outer) {
  WriteContext copy;
  const WriteContext* ctx = innerContext(outer, &copy);
  sink->put("[", 1);
  for (int32_t i = 0; array && array->items && i < array->count; i++) {
    if (i > 0) sink->put(" ", 1);
    writeMember(&array->items[i], sink, ctx);
  }
  sink->put("]", 1);
}

void writeDictBody(PdfDict* dict, Sink* sink, const WriteContext* outer) {
  sink->put("<<", 2);
  SignatureSlots* slots = outer ? outer->signature : nullptr;
  const bool signature = slots != nullptr;
  WriteContext copy;
  const WriteContext* ctx = innerContext(outer, &copy);
  // A signature's Contents is written plain, also in an encrypted file.
  WriteContext plain = {0, 0, 0, nullptr};
  const bool plainContents = ctx && ctx->encryptor && (signature || isSignatureDictionary(dict));
  for (int32_t i = 0; dict->entries && i < dict->count; i++) {
    DictEntry* e = dict->entries[i];
    const char* key = e->key();
    PdfObjectKind k = e->value.kind;
    putName(sink, key);
    if (signature) {
      sink->put(" ", 1);
      if (strcmp(key, "ByteRange") == 0) {
        slots->byteRangePos = sink->out->tell();
        int64_t start = sink->written;
        writeValue(&e->value, sink, ctx);
        char spaces[kByteRangeSlot];
        memset(spaces, ' ', sizeof spaces);
        int64_t used = sink->written - start;
        if (used < kByteRangeSlot) sink->put(spaces, kByteRangeSlot - used);
        continue;
      }
      if (strcmp(key, "Contents") == 0) slots->contentsPos = sink->out->tell();
    } else if (k != KIND_STRING && k != KIND_NAME && k != KIND_ARRAY && k != KIND_DICT) {
      sink->put(" ", 1);
    }
    writeMember(&e->value, sink, plainContents && strcmp(key, "Contents") == 0 ? &plain : ctx);
  }
  sink->put(">>", 2);
}

// A stream's data read (and encrypted) before anything of it is written, so
// that a stream whose data cannot be held leaves no partial object behind.
struct StreamBody {
  uint8_t* raw = nullptr;
  uint8_t* sealed = nullptr;
  const uint8_t* bytes = nullptr;
  int64_t length = 0;

  ~StreamBody() {
    memFree(raw);
    memFree(sealed);
  }
};

bool prepareStream(const PdfStream* stream, const WriteContext* ctx, StreamBody* body) {
  if (!stream || !isOk(readRawStreamData(stream, &body->raw, &body->length))) return false;
  static const uint8_t kNoData = 0;
  body->bytes = body->raw ? body->raw : &kNoData;
  if (!ctx || !ctx->encryptor) return true;
  int32_t room = ctx->encryptor->outputLength(static_cast<int32_t>(body->length));
  body->sealed = room >= 0 ? static_cast<uint8_t*>(memAlloc(static_cast<size_t>(room) + 1)) : nullptr;
  if (!body->sealed) return false;
  int32_t m = 0;
  // The stream's dictionary goes along: a stream may use another crypt filter
  // than the strings of its object. Data that cannot be encrypted (no key
  // for its crypt filter) fails the write rather than going out empty.
  if (!ctx->encryptor->encryptStream(ctx->objNum, ctx->gen, &stream->dict, body->bytes,
                                     static_cast<int32_t>(body->length), body->sealed, &m)) {
    return false;
  }
  if (m < 0) m = 0;
  if (m > room) m = room;
  body->bytes = body->sealed;
  body->length = m;
  return true;
}

void emitStream(PdfStream* stream, Sink* sink, const WriteContext* ctx, const StreamBody& body) {
  if (dictFind(&stream->dict, "Length")) {
    dictSetInt(&stream->dict, "Length", static_cast<int32_t>(body.length));
  }
  WriteContext copy;
  writeDictBody(&stream->dict, sink, innerContext(ctx, &copy));
  sink->put("\nstream\n", 8);
  sink->put(body.bytes, body.length);
  sink->put("\nendstream", 10);
}

bool writeValue(PdfObject* value, Sink* sink, const WriteContext* ctx) {
  WriteContext nested = {0, 0, 0, nullptr};
  const WriteContext* inner = nullptr;
  if (ctx) {
    nested = *ctx;
    nested.wrap = 0;
    inner = &nested;
  }
  StreamBody streamBody;
  if (value && value->kind == KIND_STREAM && !prepareStream(value->stream, inner, &streamBody)) {
    return false;
  }
  if (ctx && ctx->wrap) {
    putInt(sink, ctx->objNum);
    sink->put(" ", 1);
    putInt(sink, ctx->gen);
    sink->put(" obj\n", 5);
  }
  switch (value ? value->kind : KIND_NULL) {
    case KIND_NULL: sink->put("null", 4); break;
    case KIND_BOOL: value->boolValue ? sink->put("true", 4) : sink->put("false", 5); break;
    case KIND_INT: putInt(sink, value->intValue); break;
    case KIND_REAL: putReal(sink, value->real); break;
    case KIND_STRING: putString(sink, value, inner); break;
    case KIND_NAME: putName(sink, value->name); break;
    case KIND_ARRAY: writeArrayBody(value->array, sink, inner); break;
    case KIND_DICT:
      if (value->dict) writeDictBody(value->dict, sink, inner);
      else sink->put("<<>>", 4);
      break;
    case KIND_REF:
      putInt(sink, value->objNum);
      sink->put(" ", 1);
      putInt(sink, value->gen);
      sink->put(" R", 2);
      break;
    case KIND_STREAM: emitStream(value->stream, sink, inner, streamBody); break;
    case KIND_KEYWORD: sink->put(value->keyword, static_cast<int64_t>(strnlen(value->keyword, 8))); break;
    default: sink->put("null", 4); break;
  }
  if (ctx && ctx->wrap) sink->put("\nendobj\n", 8);
  return true;
}

}  // namespace

bool writeObject(PdfObject* value, IoStream* out, const WriteContext* ctx) {
  if (!out) return false;
  Sink sink{out};
  bool done = writeValue(value, &sink, ctx);
  return done && sink.ok;
}

bool writeArray(PdfArray* array, IoStream* out, const WriteContext* ctx) {
  if (!out) return false;
  Sink sink{out};
  writeArrayBody(array, &sink, ctx);
  return sink.ok;
}

bool writeDictionary(PdfDict* dict, IoStream* out, const WriteContext* ctx) {
  if (!out || !dict) return false;
  Sink sink{out};
  writeDictBody(dict, &sink, ctx);
  return sink.ok;
}

bool writeStream(PdfStream* stream, IoStream* out, const WriteContext* ctx) {
  if (!out || !stream) return false;
  StreamBody body;
  if (!prepareStream(stream, ctx, &body)) return false;
  Sink sink{out};
  emitStream(stream, &sink, ctx, body);
  return sink.ok;
}

}  // namespace vex
