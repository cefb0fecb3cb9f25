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

// Copies the bytes of one file into a new (or truncated) other: the start
// of an incremental update that must leave its input untouched.
bool copyFile(const std::string& from, const std::string& to);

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

}  // namespace vex
