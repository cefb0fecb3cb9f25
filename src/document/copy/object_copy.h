// The copying engine behind page import (from one document into another)
// and annotation cloning (within one document). A copy maps every source
// object number to the number of its copy once, so shared objects are copied
// once and reference cycles end. Copies are made from an explicit work list,
// never by recursion over references, so chains of any length are walked
// with a flat stack.
//
// A reference met while rewriting gets its copy's number at once (reserved
// in the map, copied when the work list reaches it). A copy that fails
// leaves a null object under its reserved number, so references to it read
// as null and never point at a number with no object behind it.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// One 32-bit entry per source object number: 0 not copied, else the number
// of the copy. Grows zero-filled to ((n + 256) rounded down to a multiple of
// 256) entries when a number n does not fit.
struct ObjectNumberMap {
  int32_t* numbers = nullptr;
  int32_t size = 0;

  ObjectNumberMap() = default;
  ~ObjectNumberMap() { reset(); }
  ObjectNumberMap(const ObjectNumberMap&) = delete;
  ObjectNumberMap& operator=(const ObjectNumberMap&) = delete;

  // Zero-filled room for count entries; false when it cannot be allocated.
  bool init(int64_t count);
  void reset();
  // The entry of n (grown when needed), or null when it cannot grow.
  int32_t* slot(int32_t n);
  int32_t lookup(int32_t n) const { return n >= 0 && n < size ? numbers[n] : 0; }
};

enum CopyMode : int32_t {
  COPY_IMPORT = 0,  // into another document: stream data through the cache file or memory
  COPY_CLONE = 1,   // within the document: stream data in memory, pages shared
};

class ObjectCopier {
 public:
  ObjectCopier(PdfDocument* destination, PdfDocument* source, ObjectNumberMap* map, CopyMode mode);
  ~ObjectCopier();
  ObjectCopier(const ObjectCopier&) = delete;
  ObjectCopier& operator=(const ObjectCopier&) = delete;

  // Page numbers reserved by destination arrays (import only) are added to
  // this list when given.
  void setPageReservations(GrowArray<int32_t>* list);

  // Rewrites every reference inside the dictionary or array to its copy's
  // number. strict: a reference to object 0 fails the walk (false) and
  // stops it; otherwise it becomes null and the walk goes on.
  bool rewriteDict(PdfDict* dict, bool strict);
  bool rewriteArray(PdfArray* array, bool strict);

  // The copy number of a source object, reserved and queued when it has
  // none; 0 when the reference must be written as null (no such object, or
  // no memory).
  int32_t reserve(int32_t objNum, int32_t gen);
  // Reserves dstNum for objNum (already taken by the caller) and queues the
  // copy.
  bool queue(int32_t objNum, int32_t gen, int32_t dstNum);

  // Copies every queued object. Returns false when the copy of watchNum (if
  // one was queued) failed.
  bool drain(int32_t watchNum);

  // A new object number in the destination; 0 when none can be had.
  int32_t takeNumber();

 private:
  struct Pending {
    int32_t objNum;
    int32_t gen;
    int32_t dstNum;
  };
  bool rewriteDictAt(PdfDict* dict, bool strict, int32_t depth);
  bool rewriteArrayAt(PdfArray* array, bool strict, int32_t depth);
  bool rewriteItem(PdfObject* item, bool strict, int32_t depth);
  bool copyOne(const Pending& p);
  bool copyStreamData(PdfObject* value, int32_t dstNum);
  bool isPageObject(int32_t objNum, int32_t gen);
  void reservePage(PdfObject* item);

  PdfDocument* dest;
  PdfDocument* src;
  ObjectNumberMap* map;
  CopyMode mode;
  GrowArray<Pending> pending;  // a stack: the latest reservation is copied first
  GrowArray<int32_t>* reservedList = nullptr;
};

// The raw data of a stream for copying, decrypted with the source's
// handler when the source is encrypted and the data is not plain. A memAlloc
// block with a NUL after it (also for empty data), or null on failure.
uint8_t* readStreamForCopy(PdfDocument* src, const PdfStream* stream, int32_t* length);

}  // namespace vex
