// Full rewrite for Save As and Encrypt As: every object reachable from the
// catalog and Info, from the file or the changed-object table, under its own
// number and generation, then one compressed cross-reference stream. The
// source's file is not changed.
#pragma once

#include <cstdint>

namespace vex {

class EncryptorBase;
class PdfDocument;

// Writes the copy of source into out's document (the output context: its
// reader is the output stream, which must be readable, writable and
// positionable; its id, when set, is written as the ID; its PDF/A flag asks
// for an output intent update behind the copy). With encryptor, every
// string and stream is encrypted and its Encrypt dictionary written.
// SAVE_DONE, or SAVE_FAILED when a write or an allocation failed.
int saveFull(PdfDocument* source, PdfDocument* out, EncryptorBase* encryptor);

}  // namespace vex
