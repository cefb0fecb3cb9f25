// The page-size cache: one record per page, in page order, with the page's
// displayed width and height in hundredths of a unit, and the largest pair
// over all pages. It has its own mutex so that size readers do not wait for
// the document mutex; that mutex is always taken after the document mutex.
#pragma once

#include <pthread.h>

#include <cstdint>

// A record whose width or height is not positive is unknown; a zero-filled
// record is the unknown record.
struct PageSizeRecord {
  int32_t objNum;    // page object number; 0 for records made by an insert
  int32_t reserved;  // always 0
  int32_t width;
  int32_t height;
};

struct PageSizeCache {
  int32_t count;  // 0: not built
  PageSizeRecord* records;  // memCalloc block of count records, or null
  int32_t maxWidth;         // 0 and 0: recompute from the records
  int32_t maxHeight;
  pthread_mutex_t mutex;
  int32_t busy;
};
