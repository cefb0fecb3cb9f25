// The content tokenizer. Values are parsed straight into operand slots; a
// keyword becomes a token pointing back at its operands, and the slot that
// held it starts the next operation's operands, so nothing is moved.
#include "render/content/content_parser.h"

#include <cstring>

#include "base/mem.h"
#include "base/object_parser.h"
#include "base/parse_buffer.h"
#include "render/content/compiled_content.h"
#include "render/content/contents_input.h"
#include "render/content/inline_image_reader.h"
#include "render/content/operator_table.h"

namespace vex {

namespace {

constexpr int32_t kCancelBit = 2;
// A token can only name this many inline-image items.
constexpr int32_t kMaxInlineImages = 65535;

inline bool isSkippable(uint8_t c) { return c == 0 || (c >= 9 && c <= 13) || c == 32; }

// Two cursors drive the parse: chunk_ and slot_ say where the next value is written, opsChunk_ and
// opsSlot_ where the current operation began, with pending_ values between them. For "1 0 m 5 w",
// m lands in slot 2 and yields a token with first operand 0 and count 2; 5 then overwrites m in
// slot 2, so the token for w has first operand 2 and count 1.
class ContentParser {
 public:
  ContentParser(ParseBuffer* in, CompiledContent* content, const std::atomic<int32_t>* cancel)
      : in_(in), content_(content), cancel_(cancel) {}

  int32_t run() {
    if (content_->firstOperands == nullptr) {
      OperandChunk* c = newOperandChunk(kFirstChunkSlots);
      if (c == nullptr) return kParseStopped;
      content_->firstOperands = content_->lastOperands = c;
    }
    // Writing begins at slot 0 even when the content already owns a chunk, so earlier operands
    // there would be overwritten.
    chunk_ = opsChunk_ = content_->firstOperands;
    slot_ = opsSlot_ = 0;
    for (;;) {
      if (!skipContentSpace(in_)) return 0;
      if (chunk_->count < slot_ + 1) chunk_->count = slot_ + 1;
      PdfObject* v = &chunk_->slots[slot_];
      parseObject(v, in_, nullptr);
      // BI is caught ahead of the table lookup because a dictionary and raw data follow it, which
      // must not be tokenized as operations.
      if (v->kind == KIND_KEYWORD && strcmp(v->keyword, "BI") == 0) {
        const int32_t r = inlineImage();
        if (r != 0) return r;
      } else if (v->kind == KIND_KEYWORD) {
        const int32_t index = findOperator(v->keyword);
        if (index >= 0 && kOperatorTable[index].handler != nullptr) {
          if (!appendToken(static_cast<uint8_t>(index), static_cast<uint8_t>(pending_),
                           static_cast<uint16_t>(opsSlot_), opsChunk_))
            return kParseStopped;
        }
        // This runs for unknown and handler-less operators too: their operands stay in the slots,
        // but no token refers to them.
        startOperands();
      } else if (v->kind == KIND_NULL) {
        // The slot and pending_ stay as they are, so in "1 > 0 m" both numbers still belong to m.
        if (!skipStrayCloser()) return kParseBadToken;
      } else {
        // The check comes after the value is parsed, so kMaxOperands values are accepted and the
        // next one stops the parse.
        if (pending_ == kMaxOperands) return kParseStopped;
        ++pending_;
        if (!nextSlot()) return kParseStopped;
      }
      if (cancel_ != nullptr && (cancel_->load(std::memory_order_relaxed) & kCancelBit) != 0) return kParseStopped;
    }
  }

 private:
  // A stray ">" or ">>" followed by white space is passed over.
  bool skipStrayCloser() {
    // Three bytes of lookahead let a closer split across two windows be seen whole; k counts the
    // brackets plus one white-space byte, so ">> " gives 3.
    in_->compact(3);
    const uint8_t* p = in_->buffer + in_->position;
    const int32_t avail = in_->length - in_->position;
    int32_t k = 0;
    if (avail >= 2 && p[0] == '>' && isSkippable(p[1])) k = 2;
    else if (avail >= 3 && p[0] == '>' && p[1] == '>' && isSkippable(p[2])) k = 3;
    if (k == 0) return false;
    in_->advance(k);
    while (in_->more() && isSkippable(in_->buffer[in_->position])) in_->position++;
    return in_->more();
  }

