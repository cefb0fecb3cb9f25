// The page-size cache's record operations; each holds the cache mutex for
// its whole run and never takes the document mutex.
#include "document/pages/page_size_cache.h"

#include <cstring>

#include "base/mem.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"

namespace vex {

// Keeps an array of page sizes in step with the page order, so that sizes can be read without
// walking the page tree. Insert and remove shift the records behind the changed page, while store
// and refresh overwrite one in place. A count of 0 means not built, and insert then refuses.
// Remove, reset and resetMaximum set the maximum pair to 0, which asks for it to be recomputed.
int32_t PageSizeCache::insert(int32_t i, Fixed26 width, Fixed26 height) {
  if (count <= 0) return 0;
  MutexHold hold(&mutex);
  int32_t result = 0;
  const PageSizeRecord added = {0, 0, hundredths(width), hundredths(height)};
  if (count < INT32_MAX) {
    PageSizeRecord* grown =
        static_cast<PageSizeRecord*>(memCalloc(static_cast<size_t>(count) + 1, sizeof(PageSizeRecord)));
    if (grown != nullptr) {
      if (records != nullptr) {
        if (i < 0) i = 0;
        if (i > count) i = count;
        // With count 5 and i 2, records 0 and 1 stay, the new one lands at 2 and old 2 to 4 move
        // to 3 to 5.
        std::memcpy(grown, records, static_cast<size_t>(i) * sizeof(PageSizeRecord));
        grown[i] = added;
        std::memcpy(grown + i + 1, records + i, static_cast<size_t>(count - i) * sizeof(PageSizeRecord));
        memFree(records);
      } else {
        grown[0] = added;
      }
      records = grown;
      count += 1;
      result = 1;
    }
  }
  return result;
}

int32_t PageSizeCache::remove(int32_t i) {
  if (count <= 0) return 0;
  MutexHold hold(&mutex);
  int32_t result = 0;
  if (records != nullptr) {
    if (i < 0) i = 0;
    // An index at or past the end moves nothing; the smaller count alone then drops the last
    // record.
    if (i < count)
      std::memmove(records + i, records + i + 1, static_cast<size_t>(count - i - 1) * sizeof(PageSizeRecord));
    count -= 1;
    result = 1;
  }
  maxWidth = 0;
  maxHeight = 0;
  return result;
}

// Unlike store, this keeps the record's objNum.
void PageSizeCache::refresh(int32_t i, int32_t width, int32_t height) {
  MutexHold hold(&mutex);
  if (records != nullptr && i >= 0 && i < count) {
    records[i].width = width;
    records[i].height = height;
  }
}

void PageSizeCache::resetMaximum() {
  MutexHold hold(&mutex);
  maxWidth = 0;
  maxHeight = 0;
}

int32_t PageSizeCache::get(int32_t i, int32_t* width, int32_t* height) {
  MutexHold hold(&mutex);
  if (records != nullptr && i >= 0 && i < count) {
    *width = records[i].width;
    *height = records[i].height;
  } else {
    *width = 0;
    *height = 0;
  }
  return *width > 0 && *height > 0 ? 1 : 0;
}

void PageSizeCache::reset() {
  MutexHold hold(&mutex);
  memFree(records);
  records = nullptr;
  count = 0;
  maxWidth = 0;
  maxHeight = 0;
}

void PageSizeCache::store(int32_t i, int32_t objNum, int32_t width, int32_t height) {
  MutexHold hold(&mutex);
  if (records != nullptr && i >= 0 && i < count) records[i] = PageSizeRecord{objNum, 0, width, height};
}

}  // namespace vex
