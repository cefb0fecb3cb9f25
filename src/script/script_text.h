// Text between standard UTF-8 and the engine's form of it: the engine keeps
// characters past U+FFFF as two surrogate halves of three bytes each (CESU-8),
// so its string lengths and indices count UTF-16 units.
#pragma once

#include <cstddef>

#include "base/mem_block.h"

namespace vex {

// Standard UTF-8 (surrogate halves already written as three bytes pass as
// they are) to the engine's form; length bytes in, *outLength bytes out plus
// a NUL. False when memory runs out or the text is too long.
[[nodiscard]] bool utf8ToEngineText(const char* text, size_t length, MemBlock<char>& out, size_t* outLength);

// The engine's form to standard UTF-8: a high half followed by a low half is
// joined into one four-byte character, a lone half stays three bytes, and
// U+0000 becomes C0 80 so the result stays one C string. False when memory
// runs out.
[[nodiscard]] bool engineTextToUtf8(const char* text, size_t length, MemBlock<char>& out);
// The same into out, which holds 2 * length + 1 bytes; the bytes written
// before the NUL.
size_t engineTextToUtf8Into(const char* text, size_t length, char* out);

}  // namespace vex
