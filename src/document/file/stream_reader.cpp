// Stream data of a document: the raw bytes (with a Length found by reference
// or by measuring), decryption through the security handler, and the decode
// chain named by Filter and DecodeParms.
#include <cstring>
#include <memory>

#include "base/pdf_value.h"
#include "base/mem.h"
#include "base/object_parser.h"
#include "base/parse_buffer.h"
#include "base/stream_data.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/file/xref_repair.h"
#include "filters/filter_factory.h"
#include "filters/stream_drain.h"
#include "filters/stream_filter.h"
#include "security/security_handler.h"

namespace vex {

namespace {

constexpr int32_t kMaxChainBytes = 0x1000000;

// A name's text or a string's bytes as a NUL-terminated filter name (the
// string bytes already carry a NUL); null for any other value.
const char* filterName(const PdfObject* v) {
  if (v->kind == KIND_NAME) return v->name;
  if (v->kind == KIND_STRING) return v->bytes ? reinterpret_cast<const char*>(v->bytes) : "";
  return nullptr;
}

}  // namespace

namespace {

// The raw bytes of a stream, or null with *empty telling whether that is
// because the data is empty (a Length of 0 that "endstream" follows, or a
// scan that found nothing before it) rather than unreadable.
uint8_t* rawStreamBytes(PdfDocument* doc, const PdfStream* stream, int32_t* outLength, bool* empty) {
  *outLength = 0;
  *empty = false;
  if (!stream || !stream->source) return nullptr;
  IoStream* src = stream->source;
  int64_t length = stream->dataLength;
  if (length < 0) {  // a scan found the data empty
    *empty = true;
    return nullptr;
  }
  if (length == 0) {
    const PdfObject* lv = dictFind(&stream->dict, "Length");
    PdfValue resolved;
    if (lv) resolveInto(doc, resolved.get(), lv);
    // A Length found by reference counts only when "endstream" follows the
    // data it gives, as for a direct one; otherwise the data is measured.
    if (resolved->kind == KIND_INT && streamLengthFits(src, stream->dataOffset, resolved->intValue)) {
      length = resolved->intValue;
      if (length <= 0) {
        *empty = true;
        return nullptr;
      }
    } else {
      resolved.reset();
      if (stream->dataOffset < 0 || stream->dataOffset >= src->getSize()) return nullptr;
      int64_t back = src->tell();
      StreamInput w(src, stream->dataOffset);
      int64_t count = 0;
      uint8_t* data = scanToEndstream(&w, &count);
      src->seek(SEEK_FROM_START, back);
      if (!data || count <= 0 || count > INT32_MAX) {
        *empty = data && count == 0;
        memFree(data);
        return nullptr;
      }
      *outLength = static_cast<int32_t>(count);
      return data;
    }
  }
  // Only the bytes actually there are reported: a Length past the end of the
  // source is clamped to what the source holds.
  PdfStream measured;
  measured.dataOffset = stream->dataOffset;
  measured.dataLength = length;
  measured.source = src;
  uint8_t* data = nullptr;
  int64_t got = 0;
  if (!isOk(readRawStreamData(&measured, &data, &got)) || !data || got <= 0 || got > INT32_MAX) {
    memFree(data);
    return nullptr;
  }
  *outLength = static_cast<int32_t>(got);
  return data;
}

}  // namespace

uint8_t* PdfDocument::readRawStream(const PdfStream* stream, int32_t* outLength) {
  bool empty = false;
  return rawStreamBytes(this, stream, outLength, &empty);
}

uint8_t* PdfDocument::readDecryptedStream(const PdfStream* stream, int32_t* outLength) {
  *outLength = 0;
  if (!stream || !stream->source || stream->dataLength < 0) return nullptr;
  int32_t length = 0;
  uint8_t* data = readRawStream(stream, &length);
  if (!data || length <= 0) {
    memFree(data);
    return nullptr;
  }
  if (!stream->plainData && securityFilter[0] && security) {
    int32_t outSize = security->outputLength(length);
    uint8_t* out = outSize >= 0 ? static_cast<uint8_t*>(memAlloc(static_cast<size_t>(outSize) + 1)) : nullptr;
    if (!out) {
      memFree(data);
      return nullptr;
    }
    int32_t decrypted = 0;
    const bool ok = security->decryptStream(stream->objNum, stream->gen, &stream->dict, data, length, out, &decrypted);
    memFree(data);
    // Data the handler holds no key for (an embedded file of a document
    // opened without its password) is unreadable, not empty.
    if (!ok) {
      memFree(out);
      return nullptr;
    }
    data = out;
    length = decrypted < 0 ? 0 : decrypted > outSize ? outSize : decrypted;
    data[length] = 0;
  }
  *outLength = length;
  return data;
}

StreamFilter* PdfDocument::openStreamReader(const PdfStream* stream, int64_t* encodedLength, Status* status) {
  if (status) *status = Status::ok;
  if (encodedLength) *encodedLength = 0;
  int32_t length = 0;
  uint8_t* data = readDecryptedStream(stream, &length);
  if (!data) return nullptr;
  if (encodedLength) *encodedLength = length;
  const int64_t budget = decodeBudget(decodeLimits, length);

  const PdfObject* fv = dictFind(&stream->dict, "Filter");
  PdfValue filter;
  if (fv) resolveInto(this, filter.get(), fv);
  // A Filter that is null (or names a missing object) is no Filter.
  if (filter->kind == KIND_NULL) return new StreamFilter(data, length, 0, FILTER_NONE);

  std::unique_ptr<StreamFilter> result;
  if (const char* name = filterName(filter.get())) {
    PdfValue parms;
    if (const PdfObject* pv = dictFind(&stream->dict, "DecodeParms")) resolveInto(this, parms.get(), pv);
    result.reset(createStreamFilter(this, data, length, name, parms->kind == KIND_DICT ? parms->dict : nullptr));
  } else if (filter->kind == KIND_ARRAY && filter->array && filter->array->count == 0) {
    result = std::make_unique<StreamFilter>(data, length, 0, FILTER_NONE);
  } else if (filter->kind == KIND_ARRAY && filter->array) {
    PdfValue parmsArray;
    if (const PdfObject* pv = dictFind(&stream->dict, "DecodeParms")) resolveInto(this, parmsArray.get(), pv);
    const PdfArray* parmList = parmsArray->kind == KIND_ARRAY ? parmsArray->array : nullptr;
    const PdfArray* names = filter->array;
    for (int32_t i = 0; i < names->count; i++) {
      if (i > 0) {
        // Drain the previous filter into the input of the next one.
        length = stream->decodedSizeHint > 0 && stream->decodedSizeHint <= kMaxChainBytes ? stream->decodedSizeHint : 0;
        data = drainFilter(result.get(), kMaxChainBytes, &length, DrainEnd::firstShortRead, budget);
        result.reset();
        if (!data) {
          if (length < 0 && status) *status = Status::limit;
          break;
        }
      }
      PdfValue name, parms;
      resolveInto(this, name.get(), &names->items[i]);
      if (parmList && i < parmList->count) resolveInto(this, parms.get(), &parmList->items[i]);
      const char* text = filterName(name.get());
      if (text) {
        // Past the first filter the input is decoded data, which may be far
        // larger than the stream's bytes: what the chain may deliver in all
        // bounds each later filter's work.
        result.reset(createStreamFilter(this, data, length, text, parms->kind == KIND_DICT ? parms->dict : nullptr,
                                        i > 0 ? budget : 0));
      } else {
        memFree(data);  // a filter entry that names nothing
      }
      name.reset();
      parms.reset();
      if (!result) break;
    }
  } else {
    memFree(data);
  }
  return result.release();
}

Status PdfDocument::decodeStream(const PdfStream* stream, int32_t maxLength, uint8_t** data, int32_t* length) {
  *data = nullptr;
  *length = 0;
  int64_t encoded = 0;
  Status chain = Status::ok;
  std::unique_ptr<StreamFilter> reader(openStreamReader(stream, &encoded, &chain));
  if (!reader) {
    if (chain != Status::ok) return chain;
    // Empty data decodes to nothing, whatever the filters: an answer, not a
    // failure. The block keeps "decoded" meaning "data to free".
    int32_t rawLength = 0;
    bool empty = false;
    memFree(rawStreamBytes(this, stream, &rawLength, &empty));
    if (!empty) return Status::failed;
    *data = static_cast<uint8_t*>(memAlloc(1));
    if (!*data) return Status::noMemory;
    **data = 0;
    return Status::ok;
  }
  int32_t got = 0;
  uint8_t* bytes =
      drainFilter(reader.get(), maxLength, &got, DrainEnd::emptyRead, decodeBudget(decodeLimits, encoded));
  reader.reset();
  if (!bytes) return got < 0 ? Status::limit : Status::noMemory;
  *data = bytes;
  *length = got;
  return Status::ok;
}

}  // namespace vex
