/*
 * Writes the end of a PDF file in either cross-reference form. XrefRunList folds ascending object
 * numbers into runs; writeClassicXref prints them as subsection headers, writeXrefStreamObject as
 * the /Index array. Both forms share putEncrypt and putIdAndInfo, which are split so that /Filter
 * can go between them and the dictionary keys stay sorted. Write failures collect in sink->ok,
 * which both writers return at the end.
 */
#include "writer/xref_output.h"

#include <cstdio>

#include "base/object_writer.h"

namespace vex {

// Adding 3, 4, 5 and 9 gives the runs {3, 3} and {9, 1}: a number joins the last run only when it
// is exactly first + count.
bool XrefRunList::add(int32_t objNum) {
  if (!runs.empty() && runs.back().first + runs.back().count == objNum) {
    runs.back().count++;
    return true;
  }
  return runs.append(XrefRun{objNum, 1});
}

namespace {

void putValue(OutputSink* sink, const PdfObject* v) {
  if (!writeObject(const_cast<PdfObject*>(v), sink->out, nullptr)) sink->ok = false;
}

// The keys that sort before "Filter": Encrypt.
void putEncrypt(OutputSink* sink, const TrailerValues& t) {
  if (!t.encrypt) return;
  sink->put("/Encrypt ");
  putValue(sink, t.encrypt);
}

// The keys go out in byte order, so /Index falls between /ID and /Info and the flag is tested
// twice. runs, runCount and length are read only when the flag is set; the classic trailer passes
// null and zeros.
void putIdAndInfo(OutputSink* sink, const TrailerValues& t, bool withIndexAndLength, const XrefRun* runs,
                  int32_t runCount, int64_t length) {
  if (t.id) {
    sink->put("/ID ");
    putValue(sink, t.id);
  }
  if (withIndexAndLength) {
    sink->put("/Index [");
    for (int32_t i = 0; i < runCount; i++) {
      if (i > 0) sink->put(" ");
      sink->putInt(runs[i].first);
      sink->put(" ");
      sink->putInt(runs[i].count);
    }
    sink->put("]");
  }
  if (t.info) {
    sink->put("/Info ");
    putValue(sink, t.info);
  }
  if (withIndexAndLength) {
    sink->put("/Length ");
    sink->putInt(length);
  }
  if (t.prev != 0) {
    sink->put("/Prev ");
    sink->putInt(t.prev);
  }
  if (t.root) {
    sink->put("/Root ");
    putValue(sink, t.root);
  }
  sink->put("/Size ");
  sink->putInt(t.size);
}

}  // namespace

bool writeClassicXref(OutputSink* sink, const XrefRun* runs, int32_t runCount, const int64_t* offsets,
                      const int32_t* gens, const TrailerValues& trailer) {
  // Every row is checked before the first put, so a value too wide for its column returns false
  // with the sink untouched.
  int64_t listed = 0;
  for (int32_t r = 0; r < runCount; r++) listed += runs[r].count;
  for (int64_t i = 0; i < listed; i++) {
    if (offsets[i] < 0 || offsets[i] > kMaxClassicOffset || gens[i] < 0 || gens[i] > 65535) return false;
  }
  sink->put("xref\r\n");
  // Runs on across the subsections, because offsets and gens are indexed by listed object, not by
  // object number.
  int64_t at = 0;
  for (int32_t r = 0; r < runCount; r++) {
    char line[48];
    int n = snprintf(line, sizeof line, "%d %d\r\n", runs[r].first, runs[r].count);
    sink->put(line, n);
    for (int32_t k = 0; k < runs[r].count; k++, at++) {
      // 10 + 1 + 5 + 1 + 1 + 2 = 20 bytes; offset 1234 with generation 0 gives "0000001234 00000
      // n".
      n = snprintf(line, sizeof line, "%010lld %05d n\r\n", static_cast<long long>(offsets[at]), gens[at]);
      sink->put(line, n);
    }
  }
  sink->put("trailer\r\n<<");
  putEncrypt(sink, trailer);
  putIdAndInfo(sink, trailer, false, nullptr, 0, 0);
  sink->put(">>");
  return sink->ok;
}

bool writeXrefStreamObject(OutputSink* sink, int32_t objNum, const XrefRun* runs, int32_t runCount,
                           const int32_t widths[3], const uint8_t* data, int64_t length,
                           const TrailerValues& trailer) {
  sink->putInt(objNum);
  sink->put(" 0 obj\n<<");
  putEncrypt(sink, trailer);
  sink->put("/Filter/FlateDecode");
  putIdAndInfo(sink, trailer, true, runs, runCount, length);
  sink->put("/Type/XRef/W [");
  for (int i = 0; i < 3; i++) {
    if (i > 0) sink->put(" ");
    sink->putInt(widths[i]);
  }
  sink->put("]>>\nstream\n");
  sink->put(data, length);
  // The line end before endstream is not part of the data and not counted in /Length.
  sink->put("\nendstream\nendobj\n");
  return sink->ok;
}

void writeStartxref(OutputSink* sink, int64_t offset) {
  sink->put("startxref\n");
  sink->putInt(offset);
  sink->put("\n%%EOF\n");
}

}  // namespace vex
