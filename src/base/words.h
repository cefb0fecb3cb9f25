// Word-array routines used on pixel rows and coefficient arrays. Counts are
// numbers of 32-bit words; a count of 0 or less does nothing. Destination and
// source regions must not overlap.
#pragma once

#include <cstdint>

namespace vex {

// Copies count words, first to last.
void copyWords(uint32_t* dest, const uint32_t* src, int32_t count);

// Stores value into count words.
void fillWords(uint32_t* dest, uint32_t value, int32_t count);

// dest[i] ^= value, in place.
void xorWords(uint32_t* dest, uint32_t value, int32_t count);

// dest[i] = factor * src[i], 32-bit wrapping product.
void scaleWords(uint32_t* dest, const uint32_t* src, uint32_t factor, int32_t count);

// dest byte i = low 8 bits of src word i.
void packWordsToBytes(uint8_t* dest, const uint32_t* src, int32_t count);

}  // namespace vex
