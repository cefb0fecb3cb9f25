/*
 * Writes a page's compiled operations back as content-stream text, after a run of the extractor
 * has decided which text operations need replacing. removePageText gives the ranges to a new
 * PageTextObjs and runs the page through it, which hangs RebuiltText on the affected tokens;
 * writeRebuiltContent then walks the operator chunks and prefers that text to the token's
 * operands. Output goes through Writer, which stops writing after the first failure, so the
 * outcome is tested once at the end.
 */
#include "text/extract/rebuilt_content.h"

#include <charconv>
#include <cstring>

#include "base/io_stream.h"
#include "base/object_writer.h"
#include "base/pdf_object.h"
#include "document/pages/pdf_page.h"
#include "render/content/compiled_content.h"
#include "render/content/operator_table.h"
#include "text/extract/page_text.h"
#include "text/extract/page_text_objs.h"
#include "text/extract/text_removal.h"

namespace vex {

namespace {

class Writer {
 public:
  explicit Writer(IoStream* out) : out_(out) {}
  bool ok() const { return ok_; }

  void bytes(const void* data, int64_t n) {
    // A short write counts as a failure, and once ok_ is false nothing sets it back to true.
    if (ok_ && n > 0) ok_ = out_->write(data, n) == n;
  }
  void text(const char* s) { bytes(s, static_cast<int64_t>(std::strlen(s))); }
  // Numbers (also inside arrays) with every digit they hold: the object
  // writer's two decimals would move text set at sizes such as 11.9552.
  void value(const PdfObject* v) {
    if (v->kind == KIND_REAL) {
      real(v->real);
    } else if (v->kind == KIND_ARRAY && v->array != nullptr) {
      text("[");
      for (int32_t i = 0; i < v->array->count && ok_; ++i) {
        if (i > 0) text(" ");
        value(&v->array->items[i]);
      }
      text("]");
    } else if (ok_) {
      // The writer only reads the value; it takes a mutable one for streams.
      ok_ = writeObject(const_cast<PdfObject*>(v), out_, nullptr);
    }
  }
  // A Fixed26 value with eight decimals (trailing zeros dropped): within
  // half a unit of the eighth decimal, finer than the value's own step.
  void real(Fixed26 v) {
    const bool negative = v < 0;
    // Negating in unsigned arithmetic gives the magnitude even for the smallest negative value,
    // where negating v itself would overflow.
    const uint64_t a = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    uint64_t whole = a >> 26;
    constexpr uint64_t kScale = 100000000;
    // Adding half of 2^26 before the shift rounds to the nearest eighth decimal: 0.05 is held as
    // 3355443 / 2^26, slightly too small, yet frac becomes 5000000. The digit loop then writes 0
    // and 5 and stops, which gives 0.05.
    uint64_t frac = ((a & ((uint64_t(1) << 26) - 1)) * kScale + (uint64_t(1) << 25)) >> 26;
    if (frac >= kScale) {
      ++whole;
      frac -= kScale;
    }
    char buf[48];
    char* p = buf;
    if (negative && (whole != 0 || frac != 0)) *p++ = '-';
    p = std::to_chars(p, buf + 24, whole).ptr;
    if (frac != 0) {
      *p++ = '.';
      for (uint64_t d = kScale / 10; d > 0 && frac != 0; d /= 10) {
        *p++ = static_cast<char>('0' + frac / d);
        frac %= d;
      }
    }
    bytes(buf, p - buf);
  }
  void name(const char* key) {
    PdfObject n;
    n.kind = KIND_NAME;
    n.name = const_cast<char*>(key);  // borrowed for the write only
    value(&n);
  }

 private:
  IoStream* out_;
  bool ok_ = true;
};

void writeInlineImage(const InlineImageItem* item, Writer& w) {
  // Tested before BI goes out, so an incomplete item leaves no half-written image in the stream.
  if (item == nullptr || item->dict == nullptr || item->data == nullptr) return;
  w.text("BI");
  for (int32_t i = 0; i < item->dict->count; ++i) {
    const DictEntry* e = item->dict->entries[i];
    w.text(" ");
    w.name(e->key());
    w.text(" ");
    w.value(&e->value);
  }
  // One white-space byte after ID, and one before EI that is not data.
  w.text(" ID ");
  w.bytes(item->data, item->length);
  w.text("\nEI\n");
}

}  // namespace

Status writeRebuiltContent(const CompiledContent* content, IoStream* out) {
  if (content == nullptr || out == nullptr) return Status::failed;
  Writer w(out);
  for (const OperatorChunk* c = content->firstOperators; c != nullptr && w.ok(); c = c->next) {
    for (int32_t i = 0; i < c->count && i < c->capacity && w.ok(); ++i) {
      const OperatorToken* t = &c->tokens[i];
      if (t->op >= kOperatorCount) continue;
      if (t->op == OP_BI) {
        writeInlineImage(inlineImageOf(t), w);
        continue;
      }
      // A null attachment, or one of another class, makes the cast give null, and the operation is
      // then written from its own operands.
      const RebuiltText* rebuilt = c->hasAttachments == 1 ? dynamic_cast<const RebuiltText*>(t->attachment) : nullptr;
      if (rebuilt != nullptr) {
        w.bytes(rebuilt->text.data, rebuilt->text.end);
        w.text("\n");
        continue;
      }
      const OperandWalk operands(t);
      for (int32_t k = 1; k <= operands.count(); ++k) {
        w.value(operands.operand(k));
        w.text(" ");
      }
      w.text(kOperatorTable[t->op].name);
      w.text("\n");
    }
  }
  return w.ok() ? Status::ok : Status::ioError;
}

Status removePageText(PdfPage* page, const RemoveRange* ranges, int32_t count, IoStream* out) {
  if (page == nullptr || page->content == nullptr || out == nullptr || (count > 0 && ranges == nullptr))
    return Status::failed;
  PageTextObjs device;
  if (count > 0 && !device.removeRanges.reserve(count)) return Status::noMemory;
  for (int32_t i = 0; i < count; ++i) (void)device.removeRanges.append(ranges[i]);
  const int32_t result = extractPageText(page, &device, false, nullptr);
  // A failed run writes nothing to out. The attachments are dropped after the write, which reads
  // them, and on failure as well, so the content does not keep them for a later use.
  Status s = result == 0 ? writeRebuiltContent(page->content, out) : Status::damaged;
  dropAttachments(page->content);
  return s;
}

}  // namespace vex
