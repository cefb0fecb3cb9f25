// Releasing compiled content and walking the operands of a token.
#include "render/content/compiled_content.h"

#include "base/mem.h"
#include "render/content/image_access.h"

namespace vex {

namespace {

// A zeroed block of a header and n entries, the entries right after the
// header (both types keep 8-byte alignment there).
template <typename Chunk, typename Entry>
Chunk* newChunk(int32_t capacity, Entry* Chunk::*entries) {
  // The entries start at offset sizeof(Chunk) in the same block, so a header field that breaks
  // this alignment must fail to compile rather than misplace the cast below.
  static_assert(sizeof(Chunk) % alignof(Entry) == 0, "entries follow the header aligned");
  // The upper bound also lets newOperatorChunk narrow the capacity to uint16_t without loss. A
  // capacity out of range gives null, just as a failed allocation does.
  if (capacity < 1 || capacity > kChunkSlots) return nullptr;
  // Zeroing leaves next null, count 0 and each token's attachment null, so a fresh token can go
  // through delete or attachToToken without being set up first.
  void* block = memCalloc(1, sizeof(Chunk) + static_cast<size_t>(capacity) * sizeof(Entry));
  if (block == nullptr) return nullptr;
  Chunk* c = static_cast<Chunk*>(block);
  c->*entries = reinterpret_cast<Entry*>(static_cast<char*>(block) + sizeof(Chunk));
  return c;
}

}  // namespace

OperandChunk* newOperandChunk(int32_t capacity) {
  OperandChunk* c = newChunk(capacity, &OperandChunk::slots);
  if (c != nullptr) c->capacity = capacity;
  return c;
}

OperatorChunk* newOperatorChunk(int32_t capacity) {
  OperatorChunk* c = newChunk(capacity, &OperatorChunk::tokens);
  if (c != nullptr) c->capacity = static_cast<uint16_t>(capacity);
  return c;
}

// Doubles up to the cap: 0 gives 32, then 64, 128, 256 and 512, and 512 stays 512. Testing against
// half the cap first keeps the doubled value within kChunkSlots.
int32_t nextChunkCapacity(int32_t previous) {
  if (previous <= 0) return kFirstChunkSlots;
  return previous >= kChunkSlots / 2 ? kChunkSlots : previous * 2;
}

void freeCompiledContent(CompiledContent* content) {
  if (content == nullptr) return;
  for (OperandChunk* c = content->firstOperands; c != nullptr;) {
    OperandChunk* next = c->next;
    const int32_t n = c->count < c->capacity ? c->count : c->capacity;
    for (int32_t i = 0; i < n; ++i) clearValue(&c->slots[i]);
    memFree(c);
    c = next;
  }
  for (OperatorChunk* c = content->firstOperators; c != nullptr;) {
    OperatorChunk* next = c->next;
    // Tokens are visited only when the flag is set, so an attachment stored without attachToToken
    // would leak here.
    if (c->hasAttachments == 1) {
      for (int32_t i = 0; i < c->count; ++i) delete c->tokens[i].attachment;
    }
    memFree(c);
    c = next;
  }
  for (InlineImageItem& item : content->images) {
    deleteImage(item.image);
    if (item.dict != nullptr) {
      clearDict(item.dict);
      delete item.dict;
    }
    memFree(item.data);
  }
  content->images.clear();
  // With the lists null and the images cleared, a second call finds nothing to release.
  content->firstOperands = content->lastOperands = nullptr;
  content->firstOperators = content->lastOperators = nullptr;
}

// Takes ownership of the attachment on every path, so the caller must not use it after a rejected
// call. A null or empty chunk gives n = 0 and is rejected before its tokens are compared.
void attachToToken(const OperatorChunk* chunk, const OperatorToken* token, TokenAttachment* attachment) {
  const int32_t n = chunk != nullptr ? (chunk->count < chunk->capacity ? chunk->count : chunk->capacity) : 0;
  if (n == 0 || token < chunk->tokens || token >= chunk->tokens + n) {
    delete attachment;
    return;
  }
  // Hanging the same attachment on its token again must not delete it, or the token would keep a
  // dangling pointer.
  if (token->attachment != attachment) delete token->attachment;
  token->attachment = attachment;
  chunk->hasAttachments = 1;
}

void dropAttachments(const CompiledContent* content) {
  if (content == nullptr) return;
  for (const OperatorChunk* c = content->firstOperators; c != nullptr; c = c->next) {
    if (c->hasAttachments != 1) continue;
    for (int32_t i = 0; i < c->count && i < c->capacity; ++i) {
      delete c->tokens[i].attachment;
      // The token lives on, and a later attachToToken or release would delete the old pointer a
      // second time.
      c->tokens[i].attachment = nullptr;
    }
    c->hasAttachments = 0;
  }
}

int64_t countTokens(const CompiledContent* content) {
  int64_t n = 0;
  if (content == nullptr) return 0;
  for (const OperatorChunk* c = content->firstOperators; c != nullptr; c = c->next) n += c->count;
  return n;
}

OperandWalk::OperandWalk(const OperatorToken* token) {
  // For op 5 the union holds content, so chunk must not be read; count_ stays 0.
  if (token == nullptr || token->op == 5) return;  // BI names an image item, not operands
  const OperandChunk* chunk = token->chunk;
  int32_t slot = token->firstOperand;
  const int32_t n = token->operandCount <= kMaxOperands ? token->operandCount : kMaxOperands;
  while (count_ < n && chunk != nullptr) {
    // Operands may run over a chunk's end: with firstOperand 30, a count of 32 and four operands,
    // slots 30 and 31 are taken here and slots 0 and 1 from the next chunk. If the chain ends
    // early, count_ stays below the token's operandCount.
    if (slot >= chunk->count || slot >= chunk->capacity) {
      chunk = chunk->next;
      slot = 0;
      continue;
    }
    items_[count_++] = &chunk->slots[slot++];
  }
}

const PdfObject* OperandWalk::operand(int32_t k) const {
  // Entries of items_ past count_ are never initialised, so this check guards them; it also makes
  // last() null for a token without operands.
  if (k < 1 || k > count_) return nullptr;
  return items_[k - 1];
}

InlineImageItem* inlineImageOf(const OperatorToken* token) {
  // The op is tested before content is read, because other tokens keep a chunk pointer in that
  // union.
  if (token == nullptr || token->op != 5 || token->content == nullptr) return nullptr;
  GrowArray<InlineImageItem>& items = token->content->images;
  if (token->firstOperand >= items.size()) return nullptr;
  return &items[token->firstOperand];
}

}  // namespace vex
