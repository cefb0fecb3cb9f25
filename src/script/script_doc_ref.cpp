/*
 * Links script objects to native documents and converts text between the engine's form, UTF-16 and
 * UTF-8. An object carries a document pointer in a slot and a serial beside it, and the pointer is
 * handed out only once the run or its registry confirms that serial. The text helpers place their
 * buffers on the value stack, so a returned pointer lasts only while its entry stays there. Path
 * reading and the host's consent are separate steps, which callers run in that order before
 * writing.
 */
#include "script/script_doc_ref.h"

#include <cstring>

#include "base/byte_string.h"
#include "base/mem_block.h"
#include "base/pdf_text.h"
#include "base/utf.h"
#include "script/script_host.h"
#include "script/script_run_state.h"
#include "script/script_text.h"

namespace vex {

namespace {

// Bytes of one unit in the engine's form (a surrogate half takes three).
char* putUnit(char* o, uint32_t u) {
  if (u < 0x80) {
    *o++ = static_cast<char>(u);
  } else if (u < 0x800) {
    *o++ = static_cast<char>(0xC0 | (u >> 6));
    *o++ = static_cast<char>(0x80 | (u & 0x3F));
  } else {
    *o++ = static_cast<char>(0xE0 | (u >> 12));
    *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (u & 0x3F));
  }
  return o;
}

}  // namespace

size_t unitsToEngineText(const uint16_t* units, char* out, int64_t maxUtf8) {
  char* o = out;
  int64_t utf8 = 0;  // the standard form's length so far
  for (const uint16_t* u = units; *u != 0; ++u) {
    // Reading u[1] stays in bounds, since at worst it is the terminating zero. A pair costs 4
    // bytes against the limit but is written as two halves of 3: with a limit of 511 and 508 used,
    // it is left out whole, never split. No terminator is written.
    const bool pair = *u >= 0xD800 && *u <= 0xDBFF && u[1] >= 0xDC00 && u[1] <= 0xDFFF;
    const int64_t cost = pair ? 4 : *u < 0x80 ? 1 : *u < 0x800 ? 2 : 3;
    if (maxUtf8 >= 0 && utf8 + cost > maxUtf8) break;
    utf8 += cost;
    o = putUnit(o, *u);
    if (pair) o = putUnit(o, *++u);
  }
  return static_cast<size_t>(o - out);
}

void putDocument(duk_context* ctx, duk_idx_t obj, int32_t slot, DocHandle* doc, uint64_t serial) {
  // Made absolute first, because the pushes below would shift a negative index.
  obj = duk_require_normalize_index(ctx, obj);
  putSlot(ctx, obj, slot, doc);
  duk_push_number(ctx, static_cast<double>(serial));
  duk_put_prop_string(ctx, obj, kDocSerialKey);
}

uint64_t liveSerialOf(duk_context* ctx, DocHandle* doc) {
  ScriptRunState* run = runStateOf(ctx);
  // 0 can never pass as live, since liveDocument requires a serial above zero.
  if (doc == nullptr) return 0;
  if (doc == run->doc) return ScriptRegistry::kRunDocumentSerial;
  return run->registry.documentSerial(doc);
}

DocHandle* liveDocument(duk_context* ctx, duk_idx_t obj, ScriptKind kind, int32_t slot) {
  obj = duk_require_normalize_index(ctx, obj);
  if (!isObjectOfKind(ctx, obj, kind)) raiseScriptError(ctx, kTypeError);
  auto* doc = static_cast<DocHandle*>(objectSlot(ctx, obj, kind, slot));
  duk_get_prop_string(ctx, obj, kDocSerialKey);
  const double serial = duk_get_number_default(ctx, -1, 0);
  duk_pop(ctx);
  ScriptRunState* run = runStateOf(ctx);
  // The pointer is only compared here, not followed, as its document may be freed already. The
  // serial also refuses an old object whose address now belongs to a document with another serial.
  const bool live = doc != nullptr && serial > 0 &&
                    (serial == static_cast<double>(ScriptRegistry::kRunDocumentSerial)
                         ? doc == run->doc
                         : static_cast<double>(run->registry.documentSerial(doc)) == serial);
  if (!live) raiseScriptError(ctx, kDeadObjectError);
  return doc;
}

