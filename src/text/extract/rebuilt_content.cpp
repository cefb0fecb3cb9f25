#include "text/extract/rebuilt_content.h"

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
    if (ok_ && n > 0) ok_ = out_->write(data, n) == n;
  }
  void text(const char* s) { bytes(s, static_cast<int64_t>(std::strlen(s))); }
  void value(const PdfObject* v) {
    // The writer only reads the value; it takes a mutable one for streams.
    if (ok_) ok_ = writeObject(const_cast<PdfObject*>(v), out_, nullptr);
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
    for (int32_t i = 0; i < c->count && i < kChunkSlots && w.ok(); ++i) {
      const OperatorToken* t = &c->tokens[i];
      if (t->op >= kOperatorCount) continue;
      if (t->op == OP_BI) {
        writeInlineImage(inlineImageOf(t), w);
        continue;
      }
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
  Status s = result == 0 ? writeRebuiltContent(page->content, out) : Status::damaged;
  dropAttachments(page->content);
  return s;
}

}  // namespace vex
