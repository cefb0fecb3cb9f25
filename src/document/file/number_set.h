// A small set of object numbers, used by the walks over file data (name and
// number trees, outlines, action chains, export copies) to meet every
// indirect object at most once, so that reference cycles end and shared
// subtrees are not walked again and again. An open-addressing hash table:
// insertions and lookups take constant time however long the walk.
#pragma once

#include <cstdint>

namespace vex {

class ObjectNumberSet {
 public:
  ObjectNumberSet() = default;
  ~ObjectNumberSet();
  ObjectNumberSet(const ObjectNumberSet&) = delete;
  ObjectNumberSet& operator=(const ObjectNumberSet&) = delete;

  bool contains(int32_t objNum) const;
  // Adds objNum: true when it was not there yet. False when it was there,
  // for a number below 1 (no object), or when the set cannot grow (the walk
  // then stops, as if the object had been seen).
  bool insert(int32_t objNum);
  void erase(int32_t objNum);
  void clear();
  int32_t size() const { return count; }

 private:
  bool grow();
  int32_t* slots = nullptr;  // 0: empty
  int32_t count = 0;
  int32_t capacity = 0;  // a power of two, or 0
};

}  // namespace vex