DocHandle* thisDocument(duk_context* ctx) {
  duk_push_this(ctx);
  // A bare call has no this, so it acts on the global object, the run's own document.
  if (duk_is_undefined(ctx, -1)) {
    duk_pop(ctx);
    duk_push_global_object(ctx);
  }
  DocHandle* doc = liveDocument(ctx, -1, ScriptKind::doc, 0);
  duk_pop(ctx);
  return doc;
}

void pushPdfText(duk_context* ctx, const ByteString* text) {
  const int64_t n = text != nullptr && text->bytes != nullptr && text->length > 0 ? text->length : 0;
  if (n == 0) {
    duk_push_string(ctx, "");
    return;
  }
  // Every form gives at most one unit per byte; a unit at most three bytes.
  const size_t units = static_cast<size_t>(n) + 2;
  // One engine-owned block holds both forms, units first: 10 bytes of text give 12 units, so 24
  // bytes and then 36. An error raised by a later push leaks nothing.
  auto* scratch = static_cast<uint8_t*>(duk_push_fixed_buffer(ctx, units * 2 + units * 3));
  auto* wide = reinterpret_cast<uint16_t*>(scratch);
  pdfTextToUtf16(text, wide, static_cast<int32_t>(units > INT32_MAX ? INT32_MAX : units));
  char* out = reinterpret_cast<char*>(scratch + units * 2);
  const size_t bytes = unitsToEngineText(wide, out, -1);
  duk_push_lstring(ctx, out, bytes);
  duk_remove(ctx, -2);
}

const uint16_t* pushUtf16Of(duk_context* ctx, duk_idx_t idx) {
  duk_size_t n = 0;
  // The coerced string replaces the value at idx, which keeps s valid across the push.
  const char* s = duk_to_lstring(ctx, idx, &n);
  // One unit at most per byte; encoded halves pass as the units they are.
  auto* out = static_cast<uint16_t*>(duk_push_fixed_buffer(ctx, (n + 1) * sizeof(uint16_t)));
  utf8ToUtf16(s, out, n > INT32_MAX - 1 ? INT32_MAX - 1 : static_cast<int32_t>(n));
  return out;
}

const char* pushUtf8Of(duk_context* ctx, duk_idx_t idx, size_t* length) {
  duk_size_t n = 0;
  const char* s = duk_to_lstring(ctx, idx, &n);
  auto* out = static_cast<char*>(duk_push_fixed_buffer(ctx, n * 2 + 1));
  *length = engineTextToUtf8Into(s, n, out);
  return out;
}

const char* pushPathOf(duk_context* ctx, duk_idx_t idx, size_t* length) {
  idx = duk_require_normalize_index(ctx, idx);
  *length = 0;
  if (duk_is_undefined(ctx, idx) || duk_is_null(ctx, idx)) {
    duk_push_undefined(ctx);
    return nullptr;
  }
  duk_size_t n = 0;
  const char* text = duk_to_lstring(ctx, idx, &n);
  // A zero byte would end the C string early, so the path asked about and the path opened could
  // differ.
  const bool usable = n > 0 && std::memchr(text, 0, n) == nullptr;
  const char* path = pushUtf8Of(ctx, idx, length);
  return usable ? path : nullptr;
}

bool hostConsents(ScriptRunState* run, const char* verb, const char* path, size_t length) {
  if (run == nullptr || run->host == nullptr) return false;
  static constexpr char kStart[] = "Allow the script to ";
  const size_t verbLength = std::strlen(verb);
  MemBlock<char> message;
  // The first test keeps the sum from wrapping. Failure to build the question counts as refusal.
  if (length > SIZE_MAX / 2 || !message.allocate(sizeof(kStart) + verbLength + length + 3)) return false;
  char* o = message.get();
  std::memcpy(o, kStart, sizeof(kStart) - 1);
  o += sizeof(kStart) - 1;
  std::memcpy(o, verb, verbLength);
  o += verbLength;
  *o++ = ' ';
  std::memcpy(o, path, length);
  o += length;
  *o++ = '?';
  *o = 0;
  // Only the answer 4 is consent.
  return run->host->OnAlert(2, message.get(), nullptr) == 4;
}

}  // namespace vex
