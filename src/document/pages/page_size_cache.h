// The page-size cache: one record per page, in page order, with the page's
// displayed width and height in hundredths of a unit, and the largest pair
// over all pages. It has its own mutex so that size readers do not wait for
// the document mutex; that mutex is always taken after the document mutex.
#pragma once

#include <mutex>

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

// A record whose width or height is not positive is unknown; a zero-filled
// record is the unknown record.
struct PageSizeRecord {
  int32_t objNum;    // page object number; 0 for records made by an insert
  int32_t reserved;  // always 0
  int32_t width;
  int32_t height;
};

struct PageSizeCache {
  // Adds a record for a new page at index i (clamped to 0..count) with the
  // size (Fixed26 width and height) rounded to hundredths: 1 added, 0 when
  // the cache is not built or the array cannot grow. Takes the cache mutex.
  int32_t insert(int32_t i, Fixed26 width, Fixed26 height);
  // Drops the record at i (clamped below; an index at or past the end drops
  // the last record) and resets the maximum pair: 1 removed, else 0.
  int32_t remove(int32_t i);
  // Record i gets the size (hundredths); nothing when not built or i is out
  // of range. Takes the cache mutex.
  void refresh(int32_t i, int32_t width, int32_t height);
  // Resets the maximum pair under the cache mutex.
  void resetMaximum();
  // Record i's size under the cache mutex: 1 when both are positive (else
  // 0 with 0 and 0 written for an index without a record).
  int32_t get(int32_t i, int32_t* width, int32_t* height);
  // Stores record i (page object number and size) when it exists.
  void store(int32_t i, int32_t objNum, int32_t width, int32_t height);
  // Forgets every record and the maximum (the page tree was read again):
  // the next reader counts and measures anew. Takes the cache mutex.
  void reset();

  int32_t count = 0;                  // 0: not built
  PageSizeRecord* records = nullptr;  // memCalloc block of count records, or null
  int32_t maxWidth = 0;               // 0 and 0: recompute from the records
  int32_t maxHeight = 0;
  std::mutex mutex;
  int32_t busy = 0;
};

}  // namespace vex
