// The Info accessors of the Doc object and of its "info" and "keywords"
// objects, the trailer ID as "docID", "filesize" and "numPages".
#include <cstring>

#include "api/doc_handle.h"
#include "api/doc_information.h"
#include "base/byte_string.h"
#include "base/io_stream.h"
#include "base/pdf_text.h"
#include "script/script_doc_parts.h"
#include "script/script_doc_ref.h"

namespace vex {

namespace {

constexpr const char* kInfoKeys[] = {"Title",    "Author",  "Subject",      "Keywords", "Creator",
                                     "Producer", "CreationDate", "ModDate", "Trapped"};
constexpr int32_t kInfoKeyCount = 9;

// The longest Info text handed to scripts, in UTF-8 bytes.
constexpr int32_t kInfoTextLimit = 511;

// The document of an accessor's `this`: a Doc object (the global one for a
// bare read) or one of its info objects.
DocHandle* accessorDocument(duk_context* ctx) {
  duk_push_this(ctx);
  if (duk_is_undefined(ctx, -1)) {
    duk_pop(ctx);
    duk_push_global_object(ctx);
  }
  const ScriptKind kind = isObjectOfKind(ctx, -1, ScriptKind::docInfo) ? ScriptKind::docInfo : ScriptKind::doc;
  DocHandle* doc = liveDocument(ctx, -1, kind, 0);
  duk_pop(ctx);
  return doc;
}

const char* accessorKey(duk_context* ctx) {
  const duk_int_t key = duk_get_current_magic(ctx);
  return kInfoKeys[key >= 0 && key < kInfoKeyCount ? key : 0];
}

duk_ret_t infoGet(duk_context* ctx) {
  DocHandle* doc = accessorDocument(ctx);
  // Decoded and cut on the stack: nothing of the native heap is held when
  // the text reaches the engine. 511 bytes take at most 511 units.
  uint16_t units[kInfoTextLimit + 2];
  char text[kInfoTextLimit * 3 + 1];
  size_t n = 0;
  {
    ByteString raw;
    doc->getMeta(accessorKey(ctx), &raw);
    units[0] = 0;
    if (raw.bytes != nullptr) pdfTextToUtf16(&raw, units, kInfoTextLimit + 2);
    clearByteString(&raw);
    n = unitsToEngineText(units, text, kInfoTextLimit);
  }
  duk_push_lstring(ctx, text, n);
  return 1;
}

duk_ret_t infoSet(duk_context* ctx) {
  DocHandle* doc = accessorDocument(ctx);
  const char* key = accessorKey(ctx);
  const uint16_t* value = pushUtf16Of(ctx, 0);
  doc->setMeta(key, value);
  return 0;
}

}  // namespace

void putDocInfoAccessors(duk_context* ctx, duk_idx_t obj, const char* name, int32_t key, bool settable) {
  obj = duk_require_normalize_index(ctx, obj);
  duk_push_string(ctx, name);
  duk_push_c_function(ctx, infoGet, 0);
  duk_set_magic(ctx, -1, key);
  if (settable) {
    duk_push_c_function(ctx, infoSet, 1);
    duk_set_magic(ctx, -1, key);
  }
  duk_def_prop(ctx, obj, settable ? kGetterSetter : kGetterOnly);
}

void pushDocInfoObject(duk_context* ctx, DocHandle* doc, uint64_t serial) {
  const duk_idx_t obj = duk_push_object(ctx);
  for (int32_t k = 0; k < kInfoKeyCount; k++) putDocInfoAccessors(ctx, obj, kInfoKeys[k], k, true);
  setObjectKind(ctx, obj, ScriptKind::docInfo);
  putDocument(ctx, obj, 0, doc, serial);
}

void pushDocId(duk_context* ctx, DocHandle* doc) {
  const int32_t n0 = apiGetIDBytes(doc, 0, nullptr, 0);
  const int32_t n1 = apiGetIDBytes(doc, 1, nullptr, 0);
  const duk_idx_t arr = duk_push_array(ctx);
  if (n0 < 0 || n1 < 0) return;  // no two ID strings: []
  static const char kHex[] = "0123456789ABCDEF";
  for (int32_t i = 0; i < 2; i++) {
    const int32_t n = i == 0 ? n0 : n1;
    // Sized from the ID itself; the engine owns the scratch.
    auto* bytes = static_cast<uint8_t*>(duk_push_fixed_buffer(ctx, static_cast<duk_size_t>(n) * 3));
    const int32_t got = apiGetIDBytes(doc, i, bytes, n);
    const int32_t used = got < 0 ? 0 : got < n ? got : n;
    char* hex = reinterpret_cast<char*>(bytes + n);
    for (int32_t j = 0; j < used; j++) {
      hex[2 * j] = kHex[bytes[j] >> 4];
      hex[2 * j + 1] = kHex[bytes[j] & 15];
    }
    duk_push_lstring(ctx, hex, static_cast<duk_size_t>(used) * 2);
    duk_remove(ctx, -2);
    duk_put_prop_index(ctx, arr, static_cast<duk_uarridx_t>(i));
  }
}

duk_ret_t docFileSize(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  const int64_t size = doc->readerStream != nullptr ? doc->readerStream->getSize()
                       : doc->core.reader != nullptr ? doc->core.reader->getSize()
                                                     : 0;
  duk_push_number(ctx, static_cast<double>(size < 0 ? 0 : size));
  return 1;
}

duk_ret_t docNumPages(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  duk_push_int(ctx, doc->getPageCount());
  return 1;
}

}  // namespace vex
