// Compiling content-stream text into a CompiledContent: operands into the
// 512-slot chunks, operators as tokens, inline images as items. No
// resources are resolved and nothing is drawn.
#pragma once

#include <atomic>
#include <cstdint>

namespace vex {

class ParseBuffer;
class StreamFilter;
struct CompiledContent;

// Results besides 0 (the input ended normally).
constexpr int32_t kParseStopped = -1;  // cancelled, 33 operands, or out of memory
constexpr int32_t kParseBadToken = -2;  // text that is neither a value nor an operator

// Appends the tokens of the whole input. `cancel` (or null) is read after
// every token; bit value 2 stops the parse with -1. On -1 or -2 what was
// appended stays (the caller frees it). The content must be empty.
int32_t parseContent(ParseBuffer* input, CompiledContent* content, const std::atomic<int32_t>* cancel);

// Parses text held in memory.
int32_t parseContentText(const uint8_t* text, int64_t length, CompiledContent* content,
                         const std::atomic<int32_t>* cancel);

// Reads the readers one after another (null entries skipped) as one text,
// with one space after each; 0 without doing anything when there is nothing
// to read. The readers stay the caller's.
int32_t compileContentStreams(StreamFilter** readers, int32_t count, CompiledContent* content,
                              const std::atomic<int32_t>* cancel);

}  // namespace vex
