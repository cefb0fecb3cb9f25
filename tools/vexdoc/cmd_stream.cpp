// vexdoc stream FILE N [GEN] [--raw]: the decoded (or raw) data of stream
// object N on stdout.
#include <cstdio>

#include "api/document_file.h"
#include "base/mem.h"
#include "command.h"
#include "doc_args.h"

namespace vex {

namespace {

int runStream(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  CommandDocument d;
  if (!d.takeOptions(&args)) return 1;
  bool raw = false;
  // This pass only notes --raw and refuses other options. It removes nothing, so parseObjectArgs
  // below is given the flag along with the rest.
  for (const std::string& a : args) {
    if (a == "--raw") raw = true;
    else if (a.rfind("--", 0) == 0) return commandError("unknown option " + a);
  }
  std::string path;
  int num = 0, gen = 0;
  if (!parseObjectArgs(args, &path, &num, &gen)) return 1;
  if (d.open(path, true) != OPEN_CODE_OK) return 1;
  PdfDocument* doc = d.file.doc();
  PdfObject value;
  doc->getIndirectObject(&value, num, gen);
  // The object may be of any kind, and only a stream has data to write. From the lookup on, each
  // way out clears value first.
  if (value.kind != KIND_STREAM || !value.stream) {
    clearValue(&value);
    return commandError("object " + std::to_string(num) + " is not a stream");
  }
  int32_t length = 0;
  uint8_t* data = nullptr;
  if (raw) {
    // Raw: still encoded, but decrypted as the document reads it.
    data = doc->readDecryptedStream(value.stream, &length);
  } else {
    Status status = doc->decodeStream(value.stream, 0x7FFFFFF0, &data, &length);
    if (!isOk(status)) {
      clearValue(&value);
      return commandError("stream " + std::to_string(num) + " cannot be decoded (" + statusName(status) + ")");
    }
  }
  // The bytes go out exactly as they are, with no newline added, so the output can be redirected
  // to a file. An empty stream writes nothing and still exits 0.
  if (data && length > 0) std::fwrite(data, 1, static_cast<size_t>(length), stdout);
  // The buffer belongs to this command in both modes and is freed here, apart from the object it
  // was read from.
  memFree(data);
  clearValue(&value);
  return 0;
}

CommandRegistration reg({"stream", "FILE N [GEN] [--raw] [--password P]", "write the decoded (or raw) data of stream N to stdout",
                         runStream});

}  // namespace

}  // namespace vex
