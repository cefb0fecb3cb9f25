// The cross-reference part of a written file: the classic table with its
// trailer, and the cross-reference stream object, both with 64-bit offsets.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/pdf_object.h"
#include "writer/output_sink.h"

namespace vex {

// The trailer keys shared by both forms.
struct TrailerValues {
  int32_t size = 0;
  const PdfObject* root = nullptr;     // written when not null
  const PdfObject* info = nullptr;     // written when not null
  const PdfObject* id = nullptr;       // written when not null
  const PdfObject* encrypt = nullptr;  // written when not null
  int64_t prev = 0;                    // written when not 0
};

// A subsection of listed objects.
struct XrefRun {
  int32_t first;
  int32_t count;
};

// Runs of listed object numbers.
struct XrefRunList {
  GrowArray<XrefRun> runs;

  // Lists objNum (ascending calls): extends the last run or starts one.
  // False when the list cannot grow.
  bool add(int32_t objNum);
  const XrefRun* data() const { return runs.data(); }
  int32_t size() const { return runs.size(); }
  // One past the last listed number (0 when empty).
  int32_t end() const { return runs.empty() ? 0 : runs[runs.size() - 1].first + runs[runs.size() - 1].count; }
};

// The largest offset a classic table row can hold (ten digits).
constexpr int64_t kMaxClassicOffset = 9999999999LL;

// "xref\r\n", the subsection headers and 20-byte rows ("%010lld %05d n\r\n"),
// "trailer\r\n" and the trailer dictionary. offsets and gens hold one value
// per listed object in run order. False when an offset does not fit the
// table (nothing is written then) or a write failed.
bool writeClassicXref(OutputSink* sink, const XrefRun* runs, int32_t runCount, const int64_t* offsets,
                      const int32_t* gens, const TrailerValues& trailer);

// The cross-reference stream object objNum (generation 0) with its data
// (compressed rows) and dictionary: Type XRef, Size, Index of the runs, W,
// Filter FlateDecode, Length and the trailer keys. Never encrypted.
bool writeXrefStreamObject(OutputSink* sink, int32_t objNum, const XrefRun* runs, int32_t runCount,
                           const int32_t widths[3], const uint8_t* data, int64_t length,
                           const TrailerValues& trailer);

// "startxref\n", the offset, "\n%%EOF\n".
void writeStartxref(OutputSink* sink, int64_t offset);

}  // namespace vex
