// A content stream compiled once into operator tokens: operands live in
// chunks that never move so that tokens can point straight at them, and
// inline images are kept as pre-parsed items. Filled by parseContent,
// replayed by replayContent, released by freeCompiledContent.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/pdf_object.h"

namespace vex {

class PdfImage;
struct CompiledContent;

// Chunks hold at most kChunkSlots entries. The first chunks of a content are
// small and each next one twice as large: the many short streams of a page
// (annotation icons, form appearances) stay small.
constexpr int32_t kChunkSlots = 512;
constexpr int32_t kFirstChunkSlots = 32;
// An operation takes at most this many operands.
constexpr int32_t kMaxOperands = 32;

// One block each: the header, then `capacity` entries.
struct OperandChunk {
  OperandChunk* next;
  PdfObject* slots;  // the block's own entries
  // One more than the highest slot ever written: capacity in every chunk but
  // the last.
  int32_t count;
  int32_t capacity;
};

// Something a device hangs on a token (the character extractor keeps the
// rebuilt text of an operation here); deleted with the content.
class TokenAttachment {
 public:
  virtual ~TokenAttachment() = default;
};

struct OperatorToken {
  uint8_t op;            // index into the operator table
  uint8_t operandCount;  // 0..32
  uint16_t firstOperand;  // slot of the first operand; for BI the inline-image item
  union {
    OperandChunk* chunk;       // chunk of the first operand
    CompiledContent* content;  // BI: the content that holds the item
  };
  // Set after compilation (the only part of compiled content that changes
  // while it is replayed), so mutable through the const tokens of a run.
  mutable TokenAttachment* attachment;
};

struct OperatorChunk {
  OperatorChunk* next;
  OperatorToken* tokens;  // the block's own entries
  mutable uint16_t hasAttachments;  // 1: free the attachments with the chunk
  uint16_t count;
  uint16_t capacity;
};

// A zeroed chunk of capacity entries (1..kChunkSlots) in one block freed by
// memFree; null when out of memory. The capacity that follows `previous`
// (kFirstChunkSlots after none).
OperandChunk* newOperandChunk(int32_t capacity);
OperatorChunk* newOperatorChunk(int32_t capacity);
int32_t nextChunkCapacity(int32_t previous);

struct InlineImageItem {
  PdfImage* image = nullptr;  // made on first replay, owned
  PdfDict* dict = nullptr;    // copy of the inline dictionary, keys as written, owned
  uint8_t* data = nullptr;    // memAlloc block, owned
  int32_t length = 0;
};

struct CompiledContent {
  OperandChunk* firstOperands = nullptr;
  OperandChunk* lastOperands = nullptr;
  OperatorChunk* firstOperators = nullptr;
  OperatorChunk* lastOperators = nullptr;
  GrowArray<InlineImageItem> images;
};

// Releases every operand, chunk, attachment and inline image; the record
// stays the caller's, empty and reusable.
void freeCompiledContent(CompiledContent* content);

// Hangs an attachment on a token of the chunk, which owns it from then on
// (an attachment the token had is deleted). A token outside the chunk or a
// null chunk takes nothing: the attachment is deleted.
void attachToToken(const OperatorChunk* chunk, const OperatorToken* token, TokenAttachment* attachment);
// Deletes every attachment of the content; the tokens stay.
void dropAttachments(const CompiledContent* content);

// Number of tokens (walks the operator chunks).
int64_t countTokens(const CompiledContent* content);

// Walks the operand slots of one token: operand k (from 1) or null.
class OperandWalk {
 public:
  explicit OperandWalk(const OperatorToken* token);
  int32_t count() const { return count_; }
  // Operand k, 1 <= k <= count; null outside.
  const PdfObject* operand(int32_t k) const;
  const PdfObject* last() const { return operand(count_); }

 private:
  const PdfObject* items_[kMaxOperands];
  int32_t count_ = 0;
};

// The inline-image item of a BI token, or null.
InlineImageItem* inlineImageOf(const OperatorToken* token);

}  // namespace vex
