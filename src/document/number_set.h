// A small set of object numbers, used by the walks over file data (name and
// number trees, outlines, action chains) to meet every indirect object at
// most once, so that reference cycles end and shared subtrees are not walked
// again and again.
#pragma once

#include <cstdint>

class ObjectNumberSet {
 public:
  ObjectNumberSet() = default;
  ~ObjectNumberSet();
  ObjectNumberSet(const ObjectNumberSet&) = delete;
  ObjectNumberSet& operator=(const ObjectNumberSet&) = delete;

  bool contains(int32_t objNum) const;
  // Adds objNum: true when it was not there yet. False when it was there, or
  // when the set cannot grow (the walk then stops, as if it had been seen).
  bool insert(int32_t objNum);
  void erase(int32_t objNum);
  void clear();
  int32_t size() const { return count; }

 private:
  int32_t* items = nullptr;  // sorted ascending
  int32_t count = 0;
  int32_t capacity = 0;
};
