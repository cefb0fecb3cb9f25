// Reading a document in bulk, for the command-line tool, the benchmark and
// the tests: every object the cross-reference data lists, and the decoded
// data of one stream.
#pragma once

#include <cstdint>

#include "document/file/pdf_document.h"
#include "document/file/xref_entry.h"

namespace vex {

// Loads every pending cross-reference section, then calls visit for every
// object number whose entry is known (in use, compressed, changed, repaired,
// provisional). Returns the number of such objects.
template <typename Visit>
int64_t forEachListedObject(PdfDocument* doc, Visit visit) {
  doc->loadAllPending();
  int64_t n = 0;
  for (int64_t i = 1; i < doc->xrefCount; i++) {
    if (doc->xref[i].type == XREF_UNKNOWN) continue;
    n++;
    visit(static_cast<int32_t>(i));
  }
  return n;
}

// The decoded data of a stream (memAlloc, NUL after it) and its length, or
// null when no reader can be made or the data passes the document's decode
// limits (PdfDocument::decodeStream). maxLength bounds the data kept.
uint8_t* decodeStreamData(PdfDocument* doc, const PdfStream* stream, int32_t maxLength, int32_t* length);

}  // namespace vex
