// The object behind an import handle: the import context and the source
// document's handle, looked up at every page so that a closed source ends
// the import. The destination owns the handle; its close frees the session.
#pragma once

#include <jni.h>

namespace vex {

class ImportContext;

struct ImportSession {
  ImportContext* context;
  jlong source;
};

// Frees the session of a destination that closes (its handle goes too).
void dropImportSession(ImportSession* session);

}  // namespace vex
