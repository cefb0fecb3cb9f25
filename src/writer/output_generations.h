// The generation every object of a full rewrite is written under, and the
// references of the written objects brought in line with it, so that each
// reference of the copy names exactly the object the engine read for it.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/pdf_object.h"

namespace vex {

class IoStream;

// The generation in the "N G obj" header at offset (0 when unreadable or
// above 65535). Moves the stream's position.
int32_t headerGeneration(IoStream* s, int64_t offset);

class OutputGenerations {
 public:
  // Room for numbers [0, count), none listed. False when out of memory.
  bool reset(int64_t count);
  // objNum is written (or kept in its object stream) under gen.
  void list(int32_t objNum, int32_t gen) {
    if (objNum > 0 && objNum < gens_.size()) gens_[objNum] = gen < 0 ? 0 : gen;
  }
  bool listed(int64_t objNum) const { return objNum > 0 && objNum < gens_.size() && gens_[objNum] >= 0; }
  int32_t gen(int64_t objNum) const { return listed(objNum) ? gens_[static_cast<int32_t>(objNum)] : 0; }

  // Every reference inside value (through arrays, dictionaries and stream
  // dictionaries) takes the generation its object is written under: the
  // reader finds objects by number alone, so a reference whose generation
  // differs from its object's still named that object. A reference to an
  // object the copy does not hold read as null and becomes null, so that it
  // cannot name a number the copy gives to something else.
  void alignReferences(PdfObject* value) const { align(value, 0); }

 private:
  void align(PdfObject* value, int32_t depth) const;
  GrowArray<int32_t> gens_;  // by object number; -1 not listed
};

}  // namespace vex
