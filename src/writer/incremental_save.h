// Incremental save: the changed objects appended to the document's own file
// behind its last revision, with a classic cross-reference table or a
// cross-reference stream, then startxref and %%EOF. A successful save is
// committed: the written objects become ordinary entries of the file and the
// next save appends behind this one, so the bytes of every earlier revision
// (signed ones included) are never touched again. The caller holds the
// document mutex.
#pragma once

#include <cstdint>

#include "base/object_writer.h"
#include "base/pdf_object.h"

namespace vex {

class EncryptorBase;
class PdfDocument;

// Signing's view of a save: the signature dictionary's object (written as a
// signature dictionary), and after the save a copy of it as written and the
// file positions of its ByteRange and Contents values.
struct SignaturePlaceholder {
  int32_t objNum = 0;
  int32_t gen = 0;
  PdfDict dict;
  SignatureSlots slots;
};

// Results of the writers.
enum : int {
  SAVE_FAILED = 0,  // a write, seek or allocation failed; the file's earlier revisions are intact
  SAVE_DONE = 1,    // written (also when nothing had changed)
};

// With encryptor (the document's own), every string and stream of the
// written objects is encrypted under its object number and generation.
int saveIncremental(PdfDocument* doc, EncryptorBase* encryptor, SignaturePlaceholder* placeholder);
int saveIncrementalXrefStream(PdfDocument* doc, EncryptorBase* encryptor, SignaturePlaceholder* placeholder);

// True when the classic writer fits the document: its header version is
// below 1.5, or its cross-reference data are tables only.
bool prefersClassicXref(const PdfDocument* doc);

// Loads every object the table knows (pending sections first) so that the
// loader repairs every wrong offset it meets; resets the repaired count.
void repairSweep(PdfDocument* doc);
// Offsets repaired since the last sweep beyond which a full rewrite sweeps
// first (an incremental update sweeps after any repair).
constexpr int32_t kRepairSweepThreshold = 10;

// True when the document carries signatures (AcroForm SigFlags bit 1, or a
// Perms dictionary): bytes of its earlier revisions must stay as they are.
bool hasSignatures(PdfDocument* doc);

}  // namespace vex
