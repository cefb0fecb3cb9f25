// vexdoc object FILE N [GEN]: object N in PDF syntax, written by the engine's
// writer (for a stream, its dictionary).
#include <cstdio>

#include "api/document_file.h"
#include "base/io_stream.h"
#include "base/object_writer.h"
#include "command.h"
#include "doc_args.h"

namespace vex {

namespace {

int runObject(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  std::string path;
  int num = 0, gen = 0;
  if (!parseObjectArgs(args, &path, &num, &gen)) return 1;
  if (d.open(path, true) != OPEN_CODE_OK) return 1;
  PdfObject value;
  d.file.doc()->getIndirectObject(&value, num, gen);
  GrowableMemoryStream out;
  if (value.kind == KIND_STREAM && value.stream) {
    writeDictionary(&value.stream->dict, &out, nullptr);
  } else {
    writeObject(&value, &out, nullptr);
  }
  clearValue(&value);
  if (out.end) std::fwrite(out.data, 1, out.end, stdout);
  std::fputc('\n', stdout);
  return 0;
}

CommandRegistration reg({"object", "FILE N [GEN] [--password P]", "print object N in PDF syntax (a stream's dictionary)", runObject});

}  // namespace

}  // namespace vex
