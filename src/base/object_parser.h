// The object parser: PDF object syntax read through a ParseBuffer into
// PdfObject values. It reads every object type, indirect object definitions
// (stream objects included), references and the bare keywords of content
// streams. It never reports an error: damaged input yields truncated values,
// the unrecognised-token mark (KIND_NULL with mark -1) or a stream whose
// length was measured again.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/fixed26.h"
#include "base/parse_buffer.h"
#include "base/pdf_object.h"
#include "base/status.h"

namespace vex {

class StringDecryptor;

// Given when the strings of the object being parsed must be decrypted; the
// numbers are those of the indirect object the caller is loading.
struct DecryptContext {
  int32_t objNum;
  int32_t gen;
  StringDecryptor* handler;
};

// Arrays, dictionaries and object bodies nest at most this deep; a container
// below it is skipped and read as null.
constexpr int32_t kMaxParseDepth = 256;

// Skips one comment (when the current byte is '%') and the white space after
// it. Returns the current byte, or null at the end of input.
const uint8_t* skipWhitespaceAndComments(ParseBuffer* buf);

// Clears result and parses one object, or one indirect object definition, and
// the white space after it. At the end of input the result stays null.
void parseObject(PdfObject* result, ParseBuffer* buf, const DecryptContext* ctx);

// A literal "(...)" or hexadecimal "<...>" string at the current byte, into
// result (which must own nothing). Other bytes leave {0, null}, unconsumed.
void parseStringToken(ParseBuffer* buf, ByteString* result, const DecryptContext* ctx);

// The current byte is '['; parses items up to ']'.
void parseArrayBody(PdfArray* array, ParseBuffer* buf, const DecryptContext* ctx);

// The current bytes are "<<"; parses entries up to ">>". With a context, a
// string Contents is decrypted only when the dictionary is not a signature
// dictionary. A dictionary that could not be held whole is left empty.
void parseDictionaryBody(PdfDict* dict, ParseBuffer* buf, const DecryptContext* ctx);

// A signature dictionary: it has ByteRange, and its Type is absent, Sig or
// DocTimeStamp. Its Contents is never encrypted, neither read nor written.
bool isSignatureDictionary(const PdfDict* dict);

// The current bytes are "stream": fills the stream record from the
// dictionary and the data position, checking a direct Length against the
// "endstream" keyword and measuring the data again when it does not fit.
// damaged when the stream cannot be completed.
Status parseStreamData(PdfStream* stream, ParseBuffer* buf, int32_t objNum, int32_t gen,
                    const PdfDict* dict);

// True when "endstream" (after white space) follows len bytes of stream
// data at off in src: the Length that gives len is right.
bool streamLengthFits(IoStream* src, int64_t off, int64_t len);

// Measures a stream's data from its dataOffset up to "endstream" (or, when
// that is missing, "endobj" or the next object header) in its source and
// stores the result in dataLength (-1 when empty). For a Length that could
// not be resolved. failed without a source, damaged when none of them
// follows (dataLength unchanged either way).
Status measureStreamData(PdfStream* stream);

// Where stream data without a usable Length ends, within bytes buf[begin,
// length): the first "endstream", "endobj" or object header "N G obj" whose
// keyword starts in [from, limit). Returns the index where the data ends (a
// header's first digit, which may lie before from), or -1.
int32_t findStreamDataEnd(const uint8_t* buf, int32_t begin, int32_t from, int32_t limit, int32_t length);

// Parses a number token as a real (no exponent form).
void parseReal(ParseBuffer* buf, Fixed26* result);

}  // namespace vex
