// Releasing compiled content and walking the operands of a token.
#include "render/content/compiled_content.h"

#include "base/mem.h"
#include "render/content/image_access.h"

namespace vex {

void freeCompiledContent(CompiledContent* content) {
  if (content == nullptr) return;
  for (OperandChunk* c = content->firstOperands; c != nullptr;) {
    OperandChunk* next = c->next;
    const int32_t n = c->count < kChunkSlots ? c->count : kChunkSlots;
    for (int32_t i = 0; i < n; ++i) clearValue(&c->slots[i]);
    memFree(c);
    c = next;
  }
  for (OperatorChunk* c = content->firstOperators; c != nullptr;) {
    OperatorChunk* next = c->next;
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
  content->firstOperands = content->lastOperands = nullptr;
  content->firstOperators = content->lastOperators = nullptr;
}

void attachToToken(const OperatorChunk* chunk, const OperatorToken* token, TokenAttachment* attachment) {
  const int32_t n = chunk != nullptr ? (chunk->count < kChunkSlots ? chunk->count : kChunkSlots) : 0;
  if (n == 0 || token < chunk->tokens || token >= chunk->tokens + n) {
    delete attachment;
    return;
  }
  if (token->attachment != attachment) delete token->attachment;
  token->attachment = attachment;
  chunk->hasAttachments = 1;
}

void dropAttachments(const CompiledContent* content) {
  if (content == nullptr) return;
  for (const OperatorChunk* c = content->firstOperators; c != nullptr; c = c->next) {
    if (c->hasAttachments != 1) continue;
    for (int32_t i = 0; i < c->count && i < kChunkSlots; ++i) {
      delete c->tokens[i].attachment;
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
  if (token == nullptr || token->op == 5) return;  // BI names an image item, not operands
  const OperandChunk* chunk = token->chunk;
  int32_t slot = token->firstOperand;
  const int32_t n = token->operandCount <= kMaxOperands ? token->operandCount : kMaxOperands;
  while (count_ < n && chunk != nullptr) {
    if (slot >= chunk->count || slot >= kChunkSlots) {
      chunk = chunk->next;
      slot = 0;
      continue;
    }
    items_[count_++] = &chunk->slots[slot++];
  }
}

const PdfObject* OperandWalk::operand(int32_t k) const {
  if (k < 1 || k > count_) return nullptr;
  return items_[k - 1];
}

InlineImageItem* inlineImageOf(const OperatorToken* token) {
  if (token == nullptr || token->op != 5 || token->content == nullptr) return nullptr;
  GrowArray<InlineImageItem>& items = token->content->images;
  if (token->firstOperand >= items.size()) return nullptr;
  return &items[token->firstOperand];
}

}  // namespace vex
