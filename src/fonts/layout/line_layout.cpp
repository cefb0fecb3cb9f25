// Line layout of the page-content builder: the text is cut into words (runs
// of Latin letters, runs of right-to-left letters, every other character a
// word of its own), words are filled into lines narrower than the box, and
// each line is written as a Td relative to the previous line, the line's
// text in the font, and T* in wrapping mode.
#include <cmath>
#include <cstring>

#include "base/grow_array.h"
#include "base/io_stream.h"
#include "document/pages/pdf_resources.h"
#include "fonts/layout/page_content.h"
#include "fonts/layout/text_measure.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

bool isLatinLetter(uint16_t u) {
  return (u >= 0x21 && u <= 0x7F) || (u >= 0xC0 && u <= 0x2AF) || (u >= 0x1E00 && u <= 0x1EFF);
}

bool isRtlLetter(uint16_t u) {
  return (u >= 0x580 && u <= 0x79F) || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

bool isBreak(uint16_t u) { return u == 13 || u == 10; }

// 2^30 text-space units: the limit of the non-wrapping mode.
constexpr Fixed26 kNoWrapLimit = static_cast<Fixed26>(0x1000000) << 32;

struct LayoutWord {
  GrowArray<uint16_t> units;
  int64_t start = 0;  // index in the text of the first unit
  Fixed26 width = 0;
  bool closed = false;
};

// Lengths and counts are 32-bit throughout: a line or a word may hold more
// than 65,535 units.
class LineLayout {
 public:
  LineLayout(PageContent* content, PdfFont* font, int32_t alignment, Fixed26 width, Fixed26 limit, bool wrap,
             int32_t maximum)
      : content_(content), font_(font), alignment_(alignment), width_(width), limit_(limit), wrap_(wrap),
        maximum_(maximum) {}

  // Non-wrapping mode: one paragraph in which every CR or LF is a space.
  void runSingleLine(const uint16_t* text) {
    for (const uint16_t* p = text; *p != 0 && ok_; ++p) {
      if (isBreak(*p)) {
        closeLast();
        ok_ = startWord(0x20, p - text);
      } else {
        ok_ = appendChar(*p, p - text);
      }
    }
    closeLast();
    if (ok_) layoutParagraph();
  }

  // Wrapping mode: paragraphs at CR/LF (a run of them is one break). Returns
  // false when stopped by the line maximum; stop() then tells where.
  bool runParagraphs(const uint16_t* text) {
    int64_t i = 0;
    while (ok_) {
      const uint16_t u = text[i];
      if (u == 0 || isBreak(u)) {
        closeLast();
        paragraphEnd_ = i;
        if (ok_ && !layoutParagraph()) return false;
        words_.clear();
        while (isBreak(text[i])) ++i;
        if (text[i] == 0) break;
        continue;
      }
      ok_ = appendChar(u, i);
      ++i;
    }
    return true;
  }

  int32_t nextLines() const { return nextLines_; }
  int32_t lines() const { return lines_; }
  // The index in the text of the first unit not written: after the last
  // line written, the start of the next word of its paragraph, or the break
  // or terminator that ends the paragraph.
  int64_t stop() const { return stop_; }
  bool failed() const { return !ok_; }

 private:
  bool startWord(uint16_t u, int64_t index) {
    LayoutWord w;
    if (!w.units.reserve(32) || !w.units.append(u)) return false;
    w.start = index;
    return words_.append(std::move(w));
  }

  // A unit joins the last word when both are Latin letters or both
  // right-to-left letters; the low half of a surrogate pair stays with its
  // high half. Otherwise the last word is closed and a new one started.
  bool appendChar(uint16_t u, int64_t index) {
    if (!words_.empty()) {
      LayoutWord& last = words_.back();
      if (!last.closed && last.units.size() > 0) {
        const uint16_t first = last.units[0];
        const bool join = (isLatinLetter(u) && isLatinLetter(first)) || (isRtlLetter(u) && isRtlLetter(first)) ||
                          (isLowSurrogate(u) && isHighSurrogate(last.units.back()));
        if (join) return last.units.append(u);
      }
    }
    closeLast();
    return startWord(u, index);
  }

  void closeLast() {
    if (words_.empty()) return;
    LayoutWord& last = words_.back();
    if (last.closed) return;
    last.width = font_->textWidth(last.units.data(), last.units.size());
    last.closed = true;
  }

  static bool isSpaceWord(const LayoutWord& w) { return w.units.size() == 1 && w.units[0] == 0x20; }

  // True when the word is more than one character (a pair is one).
  static bool severalChars(const LayoutWord& w) {
    const int32_t n = w.units.size();
    if (n <= 1) return false;
    return !(n == 2 && isHighSurrogate(w.units[0]) && isLowSurrogate(w.units[1]));
  }

  // Cuts word index into pieces in one pass: each piece ends before the
  // first unit whose running sum of character widths (from the piece's
  // start) passes the limit, and keeps at least one character; a surrogate
  // pair is never parted. The pieces replace the word in order, so a word
  // of any length costs time in proportion to its length (cut one line at
  // a time, its tail was copied and measured again for every line). False
  // when memory ran out.
  bool splitWord(int32_t index) {
    const LayoutWord& word = words_[index];
    const int32_t n = word.units.size();
    GrowArray<int32_t> cuts;  // the start of every piece after the first
    Fixed26 sum = 0;
    int32_t start = 0;
    for (int32_t i = 0; i < n; ++i) {
      sum = fixedWrapAdd(sum, font_->charWidth(word.units[i]));
      if (!(sum > limit_)) continue;
      int32_t cut = i == start ? start + 1 : i;
      if (cut < n && isLowSurrogate(word.units[cut]) && isHighSurrogate(word.units[cut - 1]))
        cut = cut > start + 1 ? cut - 1 : cut + 1;
      if (cut >= n) break;
      if (!cuts.append(cut)) return false;
      start = cut;
      i = cut - 1;
      sum = 0;
    }
    if (cuts.empty()) return true;  // nothing to move: the word is placed whole
    GrowArray<LayoutWord> pieces;
    if (!pieces.reserve(int64_t{cuts.size()} + 1)) return false;
    for (int32_t k = 0; k <= cuts.size(); ++k) {
      const int32_t from = k == 0 ? 0 : cuts[k - 1], to = k == cuts.size() ? n : cuts[k];
      LayoutWord piece;
      if (!piece.units.reserve(to - from) || !piece.units.appendRange(word.units.data() + from, to - from))
        return false;
      piece.start = word.start + from;
      piece.width = font_->textWidth(piece.units.data(), piece.units.size());
      piece.closed = true;
      if (!pieces.append(std::move(piece))) return false;
    }
    // The pieces take the word's place, every other word moved once.
    GrowArray<LayoutWord> rebuilt;
    if (!rebuilt.reserve(int64_t{words_.size()} + pieces.size() - 1)) return false;
    for (int32_t i = 0; i < words_.size(); ++i) {
      if (i != index) {
        if (!rebuilt.append(std::move(words_[i]))) return false;
        continue;
      }
      for (int32_t k = 0; k < pieces.size(); ++k)
        if (!rebuilt.append(std::move(pieces[k]))) return false;
    }
    words_ = std::move(rebuilt);
    return true;
  }

  // Lays out the words of one paragraph; false when stopped by the line
  // maximum.
  bool layoutParagraph() {
    int32_t v = 0;
    while (ok_ && v < words_.size()) {
      Fixed26 lineWidth = 0;
      int32_t count = v;
      while (count < words_.size()) {
        const Fixed26 next = fixedWrapAdd(lineWidth, words_[count].width);
        if (!(next < limit_)) break;
        lineWidth = next;
        ++count;
      }
      if (count == v) {
        // The first word alone is too wide. A word of several characters is
        // cut by character (the head keeps at least one); a single
        // character is placed alone. Either way the rest of the paragraph
        // still follows.
        if (wrap_ && severalChars(words_[v]) && !splitWord(v)) {
          ok_ = false;
          return true;
        }
        count = v + 1;
        lineWidth = words_[v].width;
      }
      if (!writeLine(v, count, lineWidth)) return false;
      v = count;
    }
    return true;
  }

  bool writeLine(int32_t from, int32_t to, Fixed26 lineWidth) {
    line_.truncate(0);
    for (int32_t i = from; i < to && ok_; ++i)
      for (const uint16_t u : words_[i].units) ok_ = ok_ && line_.append(u);
    ok_ = ok_ && line_.append(0);
    if (!ok_) return true;

    // Spaces at the end of a line, and at the start of a line that goes on
    // a paragraph, stay in its text but do not count for alignment: a
    // centred or right-aligned line is placed by what shows.
    Fixed26 shown = lineWidth, lead = 0;
    int32_t last = to;
    while (last > from && isSpaceWord(words_[last - 1])) shown = fixedWrapSub(shown, words_[--last].width);
    int32_t first = from;
    if (from > 0)
      while (first < last && isSpaceWord(words_[first])) lead = fixedWrapAdd(lead, words_[first++].width);
    shown = fixedWrapSub(shown, lead);
    const Fixed26 room = fixedWrapSub(width_, shown);
    const bool rtl = first < last && isRtlLetter(words_[first].units[0]);
    Fixed26 offset = 0;
    if (alignment_ == 2 || (alignment_ != 1 && rtl)) {
      offset = fixedWrapSub(room, lead);
    } else if (alignment_ == 1) {
      offset = fixedWrapSub(fixedShiftRight(room, 1), lead);
    }
    // Td is in unscaled text space: the offset takes the size's magnitude
    // (a negative size turns the glyphs, not the line's place).
    const float x = fixedToFloat(fixedWrapSub(offset, previousOffset_)) * std::fabs(content_->fontSize);
    // A size so large that the offset is no number any more stops the
    // layout rather than write it.
    if (!std::isfinite(x)) {
      ok_ = false;
      return true;
    }
    content_->appendFormat("%f %f Td\r\n", static_cast<double>(x), 0.0);
    previousOffset_ = offset;

    GrowableMemoryStream out;
    font_->writeText(line_.data(), 1, &out);
    if (out.end > 0) content_->append(out.data, out.end);

    if (!wrap_) return true;
    ++lines_;
    stop_ = to < words_.size() ? words_[to].start : paragraphEnd_;
    if (maximum_ != 0 && lines_ == maximum_) return false;
    content_->appendText("T*\r\n");
    ++nextLines_;
    return true;
  }

  PageContent* content_;
  PdfFont* font_;
  int32_t alignment_;
  Fixed26 width_;
  Fixed26 limit_;
  bool wrap_;
  int32_t maximum_;  // 0: no maximum
  GrowArray<LayoutWord> words_;
  GrowArray<uint16_t> line_;
  Fixed26 previousOffset_ = 0;
  int32_t lines_ = 0;
  int32_t nextLines_ = 0;  // "T*" written
  int64_t paragraphEnd_ = 0;
  int64_t stop_ = 0;
  bool ok_ = true;
};

PdfFont* fontOf(const ResourceEntry* entry) {
  return entry != nullptr ? static_cast<PdfFont*>(entry->font) : nullptr;
}

int64_t unitCount(const uint16_t* text) {
  int64_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// (lines << 20) | index, each field saturated so that one cannot run into
// the other.
int32_t packLines(int64_t lines, int64_t index) {
  const uint32_t l = lines > 0xFFF ? 0xFFFu : static_cast<uint32_t>(lines);
  const uint32_t i = index > 0xFFFFF ? 0xFFFFFu : static_cast<uint32_t>(index);
  return static_cast<int32_t>(l << 20 | i);
}

}  // namespace

int32_t PageContent::drawTextLines(int32_t alignment, const uint16_t* s, Fixed26 width, int32_t wrap) {
  PdfFont* f = fontOf(font);
  if (f == nullptr) return 0;
  if (s == nullptr || s[0] == 0) return 1;
  LineLayout layout(this, f, alignment, width, wrap != 0 ? width : kNoWrapLimit, wrap != 0, 0);
  if (wrap != 0) {
    layout.runParagraphs(s);
  } else {
    layout.runSingleLine(s);
  }
  return layout.nextLines() + 1;
}

int32_t PageContent::drawTextLinesLimited(int32_t alignment, const uint16_t* s, Fixed26 width, int32_t maximum) {
  PdfFont* f = fontOf(font);
  if (f == nullptr) return 0;
  if (s == nullptr || s[0] == 0) return 0x100000;
  const Fixed26 size = fixedFromFloat(fontSize);
  const Fixed26 textWidth = size == 0 ? FIXED26_MAX : fixedDiv(width, size);
  LineLayout layout(this, f, alignment, textWidth, textWidth, true, maximum);
  if (!layout.runParagraphs(s) || layout.failed()) return packLines(layout.lines(), layout.stop());
  return packLines(static_cast<int64_t>(layout.nextLines()) + 1, unitCount(s));
}

}  // namespace vex
