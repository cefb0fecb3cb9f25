// Turning a filter name and its DecodeParms dictionary into one decoding
// filter: createStreamFilter for stream objects (DecodeParms values may be
// indirect, JBIG2Globals names a stream), createInlineImageFilter for inline
// images (direct values only).
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/pdf_object.h"
#include "filters/stream_filter.h"

namespace vex {

// What filter creation needs from the document that holds the stream: its
// indirect objects and readers over its streams. A null resolver makes
// references count as missing keys and leaves JBIG2Globals unread.
class FilterResolver {
 public:
  virtual ~FilterResolver() = default;
  // Fills *out (a valid value, cleared first) with the object; false (and a
  // null value) when it cannot be loaded.
  virtual bool loadIndirect(int32_t objNum, int32_t gen, PdfObject* out) = 0;
  // A reader delivering the stream's decoded data (deleted by the caller),
  // or null.
  virtual StreamFilter* openStreamReader(const PdfStream* stream) = 0;
};

// A filter over data (a memAlloc block whose ownership passes to the call)
// for the filter called name (full or short form), with its DecodeParms
// (may be null). Null for an unknown name, with data freed. outputBudget,
// when positive, is the most bytes the filter's output may take (what the
// stream's own bytes may decode to): a filter that decodes whole before its
// first read (JBIG2) gives up on anything larger instead of decoding it.
StreamFilter* createStreamFilter(FilterResolver* document, uint8_t* data, int32_t length, const char* name,
                                 const PdfDict* decodeParms, int64_t outputBudget = 0);

// The same for any other document type offering getIndirectObject(result,
// num, gen) and openStreamReader(stream).
template <typename Document>
class DocumentFilterResolver final : public FilterResolver {
 public:
  explicit DocumentFilterResolver(Document* document) : doc_(document) {}
  bool loadIndirect(int32_t objNum, int32_t gen, PdfObject* out) override {
    doc_->getIndirectObject(out, objNum, gen);
    return out->kind != KIND_NULL;
  }
  StreamFilter* openStreamReader(const PdfStream* stream) override { return doc_->openStreamReader(stream); }

 private:
  Document* doc_;
};

template <typename Document>
  requires(!std::is_base_of_v<FilterResolver, Document>)
StreamFilter* createStreamFilter(Document* document, uint8_t* data, int32_t length, const char* name,
                                 const PdfDict* decodeParms, int64_t outputBudget = 0) {
  if (!document)
    return createStreamFilter(static_cast<FilterResolver*>(nullptr), data, length, name, decodeParms, outputBudget);
  DocumentFilterResolver<Document> resolver(document);
  return createStreamFilter(static_cast<FilterResolver*>(&resolver), data, length, name, decodeParms, outputBudget);
}

// A filter borrowing data (the caller keeps it) for an inline image; a null
// name gives the plain reader. Null for null data, a length of 0 or an
// unknown name.
StreamFilter* createInlineImageFilter(const uint8_t* data, int32_t length, const char* name,
                                      const PdfDict* decodeParms);

// DecodeParms values as the factories read them. Integers as they are,
// reals rounded to the nearest integer (halves upward); with a resolver an
// indirect value is loaded first; anything else gives the default.
int32_t decodeParmInt(FilterResolver* document, const PdfDict* parms, const char* key, int32_t defaultValue);
// Booleans give their truth value, anything else false.
bool decodeParmFlag(FilterResolver* document, const PdfDict* parms, const char* key);

}  // namespace vex
