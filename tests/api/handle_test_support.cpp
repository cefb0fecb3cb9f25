/*
 * Test helper that copies a source file into the scratch directory, opens the copy as a document
 * handle and saves it incrementally, a null handle meaning not open.
 */
#include "handle_test_support.h"

#include <vector>

#include "api/document_file.h"
#include "test_support.h"
#include "writer/incremental_save.h"

namespace vex {

namespace navtest {

// Members are destroyed in reverse order, so doc goes before the file it was opened on.
struct EditableCopy::Parts {
  FileStream file;
  DocumentFile doc;
};

EditableCopy::EditableCopy(const std::string& source, const std::string& name, SecurityHandler* handler,
                           const EngineContext* engine)
    : parts(new Parts()) {
  path = testsupport::scratchDir() + "/" + name;
  std::vector<uint8_t> bytes;
  // The steps stop at the first failure, leaving handle null so that ok() returns false.
  if (!testsupport::readFile(source, bytes) || !testsupport::writeFile(path, bytes.data(), bytes.size()) ||
      parts->file.open(path.c_str(), 2) != 0 || parts->doc.open(&parts->file, handler, engine) != OPEN_CODE_OK) {
    return;
  }
  handle = parts->doc.handle;
}

EditableCopy::~EditableCopy() { delete parts; }

bool EditableCopy::saveAndClose() {
  if (handle == nullptr) return false;
  PdfDocument* doc = &handle->core;
  const int result = prefersClassicXref(doc) ? saveIncremental(doc, nullptr, nullptr)
                                             : saveIncrementalXrefStream(doc, nullptr, nullptr);
  // The save must come first, since doc was reached through these parts; with handle cleared, a
  // second call returns false.
  delete parts;
  parts = new Parts();
  handle = nullptr;
  return result == SAVE_DONE;
}

}  // namespace navtest

}  // namespace vex
