// Marking walks over one document's object graph: markReachable marks what
// a full rewrite must write (everything reachable from a reference, the
// object streams holding them included); markObjectFlags marks objects with
// flag bits for the page tree's marking operation. Both walk an explicit work
// list, so chains of any length need no deep stack. No locks: the callers
// hold the document mutex.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// One 32-bit mark per object number (1 reached). The walk grows it,
// zero-filled, to ((n + 256) rounded down to a multiple of 256) entries when
// a number n does not fit.
struct ReachabilityMap {
  int32_t* marks = nullptr;  // memAlloc block of size entries
  int32_t size = 0;
};

// Flag bits per object number and a list of excluded numbers.
struct ObjectFlagMap {
  uint8_t* flags = nullptr;  // one byte per object number (size entries)
  int32_t size = 0;
  const int32_t* excluded = nullptr;
  int32_t excludedCount = 0;
};

enum : uint8_t {
  OBJECT_FLAG_REACHED = 1,
  OBJECT_FLAG_NOT_STREAM = 2,
};

void markReachable(PdfDocument* doc, ReachabilityMap* map, int32_t objNum, int32_t gen);
void markArrayReachable(PdfDocument* doc, ReachabilityMap* map, const PdfArray* array);
void markDictReachable(PdfDocument* doc, ReachabilityMap* map, const PdfDict* dict);

// Numbers 0, at or beyond the document's object count or the map's size,
// and excluded numbers are not marked.
void markObjectFlags(PdfDocument* doc, ObjectFlagMap* map, int32_t objNum, int32_t gen);
void markArrayFlags(PdfDocument* doc, ObjectFlagMap* map, const PdfArray* array);
void markDictFlags(PdfDocument* doc, ObjectFlagMap* map, const PdfDict* dict);

}  // namespace vex
