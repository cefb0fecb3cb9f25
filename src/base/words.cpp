#include "base/words.h"

namespace vex {

// Each routine runs a main loop over blocks of 8 words and a short tail; the
// block bodies are simple enough for the compiler to vectorise. No allocation,
// no locks: these run over every pixel row.

void copyWords(uint32_t* dest, const uint32_t* src, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (int k = 0; k < 8; ++k) dest[i + k] = src[i + k];
  for (; i < count; ++i) dest[i] = src[i];
}

void fillWords(uint32_t* dest, uint32_t value, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (int k = 0; k < 8; ++k) dest[i + k] = value;
  for (; i < count; ++i) dest[i] = value;
}

void xorWords(uint32_t* dest, uint32_t value, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (int k = 0; k < 8; ++k) dest[i + k] ^= value;
  for (; i < count; ++i) dest[i] ^= value;
}

void scaleWords(uint32_t* dest, const uint32_t* src, uint32_t factor, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (int k = 0; k < 8; ++k) dest[i + k] = factor * src[i + k];
  for (; i < count; ++i) dest[i] = factor * src[i];
}

void packWordsToBytes(uint8_t* dest, const uint32_t* src, int32_t count) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (int k = 0; k < 8; ++k) dest[i + k] = static_cast<uint8_t>(src[i + k]);
  for (; i < count; ++i) dest[i] = static_cast<uint8_t>(src[i]);
}

}  // namespace vex
