// A growable array whose growth can fail without exceptions: append and
// reserve report an allocation failure and leave the array as it was. It
// replaces hand-kept pointer/count/capacity triples, with the same layout
// (block pointer, 32-bit count, 32-bit capacity). Items are moved when the
// block grows, and the room past the items is zero-filled; counts stay
// within int32_t like every count of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "base/mem.h"

namespace vex {

template <typename T>
class GrowArray {
 public:
  GrowArray() = default;
  ~GrowArray() { clear(); }
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;
  GrowArray(GrowArray&& o) noexcept : items_(o.items_), count_(o.count_), capacity_(o.capacity_) {
    o.items_ = nullptr;
    o.count_ = o.capacity_ = 0;
  }
  GrowArray& operator=(GrowArray&& o) noexcept {
    if (this != &o) {
      clear();
      items_ = o.items_;
      count_ = o.count_;
      capacity_ = o.capacity_;
      o.items_ = nullptr;
      o.count_ = o.capacity_ = 0;
    }
    return *this;
  }

  int32_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  int32_t capacity() const { return capacity_; }
  T* data() { return items_; }
  const T* data() const { return items_; }
  T& operator[](int32_t i) { return items_[i]; }
  const T& operator[](int32_t i) const { return items_[i]; }
  T& back() { return items_[count_ - 1]; }
  T* begin() { return items_; }
  T* end() { return items_ + count_; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + count_; }

  // Room for at least n items; false when n is out of range or memory ran out.
  [[nodiscard]] bool reserve(int64_t n) {
    if (n <= capacity_) [[likely]] return true;
    return growTo(n);
  }

  // The common case (room left) stays inline at the call site; growing is
  // out of line.
  [[nodiscard]] bool append(const T& item) {
    if (count_ < capacity_) [[likely]] {
      new (items_ + count_) T(item);
      ++count_;
      return true;
    }
    T copy(item);  // item may live in the block that growing frees
    return appendGrowing(std::move(copy));
  }
  [[nodiscard]] bool append(T&& item) {
    if (count_ < capacity_) [[likely]] {
      new (items_ + count_) T(std::move(item));
      ++count_;
      return true;
    }
    T moved(std::move(item));
    return appendGrowing(std::move(moved));
  }
  // Copies n items (not from this array) to the end, growing the block to
  // exactly the new size when it is short; false (nothing added) when n is
  // negative or memory ran out.
  [[nodiscard]] bool appendRange(const T* items, int32_t n) {
    if (n < 0 || !reserve(int64_t{count_} + n)) return false;
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (n > 0) std::memcpy(static_cast<void*>(items_ + count_), items, static_cast<size_t>(n) * sizeof(T));
    } else {
      for (int32_t i = 0; i < n; ++i) new (items_ + count_ + i) T(items[i]);
    }
    count_ += n;
    return true;
  }
  template <typename... Args>
  [[nodiscard]] bool emplace(Args&&... args) {
    if (!grow()) return false;
    new (items_ + count_) T(std::forward<Args>(args)...);
    ++count_;
    return true;
  }
  // Inserts at index (clamped to 0..size), shifting later items up.
  [[nodiscard]] bool insertAt(int32_t index, T&& item) {
    if (!grow()) return false;
    if (index < 0) index = 0;
    if (index > count_) index = count_;
    new (items_ + count_) T();
    for (int32_t i = count_; i > index; --i) items_[i] = std::move(items_[i - 1]);
    items_[index] = std::move(item);
    ++count_;
    return true;
  }
  // Removes the item at index, shifting later items down; out of range: nothing.
  void removeAt(int32_t index) {
    if (index < 0 || index >= count_) return;
    for (int32_t i = index; i + 1 < count_; ++i) items_[i] = std::move(items_[i + 1]);
    destroyLast();
  }
  void popBack() {
    if (count_ > 0) destroyLast();
  }
  // Drops items past n (n >= size: nothing).
  void truncate(int32_t n) {
    while (count_ > n && count_ > 0) destroyLast();
  }
  // Hands the block (memFree it) to a new owner and leaves the array empty;
  // the room past the items stays zeroed, so byte text can end in a NUL.
  [[nodiscard]] T* release() {
    static_assert(std::is_trivially_destructible_v<T>, "items would not be destroyed");
    T* block = items_;
    items_ = nullptr;
    count_ = capacity_ = 0;
    return block;
  }
  // Destroys every item and frees the block.
  void clear() {
    if (items_ == nullptr) return;  // never held a block, or handed it on
    truncate(0);
    memFree(items_);
    items_ = nullptr;
    capacity_ = 0;
  }

 private:
  void destroyLast() {
    items_[--count_].~T();
    std::memset(static_cast<void*>(items_ + count_), 0, sizeof(T));
  }

  // Doubles from 8 so appends stay linear over the array's life.
  bool grow() {
    if (count_ < capacity_) [[likely]] return true;
    int64_t want = capacity_ < 8 ? 8 : static_cast<int64_t>(capacity_) * 2;
    if (want > INT32_MAX) want = INT32_MAX;
    if (want <= count_) return false;
    return growTo(want);
  }

  [[gnu::noinline]] bool appendGrowing(T&& item) {
    if (!grow()) return false;
    new (items_ + count_) T(std::move(item));
    ++count_;
    return true;
  }

  // Moves the items into a block of n > capacity_ items and zero-fills the
  // new room. Plain bytes-like items are resized in place where the
  // allocator can, and only the added room is cleared.
  [[gnu::noinline]] bool growTo(int64_t n) {
    if (n > INT32_MAX || static_cast<uint64_t>(n) > SIZE_MAX / sizeof(T)) return false;
    T* block;
    if constexpr (std::is_trivially_copyable_v<T>) {
      block = static_cast<T*>(memRealloc(items_, static_cast<size_t>(n) * sizeof(T)));
      if (block == nullptr) return false;
      std::memset(static_cast<void*>(block + capacity_), 0,
                  static_cast<size_t>(n - capacity_) * sizeof(T));
    } else {
      block = static_cast<T*>(memCalloc(static_cast<size_t>(n), sizeof(T)));
      if (block == nullptr) return false;
      for (int32_t i = 0; i < count_; ++i) {
        new (block + i) T(std::move(items_[i]));
        items_[i].~T();
      }
      memFree(items_);
    }
    items_ = block;
    capacity_ = static_cast<int32_t>(n);
    return true;
  }

  T* items_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace vex
