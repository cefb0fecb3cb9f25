#include "writer/plain_stream.h"

#include "base/mem.h"
#include "document/pdf_document.h"
#include "security/security_handler.h"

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
  uint8_t* raw = doc->readRawStream(s, &length);
  if (raw == nullptr && length != 0) return nullptr;
  if (encrypted && raw != nullptr && length > 0) {
    int32_t room = doc->security->outputLength(length);
    uint8_t* out = room >= 0 ? static_cast<uint8_t*>(memAlloc(static_cast<size_t>(room) + 1)) : nullptr;
    if (out == nullptr) {
      memFree(raw);
      return nullptr;
    }
    int32_t n = 0;
    doc->security->decryptStream(s->objNum, s->gen, &s->dict, raw, length, out, &n);
    memFree(raw);
    raw = out;
    length = n < 0 ? 0 : n > room ? room : n;
  }
  if (!copyValue(&holder->value, value)) {
    memFree(raw);
    return nullptr;
  }
  holder->data = raw;
  holder->memory = MemoryStream(raw, raw != nullptr ? length : 0);
  PdfStream* c = holder->value.stream;
  c->source = &holder->memory;
  c->dataOffset = 0;
  c->dataLength = raw != nullptr ? length : 0;
  c->plainData = 1;
  dictSetInt(&c->dict, "Length", static_cast<int32_t>(c->dataLength));
  return &holder->value;
}
