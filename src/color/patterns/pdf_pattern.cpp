// The pattern factory and the loads of tiling and shading patterns.
#include "color/patterns/pdf_pattern.h"

#include <new>

#include "color/gstate/ext_gstate.h"
#include "color/shadings/pdf_shading.h"
#include "color/value_reading.h"
#include "document/file/pdf_document.h"
#include "document/file/value_readers.h"
#include "document/pages/pdf_resources.h"
#include "document/services/content_services.h"
#include "document/services/services.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

// Builds pattern objects from resource values in two steps. createPattern only resolves the value,
// picks the class and hands the resolved object over; load later reads the keys from that held
// object, with bit 0 of flags turning repeat calls away. For a tiling pattern, load compiles the
// content stream and binds the resources, so it needs a stream; for a shading pattern it builds
// the shading and an optional graphics state from either kind of object.
const PdfDict* dictOf(const PdfValue& v) {
  if (v.kind() == KIND_DICT) return v->dict;
  if (v.kind() == KIND_STREAM) return &v->stream->dict;
  return nullptr;
}

Fixed26 absFixed(Fixed26 v) { return v < 0 ? fixedWrapNeg(v) : v; }

}  // namespace

PdfPattern* createPattern(PdfDocument* doc, const PdfObject* value) {
  PdfValue resolved = resolvedCopy(doc, value);
  const PdfDict* d = dictOf(resolved);
  if (d == nullptr) return nullptr;
  PdfPattern* p;
  if (readWhole(doc, dictFind(d, "PatternType")) == PATTERN_TILING)
    p = new (std::nothrow) TilingPattern(doc);
  else
    p = new (std::nothrow) ShadingPattern(doc);
  if (p == nullptr) return nullptr;
  // The numbers come from the value as passed in, because the resolved copy stands for the target
  // and not for the reference.
  if (value != nullptr && value->kind == KIND_REF) {
    p->objNum = value->objNum;
    p->gen = value->gen;
  }
  // d was reached through resolved, so the move comes after the last use of d.
  p->object = std::move(resolved);
  return p;
}

TilingPattern::~TilingPattern() {
  // The content services made this object, so it is given back to them and not deleted here.
  if (content != nullptr) servicesOf(document).content()->deleteCompiledContent(content);
  content = nullptr;
  delete resources;
  resources = nullptr;
}

void TilingPattern::load() {
  if (flags & 1) return;
  // Set before any work, so a load that stops early is not tried again and a nested call returns
  // at once.
  flags |= 1;
  if (content != nullptr || object.kind() != KIND_STREAM || document == nullptr) return;
  StreamFilter* reader = document->openStreamReader(object->stream);
  // Without a reader the pattern keeps its constructor state: paint and tiling types 1, an empty
  // bbox and zero steps.
  if (reader == nullptr) return;
  ContentServices* services = servicesOf(document).content();
  content = services->newCompiledContent();
  if (content != nullptr) {
    StreamFilter* readers[1] = {reader};
    (void)services->compileContentStreams(readers, 1, content, nullptr);
  }
  delete reader;
  const PdfDict* d = &object->stream->dict;
  const int32_t paint = readWhole(document, dictFind(d, "PaintType"));
  const int32_t tiling = readWhole(document, dictFind(d, "TilingType"));
  // Replaces the constructor's types but keeps the loaded bit: PaintType 2 with TilingType 1 gives
  // 1 | 4 | 8 = 13.
  flags = (flags & 1) | ((paint & 3) << 1) | ((tiling & 3) << 3);
  rectSetEmpty(bbox);
  PdfValue holder;
  const PdfArray* box = readArray(document, dictFind(d, "BBox"), &holder);
  if (box != nullptr && box->count == 4) readRectArray(document, &bbox, dictFind(d, "BBox"));
  xStep = absFixed(readFixed(document, dictFind(d, "XStep")));
  yStep = absFixed(readFixed(document, dictFind(d, "YStep")));
  const PdfObject* m = dictFind(d, "Matrix");
  if (m != nullptr) readMatrixArray(document, &matrix, m);
  resources = new (std::nothrow) PdfResources();
  if (resources != nullptr) {
    const PdfObject* r = dictFind(d, "Resources");
    if (r != nullptr) resources->bind(document, r);
    resources->loadResources(document);
  }
}

ShadingPattern::~ShadingPattern() = default;

void ShadingPattern::load() {
  if (flags & 1) return;
  flags |= 1;
  const PdfDict* d = dictOf(object);
  if (d == nullptr) return;
  shading.reset(createShading(document, dictFind(d, "Shading")));
  if (shading) shading->load();
  const PdfObject* m = dictFind(d, "Matrix");
  if (m != nullptr) readMatrixArray(document, &matrix, m);
  const PdfObject* gs = dictFind(d, "ExtGState");
  if (gs != nullptr) {
    extGState.reset(new (std::nothrow) ExtGState());
    if (extGState) {
      initExtGState(extGState.get());
      parseExtGState(extGState.get(), document, gs);
    }
  }
}

}  // namespace vex
