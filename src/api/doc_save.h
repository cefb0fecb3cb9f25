// Save As and Encrypt As of a document handle: the full rewrite of the
// writer run under the document mutex, after the save-time updates.
#pragma once

#include <cstdint>

namespace vex {

class DocHandle;
class EncryptorBase;
class IoStream;

// Save As under the document mutex: ModDate and ID of the source brought up
// to date, the copy written to output. encryptor: the document's own (the
// copy keeps its ID), or null for a plain copy.
int saveDocumentTo(DocHandle* handle, IoStream* output, EncryptorBase* encryptor);

// Encrypt As under the document mutex: the copy carries the new ID (the two
// 16-byte halves the encryptor was made with); the source's ID is left as
// it is.
int encryptDocumentTo(DocHandle* handle, IoStream* output, EncryptorBase* encryptor, const uint8_t id[32]);

}  // namespace vex
