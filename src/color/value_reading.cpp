// Reading numbers, names, arrays and stream data for the colour code.
#include "color/value_reading.h"

#include <memory>

#include "document/file/pdf_document.h"
#include "filters/stream_filter.h"

namespace vex {

// Turns PDF values, direct or behind a reference, into plain numbers, names, arrays and bytes. The
// readers go through direct, which hands back the given object itself or loads a reference into
// the holder by way of resolvedCopy. A value of the wrong kind comes back as 0, null or false, not
// as an error; only the stream reader returns a Status. A null input or a failed copy gives an
// empty value.
PdfValue resolvedCopy(PdfDocument* doc, const PdfObject* value) {
  PdfValue out;
  if (value == nullptr) return out;
  if (value->kind == KIND_REF) {
    if (doc != nullptr) doc->getIndirectObject(out.get(), value);
    return out;
  }
  if (!out.copyFrom(value)) out.reset();
  return out;
}

namespace {

// The value itself, or what a reference leads to (loaded into holder).
const PdfObject* direct(PdfDocument* doc, const PdfObject* value, PdfValue* holder) {
  if (value == nullptr || value->kind != KIND_REF) return value;
  *holder = resolvedCopy(doc, value);
  // The result points into holder, so it lasts only as long as the holder. Number readers can use
  // a local one because they return by value; readArray and readName need the caller's.
  return holder->get();
}

}  // namespace

Fixed26 readFixed(PdfDocument* doc, const PdfObject* value) {
  PdfValue holder;
  const PdfObject* v = direct(doc, value, &holder);
  if (v == nullptr) return 0;
  if (v->kind == KIND_INT) return fixedFromInt(v->intValue);
  if (v->kind == KIND_REAL) return v->real;
  return 0;
}

int32_t readWhole(PdfDocument* doc, const PdfObject* value) {
  PdfValue holder;
  const PdfObject* v = direct(doc, value, &holder);
  if (v == nullptr) return 0;
  if (v->kind == KIND_INT) return v->intValue;
  if (v->kind == KIND_REAL) {
    const int64_t r = fixedRound(v->real);
    return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
  }
  return 0;
}

const PdfArray* readArray(PdfDocument* doc, const PdfObject* value, PdfValue* holder) {
  const PdfObject* v = direct(doc, value, holder);
  return v != nullptr && v->kind == KIND_ARRAY ? v->array : nullptr;
}

bool readFixedArray(PdfDocument* doc, const PdfObject* value, Fixed26* out, int32_t count) {
  PdfValue holder;
  const PdfArray* a = readArray(doc, value, &holder);
  if (a == nullptr || a->count != count) return false;
  // Only the array's length has been checked by now. Each item is resolved separately, and one
  // that is not a number is stored as 0.
  for (int32_t i = 0; i < count; ++i) out[i] = readFixed(doc, &a->items[i]);
  return true;
}

const char* readName(PdfDocument* doc, const PdfObject* value, PdfValue* holder) {
  const PdfObject* v = direct(doc, value, holder);
  return v != nullptr && v->kind == KIND_NAME ? v->name : nullptr;
}

Status readStreamData(PdfDocument* doc, const PdfStream* stream, int32_t maxLength, int32_t sizeHint,
                      MemBlock<uint8_t>* data, int32_t* length) {
  *length = 0;
  // Cleared before the first check, so a failing call leaves no old data behind.
  data->reset();
  if (doc == nullptr || stream == nullptr) return Status::failed;
  std::unique_ptr<StreamFilter> reader(doc->openStreamReader(stream));
  if (!reader) return Status::failed;
  // got carries the capacity guess in and the byte count out; a negative hint counts as none.
  int32_t got = sizeHint > 0 ? sizeHint : 0;
  data->reset(readStreamFully(reader.get(), maxLength, &got));
  if (!*data) return Status::noMemory;
  *length = got;
  return Status::ok;
}

}  // namespace vex
