/*
 * Rebuilds one text operation without its removed glyphs while the extractor is showing it.
 * beginString, glyph and endString cut a string into kept pieces and numbers that stand for the
 * removed runs, and otherElement adds what lies between strings, all in rebuilt_. The first run to
 * close creates out_, which starts with the emptied operation; finish adds the array and hands the
 * result to the token. glyph has to be called before the text position advances.
 */
#include "text/extract/text_removal.h"

#include <cstring>
#include <new>

#include "base/object_writer.h"
#include "render/content/operator_table.h"
#include "text/extract/page_text_objs.h"

namespace vex {

namespace {

int32_t clampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

bool writeText(IoStream* out, const char* text) {
  const int64_t n = static_cast<int64_t>(std::strlen(text));
  return out->write(text, n) == n;
}

}  // namespace

TextRemoval::TextRemoval(PageTextObjs* device, bool vertical, Fixed26 divisor)
    : device_(device), vertical_(vertical), divisor_(divisor) {
  // Decided once: position, openRebuiltText and finish use top, the chunk and the token without
  // testing them again, so these must stay valid until finish.
  active_ = device != nullptr && !device->removeRanges.empty() && device->currentOperation != nullptr &&
            device->currentChunk != nullptr && device->top != nullptr;
}

TextRemoval::~TextRemoval() {
  delete out_;
  clearArray(&rebuilt_);
}

Fixed26 TextRemoval::position() const { return vertical_ ? device_->top->textY : device_->top->textX; }

bool TextRemoval::openRebuiltText() {
  if (out_ != nullptr) return true;
  out_ = new (std::nothrow) RebuiltText();
  if (out_ == nullptr) return ok_ = false;
  const OperatorToken* token = device_->currentOperation;
  const OperandWalk operands(token);
  IoStream* out = &out_->text;
  bool done = true;
  // Leaving out just the last operand keeps the spacing values of the double quote operator: 1 2
  // (ab) " becomes 1 2 () " and the TJ array follows.
  for (int32_t k = 1; k < operands.count() && done; ++k) {
    // The writer does not change what it writes; it takes mutable values
    // for the streams it may have to read.
    done = writeObject(const_cast<PdfObject*>(operands.operand(k)), out, nullptr) && writeText(out, " ");
  }
  const char* name = token->op < kOperatorCount ? kOperatorTable[token->op].name : "Tj";
  done = done && writeText(out, std::strcmp(name, "TJ") == 0 ? "[] " : "() ") && writeText(out, name) &&
         writeText(out, " ");
  if (!done) ok_ = false;
  return ok_;
}

void TextRemoval::appendRunNumber() {
  const Fixed26 delta = fixedWrapSub(position(), runStart_);
  int32_t n = 0;
  // With divisor 12 and a removed run that advanced by 6, n is -500; TJ subtracts -500 x 12 /
  // 1000, which moves the position on by 6. A zero divisor gives 0.
  if (divisor_ != 0) n = clampToInt32(fixedRound(fixedDiv(fixedWrapMulRaw(delta, -1000), divisor_)));
  if (!arrayAppendInt(&rebuilt_, n)) ok_ = false;
  runOpen_ = false;
}

void TextRemoval::appendPiece(int32_t end) {
  if (string_ == nullptr || end <= keptStart_ || end > string_->length) return;
  if (!arrayAppendString(&rebuilt_, string_->bytes + keptStart_, end - keptStart_)) ok_ = false;
}

void TextRemoval::beginString(const PdfObject* string) {
  if (!active_) return;
  string_ = string;
  keptStart_ = 0;
  runOpen_ = false;
}

void TextRemoval::glyph(int32_t offset) {
  if (!active_ || string_ == nullptr) return;
  const int32_t k = device_->recordCount() - 1;
  const bool removed = k >= 0 && device_->inRemovedRange(k);
  // With one-byte codes ABCD and B and C removed, offset 1 opens the run and stores A, offset 3
  // closes it with a number and sets keptStart_ to 3, and endString stores D.
  if (removed && !runOpen_) {
    runOpen_ = true;
    runStart_ = position();
    appendPiece(offset);
  } else if (!removed && runOpen_) {
    openRebuiltText();
    keptStart_ = offset;
    appendRunNumber();
  }
}

void TextRemoval::endString() {
  if (!active_ || string_ == nullptr) return;
  if (runOpen_) {
    openRebuiltText();
    appendRunNumber();
  } else {
    appendPiece(string_->length);
  }
  string_ = nullptr;
}

void TextRemoval::otherElement(const PdfObject* e) {
  if (!active_) return;
  bool done;
  if (e->kind == KIND_INT) done = arrayAppendInt(&rebuilt_, e->intValue);
  else if (e->kind == KIND_REAL) done = arrayAppendInt(&rebuilt_, clampToInt32(fixedRound(e->real)));
  else if (e->kind == KIND_STRING) done = arrayAppend(&rebuilt_, e);
  else done = arrayAppendInt(&rebuilt_, 0);
  if (!done) ok_ = false;
}

void TextRemoval::finish() {
  if (!active_ || out_ == nullptr) return;
  if (ok_ && writeArray(&rebuilt_, &out_->text, nullptr) && writeText(&out_->text, " TJ")) {
    attachToToken(device_->currentChunk, device_->currentOperation, out_);
    // The token owns the text from here on; clearing out_ keeps the destructor from deleting it.
    out_ = nullptr;
  }
  active_ = false;
}

}  // namespace vex
