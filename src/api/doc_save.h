// Save As and Encrypt As of a document handle: the full rewrite of the
// writer run under the document mutex, after the save-time updates.
#pragma once

#include <cstdint>

namespace vex {

class DocHandle;
class EncryptorBase;
class IoStream;
struct SignaturePlaceholder;

// The preparation of an incremental save, under the document mutex the
// caller holds (Save and signing share it): pending sections loaded, fonts
// finished, the header raised to 1.5 for an xref-stream file that carries no
// signature, ModDate and ID brought up to date, the PDF/A intent, the
// cached catalog refreshed. False when the fonts could not be finished
// (nothing of the file changed).
bool prepareIncrementalSave(DocHandle* handle);
// The incremental writer that fits the document, after the preparation;
// with a placeholder, the update carries that signature dictionary.
int writeIncrementalUpdate(DocHandle* handle, EncryptorBase* encryptor, SignaturePlaceholder* placeholder);

// Save As under the document mutex: ModDate and ID of the source brought up
// to date, the copy written to output. encryptor: the document's own (the
// copy keeps its ID), or null for a plain copy.
int saveDocumentTo(DocHandle* handle, IoStream* output, EncryptorBase* encryptor);

// Encrypt As under the document mutex: the copy carries the new ID (the two
// 16-byte halves the encryptor was made with); the source's ID is left as
// it is.
int encryptDocumentTo(DocHandle* handle, IoStream* output, EncryptorBase* encryptor, const uint8_t id[32]);

}  // namespace vex
