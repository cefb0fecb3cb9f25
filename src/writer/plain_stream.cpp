#include "writer/plain_stream.h"

#include "base/mem.h"
#include "document/copy/object_copy.h"
#include "document/file/pdf_document.h"

namespace vex {

PlainStream::~PlainStream() {
  clearValue(&value);
  memory.close();
  memFree(data);
}

PdfObject* plainStreamFor(PdfDocument* doc, PdfObject* value, PlainStream* holder) {
  if (value == nullptr || value->kind != KIND_STREAM || value->stream == nullptr || doc == nullptr) return value;
  PdfStream* s = value->stream;
  const bool encrypted = !s->plainData && doc->securityFilter[0] && doc->security != nullptr;
  const bool fromFile = s->source != nullptr && s->source == doc->reader;
  // Data placed by the engine, or read from the file with a known length and
  // no encryption, are copied as they are.
  if (!fromFile || (!encrypted && s->dataLength > 0)) return value;
  if (s->dataLength < 0) return value;  // measured empty

  int32_t length = 0;
  uint8_t* raw = readStreamForCopy(doc, s, &length);
  if (raw == nullptr) return nullptr;
  if (!copyValue(&holder->value, value)) {
    memFree(raw);
    return nullptr;
  }
  holder->data = raw;
  holder->memory = MemoryStream(raw, length);
  PdfStream* c = holder->value.stream;
  c->source = &holder->memory;
  c->dataOffset = 0;
  c->dataLength = length;
  c->plainData = 1;
  dictSetInt(&c->dict, "Length", static_cast<int32_t>(c->dataLength));
  return &holder->value;
}

}  // namespace vex
