// Argument and open helpers shared by the document commands of the vexdoc
// tool.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "api/safe_file_writer.h"
#include "open_options.h"
#include "security/security_handler.h"

namespace vex {

// Parses "FILE N [GEN]" (flags starting with "--" are skipped). False with a
// message on stderr when the numbers are missing or not numbers.
bool parseObjectArgs(const std::vector<std::string>& args, std::string* path, int* num, int* gen);

// A document opened with the security options of the command line. The
// handler outlives the document that uses it.
struct CommandDocument {
  std::unique_ptr<SecurityHandler> handler;
  DocumentFile file;
  int code = OPEN_CODE_NO_FILE;

  // Takes the security options out of args and makes the handler; false
  // with a message on stderr when they are unusable.
  bool takeOptions(std::vector<std::string>* args);
  // Opens path: the open code the application would see. With report, a
  // failure is told on stderr.
  int open(const std::string& path, bool report, const EngineContext* engine = nullptr);
};

// OUT made as IN plus an incremental update, whole or not at all: IN's
// bytes are copied into a temporary file beside OUT, the document is opened
// over that copy (so its update is appended there and IN stays untouched),
// and only commit() renames the copy over OUT. A command that fails or is
// refused before it leaves OUT as it was, byte for byte, or absent. Declared
// before the CommandDocument, so that the copy outlives the document read
// from it.
class UpdateOutput {
 public:
  // Copies in and opens d's document over the copy with the command's
  // security options; false with a message (nothing at OUT changes).
  bool open(CommandDocument* d, const std::string& in, const std::string& out, const EngineContext* engine);
  // Appends the update (encrypted as the document is) and commits; false
  // with a message.
  bool save(CommandDocument* d);
  // Renames the copy over OUT (for an update written otherwise, as a
  // signature is); false with a message.
  bool commit();

 private:
  SafeFileWriter copy_;
  std::string out_;
};

}  // namespace vex
