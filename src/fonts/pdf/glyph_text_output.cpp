#include "fonts/pdf/glyph_text_output.h"

#include <cstdio>
#include <cstring>

#include "base/io_stream.h"

namespace vex {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Collects small pieces and hands them to the stream in one write per line,
// remembering whether any write fell short.
class LineWriter {
 public:
  explicit LineWriter(IoStream* out) : out_(out) {}
  void text(const char* s) { bytes(s, static_cast<int32_t>(std::strlen(s))); }
  void hex4(uint16_t v) {
    const char d[4] = {kHex[v >> 12], kHex[(v >> 8) & 15], kHex[(v >> 4) & 15], kHex[v & 15]};
    bytes(d, 4);
  }
  void number(int64_t v) {
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    bytes(buf, n);
  }
  void bytes(const char* s, int32_t n) {
    if (length_ + n > static_cast<int32_t>(sizeof buf_)) flush();
    if (n > static_cast<int32_t>(sizeof buf_)) {
      put(s, n);
      return;
    }
    std::memcpy(buf_ + length_, s, static_cast<size_t>(n));
    length_ += n;
  }
  bool finish() {
    flush();
    return ok_;
  }

 private:
  void flush() {
    if (length_ > 0) put(buf_, length_);
    length_ = 0;
  }
  void put(const char* s, int32_t n) {
    if (out_ == nullptr || out_->write(s, n) != n) ok_ = false;
  }

  IoStream* out_;
  char buf_[512];
  int32_t length_ = 0;
  bool ok_ = true;
};

constexpr const char* kCMapHeader =
    "/CIDInit /ProcSet findresource begin\r\n"
    "12 dict begin\r\n"
    "begincmap\r\n"
    "/CIDSystemInfo\r\n"
    "<< /Registry (Identity)\r\n"
    "/Ordering (UCS)\r\n"
    "/Supplement 0\r\n"
    ">> def\r\n"
    "/CMapName /Identity def\r\n"
    "/CMapType 2 def\r\n"
    "1 begincodespacerange\r\n"
    "<0000> <FFFF>\r\n"
    "endcodespacerange\r\n";

constexpr const char* kCMapTrailer =
    "endcmap\r\n"
    "CMapName currentdict /CMap defineresource pop\r\n"
    "end\r\n"
    "end\r\n";

constexpr int32_t kEntriesPerBlock = 100;

}  // namespace

bool writeGlyphShow(const ShownGlyph* glyphs, int32_t n, bool rightToLeft, IoStream* out) {
  if (glyphs == nullptr || n <= 0) return true;
  LineWriter w(out);
  if (!rightToLeft) {
    w.text("<");
    for (int32_t i = 0; i < n; ++i) w.hex4(glyphs[i].glyph);
    w.text("> Tj\r\n");
    return w.finish();
  }
  // Glyphs stay in logical order; each number moves the pen so that glyph 0
  // sits at the right end of the run and every later glyph left of the one
  // before. 64-bit sums: a long run of wide glyphs cannot wrap.
  int64_t total = 0;
  for (int32_t i = 0; i < n; ++i) total += glyphs[i].advance;
  w.text("[");
  for (int32_t i = 0; i < n; ++i) {
    w.number(i == 0 ? glyphs[0].advance - total : static_cast<int64_t>(glyphs[i].advance) + glyphs[i - 1].advance);
    w.text("<");
    w.hex4(glyphs[i].glyph);
    w.text("> ");
  }
  w.number(glyphs[n - 1].advance - total);
  w.text("] TJ\r\n");
  return w.finish();
}

bool writeToUnicodeEntries(const GlyphTextView* entries, int32_t count, IoStream* out) {
  LineWriter w(out);
  w.text(kCMapHeader);
  int32_t next = 0;
  while (entries != nullptr && next < count) {
    // A block takes entries until it holds 100 with text; entries without
    // text are passed over.
    int32_t end = next, withText = 0;
    while (end < count && withText < kEntriesPerBlock) {
      if (entries[end].unitCount > 0) ++withText;
      ++end;
    }
    if (withText > 0) {
      w.number(withText);
      w.text(" beginbfchar\r\n");
      for (int32_t i = next; i < end; ++i) {
        const GlyphTextView& e = entries[i];
        if (e.unitCount <= 0) continue;
        w.text("<");
        w.hex4(e.glyph);
        w.text("><");
        for (int32_t u = 0; u < e.unitCount; ++u) w.hex4(e.units[u]);
        w.text(">\r\n");
      }
      w.text("endbfchar\r\n");
    }
    next = end;
  }
  w.text(kCMapTrailer);
  return w.finish();
}

}  // namespace vex
