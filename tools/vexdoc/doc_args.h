// Argument and open helpers shared by the document commands of the vexdoc
// tool.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "open_options.h"
#include "security/security_handler.h"

namespace vex {

// Parses "FILE N [GEN]" (flags starting with "--" are skipped). False with a
// message on stderr when the numbers are missing or not numbers.
bool parseObjectArgs(const std::vector<std::string>& args, std::string* path, int* num, int* gen);

// Opens path without a password; false (message on stderr) unless the open
// succeeded.
bool openForCommand(DocumentFile* file, const std::string& path);

// A document opened with the security options of the command line. The
// handler outlives the document that uses it.
struct CommandDocument {
  std::unique_ptr<SecurityHandler> handler;
  // The services the document gets (null: none installed).
  const EngineContext* engine = nullptr;
  DocumentFile file;
  int code = OPEN_CODE_NO_FILE;

  // Takes the security options out of args and makes the handler; false
  // with a message on stderr when they are unusable.
  bool takeOptions(std::vector<std::string>* args);
  // Opens path: the open code the application would see. With report, a
  // failure is told on stderr.
  int open(const std::string& path, bool report);
};

}  // namespace vex
