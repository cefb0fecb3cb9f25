// vexdoc objects FILE: loads every object and decodes every stream, then
// prints the counts and the objects that failed.
#include <chrono>
#include <cstdio>

#include "api/document_file.h"
#include "base/mem.h"
#include "command.h"
#include "doc_args.h"

namespace vex {

namespace {

// Exercises the whole document: each listed object is loaded, streams are also decoded, and the
// tallies gathered by the callback are printed at the end. Objects and decoded data are freed
// within each step, so memory does not grow with the number of streams.
int runObjects(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  if (args.size() != 1) return commandError("usage: objects FILE");
  // Started before open, so time-ms includes opening the file as well as the walk.
  auto start = std::chrono::steady_clock::now();
  if (d.open(args[0], true) != OPEN_CODE_OK) return 1;
  PdfDocument* doc = d.file.doc();
  int64_t nulls = 0, streams = 0, undecodable = 0, bytes = 0;
  std::vector<int32_t> failed;
  int64_t listed = forEachListedObject(doc, [&](int32_t n) {
    PdfObject v;
    doc->getIndirectObject(&v, n, 0);
    // An object whose value really is null looks the same as one that failed to load, and is
    // counted and listed too.
    if (v.kind == KIND_NULL) {
      nulls++;
      failed.push_back(n);
    } else if (v.kind == KIND_STREAM && v.stream) {
      streams++;
      int32_t length = 0;
      uint8_t* data = decodeStreamData(doc, v.stream, 0x7FFFFFF0, &length);
      if (data) bytes += length;
      else undecodable++;
      memFree(data);
    }
    clearValue(&v);
  });
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("objects: %lld\nnull: %lld\nstreams: %lld\nundecodable: %lld\ndecoded-bytes: %lld\ntime-ms: %.1f\n",
              static_cast<long long>(listed), static_cast<long long>(nulls), static_cast<long long>(streams),
              static_cast<long long>(undecodable), static_cast<long long>(bytes), ms);
  if (!failed.empty()) {
    std::printf("null-objects:");
    // At most 50 numbers are shown: with 53 failures the line has the first 50 and ends in " ...".
    for (size_t i = 0; i < failed.size() && i < 50; i++) std::printf(" %d", failed[i]);
    std::printf(failed.size() > 50 ? " ...\n" : "\n");
  }
  return 0;
}

CommandRegistration reg({"objects", "FILE [--password P]", "load every object and decode every stream; print counts and failures",
                         runObjects});

}  // namespace

}  // namespace vex
