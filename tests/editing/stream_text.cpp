/*
 * Resolves a value to a stream, decodes it and copies the bytes into a string, freeing the decoded
 * buffer here so that callers have nothing to release.
 */
#include "stream_text.h"

#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"

namespace vex {

std::string streamText(PdfDocument* doc, const PdfObject* ref) {
  PdfValue v;
  resolveInto(doc, v.get(), ref);
  if (v->kind != KIND_STREAM) return "(no stream)";
  uint8_t* data = nullptr;
  int32_t length = 0;
  if (!isOk(doc->decodeStream(v->stream, 1 << 20, &data, &length))) return "(undecodable)";
  std::string s(reinterpret_cast<char*>(data), static_cast<size_t>(length));
  memFree(data);
  return s;
}

}  // namespace vex
