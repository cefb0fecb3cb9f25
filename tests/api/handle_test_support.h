// Helpers of the tests of the document handle: documents built from object
// bodies and opened as handles, and scratch copies of files opened for
// writing and saved incrementally.
#pragma once

#include <string>

#include "api/doc_handle.h"
#include "nav_test_support.h"

namespace vex {

class SecurityHandler;

namespace navtest {

using BuiltDoc = BasicBuiltDoc<DocHandle>;

}  // namespace navtest

using OpenedHandle = BasicOpenedDoc<DocHandle>;

namespace navtest {

// A scratch copy of a file opened for reading and writing, saved
// incrementally with the writer the document calls for.
class EditableCopy {
 public:
  EditableCopy(const std::string& source, const std::string& name, SecurityHandler* handler = nullptr,
               const EngineContext* engine = nullptr);
  ~EditableCopy();
  bool ok() const { return handle != nullptr; }
  // Saves and closes; true when the writer reported success.
  bool saveAndClose();

  std::string path;
  DocHandle* handle = nullptr;

 private:
  struct Parts;
  Parts* parts;
};

}  // namespace navtest

}  // namespace vex
