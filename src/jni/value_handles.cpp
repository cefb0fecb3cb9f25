#include "jni/value_handles.h"

#include <mutex>
#include <set>

#include "base/value_storage_watch.h"
#include "jni/jni_support.h"

namespace vex {

namespace {

struct Watched {
  std::mutex lock;
  std::set<uintptr_t> addresses;
};

// Never destroyed: values may be freed from other libraries' exit handlers.
Watched& watched() {
  static Watched* w = new Watched;
  return *w;
}

// Lock order: this lock, then the handle registry's; nothing frees values
// while holding either.
void storageGone(const PdfObject* first, int32_t count) {
  const uintptr_t from = reinterpret_cast<uintptr_t>(first);
  const uintptr_t to = from + static_cast<uintptr_t>(count) * sizeof(PdfObject);
  Watched& w = watched();
  std::lock_guard<std::mutex> hold(w.lock);
  for (auto it = w.addresses.lower_bound(from); it != w.addresses.end() && *it < to;) {
    forgetHandle(reinterpret_cast<const void*>(*it));
    it = w.addresses.erase(it);
  }
  if (w.addresses.empty()) setValueStorageWatch(nullptr);
}

}  // namespace

int64_t nestedValueHandle(PdfObject* value, const void* owner) {
  if (value == nullptr) return 0;
  Watched& w = watched();
  std::lock_guard<std::mutex> hold(w.lock);
  // Installed before the handle exists, so no free of its storage is missed.
  if (w.addresses.empty()) setValueStorageWatch(storageGone);
  w.addresses.insert(reinterpret_cast<uintptr_t>(value));
  return toHandle(value, owner);
}

int64_t watchedValueCount() {
  Watched& w = watched();
  std::lock_guard<std::mutex> hold(w.lock);
  return static_cast<int64_t>(w.addresses.size());
}

}  // namespace vex