  void startOperands() {
    opsChunk_ = chunk_;
    opsSlot_ = slot_;
    pending_ = 0;
  }

  // opsChunk_ is left alone here, so an operation may straddle chunks: with 512 slots, operands in
  // slot 511 and then in slot 0 of the next chunk make a token naming the first chunk and slot
  // 511.
  bool nextSlot() {
    if (++slot_ < chunk_->capacity) return true;
    if (chunk_->next == nullptr) {
      OperandChunk* c = newOperandChunk(nextChunkCapacity(chunk_->capacity));
      if (c == nullptr) return false;
      chunk_->next = c;
      content_->lastOperands = c;
    }
    chunk_ = chunk_->next;
    slot_ = 0;
    return true;
  }

  bool appendToken(uint8_t op, uint8_t count, uint16_t first, OperandChunk* chunk) {
    OperatorChunk* last = content_->lastOperators;
    if (last == nullptr || last->count >= last->capacity) {
      OperatorChunk* c = newOperatorChunk(nextChunkCapacity(last != nullptr ? last->capacity : 0));
      if (c == nullptr) return false;
      if (last == nullptr) content_->firstOperators = c;
      else last->next = c;
      content_->lastOperators = last = c;
    }
    OperatorToken& t = last->tokens[last->count++];
    t.op = op;
    t.operandCount = count;
    t.firstOperand = first;
    t.chunk = chunk;
    t.attachment = nullptr;
    return true;
  }

  int32_t inlineImage() {
    InlineImage image;
    const InlineImageRead r = readInlineImage(in_, true, &image);
    startOperands();  // the operands before BI are discarded
    if (r == InlineImageRead::noMemoryFirst) return kParseBadToken;
    if (r == InlineImageRead::noMemoryGrow) return kParseStopped;
    if (r != InlineImageRead::ok) return 0;  // dropped; tokenizing goes on
    GrowArray<InlineImageItem>& items = content_->images;
    if (items.size() >= kMaxInlineImages) return 0;
    InlineImageItem item;
    item.dict = new PdfDict();
    // The data is attached only after the append succeeds; until then image owns it and its
    // destructor frees it, so this path has just the dictionary copy to release.
    if (!copyDict(item.dict, &image.dict) || !items.append(item)) {
      clearDict(item.dict);
      delete item.dict;
      return 0;
    }
    InlineImageItem& stored = items.back();
    stored.data = image.data;
    stored.length = image.length;
    image.data = nullptr;
    // For an inline image the first-operand field carries the index into images and the chunk is
    // null; the item limit keeps that index within 16 bits.
    if (!appendToken(OP_BI, 0, static_cast<uint16_t>(items.size() - 1), nullptr)) return 0;
    content_->lastOperators->tokens[content_->lastOperators->count - 1].content = content_;
    return 0;
  }

  ParseBuffer* in_;
  CompiledContent* content_;
  const std::atomic<int32_t>* cancel_;
  OperandChunk* chunk_ = nullptr;  // where the next value goes
  int32_t slot_ = 0;
  OperandChunk* opsChunk_ = nullptr;  // where the pending operands begin
  int32_t opsSlot_ = 0;
  int32_t pending_ = 0;
};

}  // namespace

int32_t parseContent(ParseBuffer* input, CompiledContent* content, const std::atomic<int32_t>* cancel) {
  if (input == nullptr || content == nullptr) return 0;
  ContentParser parser(input, content, cancel);
  return parser.run();
}

int32_t parseContentText(const uint8_t* text, int64_t length, CompiledContent* content,
                         const std::atomic<int32_t>* cancel) {
  MemoryInput input(text, length);
  return parseContent(&input, content, cancel);
}

int32_t compileContentStreams(StreamFilter** readers, int32_t count, CompiledContent* content,
                              const std::atomic<int32_t>* cancel) {
  if (readers == nullptr || count <= 0 || content == nullptr) return 0;
  // Constructing the input already reads the first window, so the readers advance even if the
  // parse stops at its first token.
  ContentsInput input(readers, count);
  return parseContent(&input, content, cancel);
}

}  // namespace vex
