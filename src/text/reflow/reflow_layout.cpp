/*
 * Turns the items collected from a page into paragraphs and places their characters in a column of
 * a given width. reflowPage sets up the device, runs the page's content through it and hands over
 * to reflowStart, which rebuilds the paragraphs from the kept items and so can run again for
 * another width. There a Placer decides, from an item and the one before it, whether to open a
 * paragraph or join the last one; layoutParagraph then breaks lines and sets positions and height.
 * The Placer may append a space entry to an item, so layout changes the items too.
 */
#include "text/reflow/reflow_layout.h"

#include "document/pages/pdf_page.h"
#include "fonts/pdf_font.h"
#include "render/text/font_access.h"
#include "text/reflow/page_reflower.h"

namespace vex {

namespace {

// Unicode values that, at the end of an item, let a paragraph stop there if the widths differ as
// well.
const uint16_t kSentenceEnds[] = {0x3A, 0x2E, 0x21, 0x3F, 0x22, 0xFF01, 0x201D, 0xFF1F, 0x3002, 0xFF09, 0x2026, 0xFF1A};
// Unicode values that open a new paragraph when an item starts with them.
const uint16_t kListMarks[] = {0x23,   0x2D,   0x2E,   0xAD,   0xB7,   0x2605, 0x2606, 0x25CB,
                               0x25CE, 0x25CF, 0x25C6, 0x25C7, 0x25A0, 0x25A1, 0x25B2, 0x25B3,
                               0x2013, 0x2015, 0x2022, 0x203B, 0xFF0D, 0xFF0A};

template <size_t N>
bool inTable(const uint16_t (&table)[N], uint32_t u) {
  for (uint16_t v : table)
    if (v == u) return true;
  return false;
}

bool isAsciiAlnum(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
// The letter test of the paragraph rules starts at 193, the layout's at 192.
bool tokenLetter(uint32_t c) { return isAsciiAlnum(c) || (c >= 193 && c <= 591); }
bool layoutLetter(uint32_t c) { return isAsciiAlnum(c) || (c >= 192 && c <= 591); }
bool isDigit(uint32_t c) { return c >= '0' && c <= '9'; }

bool isBreakingSpace(uint32_t u) { return u == 0x20 || u == 0x3000 || (u >= 9 && u <= 13); }

Fixed26 boxHeight(const ReflowItem& item) { return fixedWrapSub(item.box.y1, item.box.y0); }

// Counts words and single marks: a run of letters takes the spaces after it along, so "Go on."
// gives 3. It reads charCode, not the Unicode value, and may stop once past 3, because the caller
// asks no more than that.
int32_t tokenCount(const ReflowItem& item) {
  int32_t tokens = 0;
  const int32_t n = item.entries.size();
  for (int32_t i = 0; i < n;) {
    ++tokens;
    if (!tokenLetter(item.entries[i].charCode)) {
      ++i;
      continue;
    }
    while (i < n && tokenLetter(item.entries[i].charCode)) ++i;
    while (i < n && ((item.entries[i].charCode >= 9 && item.entries[i].charCode <= 13) ||
                     item.entries[i].charCode == 32))
      ++i;
    if (tokens > 3) break;
  }
  return tokens;
}

class Placer {
 public:
  explicit Placer(PageReflower* dev) : dev_(dev) {}

  // An empty last paragraph is reused, so calls in a row, as between two pictures, leave no empty
  // paragraph in the middle.
  bool startParagraph() {
    GrowArray<ReflowParagraph>& ps = dev_->paragraphs;
    if (!ps.empty() && ps[ps.size() - 1].chars.empty()) return true;
    return ps.append(ReflowParagraph());
  }

  // Stores index pairs with zero positions, which layoutParagraph fills in later. If the list
  // cannot grow, the characters added so far remain.
  void append(int32_t itemIndex) {
    GrowArray<ReflowParagraph>& ps = dev_->paragraphs;
    if (ps.empty() && !startParagraph()) return;
    ReflowParagraph& p = ps[ps.size() - 1];
    const ReflowItem& item = dev_->items[itemIndex];
    for (int32_t e = 0; e < item.entries.size(); ++e)
      if (!p.chars.append(ReflowChar{itemIndex, e, 0, 0})) return;
  }

  // True when cur should not continue the paragraph of prev. The 128-bit type keeps differences
  // and multiples of extreme boxes from overflowing.
  bool breaksBefore(const ReflowItem& prev, const ReflowItem& cur) {
    const __int128 hC = boxHeight(cur), hP = boxHeight(prev);
    // For a current height of 12, a previous height below 9 or above 16 breaks.
    if (4 * hC / 3 < hP || hP < 3 * hC / 4) return true;
    const __int128 dy = static_cast<__int128>(cur.box.y0) - prev.box.y0;
    if ((dy < 0 ? -dy : dy) > 2 * hC) return true;
    // With height 12 the item may begin up to 36 to the left of the one before, as after an
    // indented first line, but at most 12 to the right.
    if (static_cast<__int128>(cur.box.x0) + 3 * hC < prev.box.x0 ||
        static_cast<__int128>(prev.box.x0) < static_cast<__int128>(cur.box.x0) - hC)
      return true;
    if (prev.entries.empty() || tokenCount(prev) <= 3) return true;
    const ReflowEntry& last = prev.entries[prev.entries.size() - 1];
    // An end mark alone is not enough: a line about as wide as the next, within half a height, may
    // merely happen to end a sentence there and stays joined.
    if (inTable(kSentenceEnds, last.unicode)) {
      const __int128 dw = (static_cast<__int128>(prev.box.x1) - prev.box.x0) -
                          (static_cast<__int128>(cur.box.x1) - cur.box.x0);
      if ((dw < 0 ? -dw : dw) > hC / 2) return true;
    }
    if (!cur.entries.empty() && inTable(kListMarks, cur.entries[0].unicode)) return true;
    if (isDigit(prev.entries[0].unicode) && isDigit(last.unicode)) return true;
    return false;
  }

  // Joining an item to the paragraph of the item before: a space between
  // them unless one is there already or the line ended with a hyphen (the
  // item before holds the paragraph's last characters).
  void joinSpace(int32_t prevIndex, int32_t curIndex) {
    GrowArray<ReflowParagraph>& ps = dev_->paragraphs;
    if (prevIndex < 0 || ps.empty() || ps[ps.size() - 1].chars.empty()) return;
    ReflowItem& prev = dev_->items[prevIndex];
    const ReflowItem& cur = dev_->items[curIndex];
    if (prev.entries.empty() || cur.entries.empty() || prev.isPicture()) return;
    const ReflowChar& lastChar = ps[ps.size() - 1].chars[ps[ps.size() - 1].chars.size() - 1];
    // The space is stored in the previous item, so the paragraph has to end with a character of
    // that item.
    if (lastChar.item != prevIndex) return;
    const ReflowEntry last = prev.entries[prev.entries.size() - 1];
    const uint16_t first = cur.entries[0].unicode;
    // A space stored by an earlier layout is met here again, so a second layout adds no further
    // one.
    if (isBreakingSpace(last.unicode) || isBreakingSpace(first) || last.unicode == 0x2D || last.unicode == 0xAD) return;
    // The copy keeps the style and baseline of the last glyph, and x moves to the right edge of
    // the box. At the entry bound the items are joined without a space.
    ReflowEntry space = last;
    space.charCode = 0x20;
    space.unicode = 0x20;
    space.text[0] = 0x20;
    space.text[1] = 0;
    space.x = prev.box.x1;
    if (!dev_->appendToItem(&prev, space)) return;
    (void)ps[ps.size() - 1].chars.append(ReflowChar{prevIndex, prev.entries.size() - 1, 0, 0});
  }

  void place(int32_t prevIndex, int32_t curIndex) {
    const ReflowItem& cur = dev_->items[curIndex];
    // A picture needs a paragraph to itself, since layout and drawing look at the first item
    // alone. The second startParagraph keeps what follows out of it.
    if (cur.isPicture()) {
      startParagraph();
      append(curIndex);
      startParagraph();
      return;
    }
    if (prevIndex < 0) {
      startParagraph();
      append(curIndex);
      return;
    }
    // Mark 1 joins without looking at positions, -1 opens a paragraph without looking, and 0
    // leaves the choice to breaksBefore.
    if (cur.blockMark == 1) {
      joinSpace(prevIndex, curIndex);
      append(curIndex);
      return;
    }
    if (cur.blockMark == -1 || breaksBefore(dev_->items[prevIndex], cur))
      startParagraph();
    else
      joinSpace(prevIndex, curIndex);
    append(curIndex);
  }

 private:
  PageReflower* dev_;
};

// Advance of a glyph character in the column; 0 for pictures and records
// without a usable style.
Fixed26 advanceOf(PageReflower* dev, const ReflowEntry& e) {
  if (e.isPicture() || e.styleIndex >= dev->styles.size()) return 0;
  const ReflowStyle& s = dev->styles[e.styleIndex];
  if (s.font == nullptr) return 0;
  CharMetrics m;
  getCharMetrics(s.font, e.charCode, &m);
  Fixed26 advance = fixedMul(m.advance, s.width);
  // A space the collection inserted may have no width in its font (many
  // fonts have no glyph at 32): a quarter em keeps the words apart.
  if (e.unicode == 0x20 && advance <= 0) advance = fixedShiftRight(s.width, 2);
  // Spacing is added after the fallback, so a widened space receives it as well.
  return fixedWrapAdd(advance, s.charSpacing);
}


}  // namespace

// Returns early for an empty paragraph, for glyphs without styles and when an allocation fails;
// the height then stays at its initial 0.
void layoutParagraph(PageReflower* dev, ReflowParagraph* p, Fixed26 width) {
  const int32_t n = p->chars.size();
  if (n == 0) return;
  const ReflowItem& firstItem = dev->items[p->chars[0].item];
  if (firstItem.isPicture()) {
    const Fixed26 wI = fixedWrapSub(firstItem.box.x1, firstItem.box.x0);
    const Fixed26 hI = boxHeight(firstItem);
    Fixed26 height = hI, used = wI;
    // A picture wider than the column shrinks in proportion: 400 by 300 in a width of 200 becomes
    // 150 high. A narrower one keeps its size and is centred, so 100 in 300 starts at x = 100.
    if (width < wI) {
      height = wI == 0 ? FIXED26_MAX : fixedDiv(fixedMul(hI, width), wI);
      used = width;
    }
    p->chars[0].x = fixedShiftRight(fixedWrapSub(width, used), 1);
    p->chars[0].y = 0;
    p->height = height;
    return;
  }
  if (dev->styles.empty()) return;

  auto entryOf = [&](int32_t i) -> const ReflowEntry& {
    const ReflowChar& c = p->chars[i];
    return dev->items[c.item].entries[c.entry];
  };
  int32_t letters = 0;
  for (int32_t i = 0; i < n; ++i)
    if (layoutLetter(entryOf(i).unicode)) ++letters;
  Fixed26 indent = 0;
  // With 10 characters the limit is 6: up to 6 letters give a first-line indent of two ems, 7 or
  // more give none.
  if (letters <= 2 * n / 3) {
    const ReflowEntry& e0 = entryOf(0);
    if (e0.styleIndex < dev->styles.size()) indent = fixedWrapMulRaw(dev->styles[e0.styleIndex].width, 2);
  }

  // Character advances once; line ends from the words.
  GrowArray<Fixed26> adv;
  // Reserved in one step, so the appends below fit and adv[i] belongs to character i.
  if (!adv.reserve(n)) return;
  for (int32_t i = 0; i < n; ++i) (void)adv.append(advanceOf(dev, entryOf(i)));
  GrowArray<int32_t> lineStarts;  // index of each line's first character
  if (!lineStarts.append(0)) return;
  Fixed26 x = indent;
  for (int32_t i = 0; i < n;) {
    // One word: a run of letters and digits, or one other character (taken
    // into a run whose width is still 0).
    int32_t j = i;
    Fixed26 ww = 0;
    while (j < n && layoutLetter(entryOf(j).unicode)) ww = fixedWrapAdd(ww, adv[j++]);
    // Taking at least one character here keeps the loop moving forward.
    if (j == i || ww == 0) {
      if (j < n) ww = fixedWrapAdd(ww, adv[j++]);
    }
    // In a width of 100, a word of 30 at x = 80 starts the next line and leaves x = 30. A word of
    // 130 at x = 0 stays where it is and the next line starts behind it, as moving it would gain
    // nothing.
    if (static_cast<__int128>(x) + ww > width) {
      if (x == 0) {
        if (!lineStarts.append(j)) return;
        x = 0;
      } else {
        if (!lineStarts.append(i)) return;
        x = ww;
      }
    } else {
      x = fixedWrapAdd(x, ww);
    }
    i = j;
  }

  Fixed26 top = 0, lastPositive = 0, lastHeight = 0;
  const int32_t lines = lineStarts.size();
  for (int32_t l = 0; l < lines; ++l) {
    const int32_t from = lineStarts[l], to = l + 1 < lines ? lineStarts[l + 1] : n;
    Fixed26 lineHeight = 0;
    for (int32_t i = from; i < to; ++i) {
      // The tallest item box on the line sets its height, so sizes can be mixed.
      const Fixed26 h = boxHeight(dev->items[p->chars[i].item]);
      if (h > lineHeight) lineHeight = h;
    }
    Fixed26 cx = l == 0 ? indent : 0;
    for (int32_t i = from; i < to; ++i) {
      ReflowChar& c = p->chars[i];
      const ReflowItem& item = dev->items[c.item];
      c.x = cx;
      // The baseline is the line's lower edge less the glyph's distance from y1 in its own box:
      // top 0, line height 12 and a distance of 3 give 9.
      c.y = fixedWrapSub(fixedWrapAdd(top, lineHeight), fixedWrapSub(item.box.y1, item.entries[c.entry].y));
      cx = fixedWrapAdd(cx, adv[i]);
    }
    top = fixedWrapAdd(top, lineHeight);
    lastHeight = lineHeight;
    if (lineHeight > 0) lastPositive = lineHeight;
  }
  // Half a line is left below: two lines of 12 give 24 + 6 = 30. If an overwide last word left an
  // empty final line, the last line with a height supplies the half.
  p->height = fixedWrapAdd(top, fixedShiftRight(lastHeight > 0 ? lastHeight : lastPositive, 1));
}

// The old paragraphs go first, because they index items that placing is about to extend.
void reflowStart(PageReflower* dev, Fixed26 width, Fixed26* total) {
  dev->releaseParagraphs();
  Placer placer(dev);
  const int32_t count = dev->items.size();
  for (int32_t i = 0; i < count; ++i) placer.place(i - 1, i);
  // A picture opens a paragraph for what follows it: when nothing did, that
  // paragraph stays empty and is no paragraph of the page.
  GrowArray<ReflowParagraph>& ps = dev->paragraphs;
  if (!ps.empty() && ps[ps.size() - 1].chars.empty()) ps.popBack();
  Fixed26 sum = 0;
  for (ReflowParagraph& p : dev->paragraphs) {
    layoutParagraph(dev, &p, width);
    sum = fixedWrapAdd(sum, p.height);
  }
  // Set last, once positions and heights are filled in, since drawing and the queries rely on it.
  dev->laidOut = true;
  if (total != nullptr) *total = sum;
}

Fixed26 reflowPage(PdfPage* page, PageReflower* dev, Fixed26 width, Fixed26 scale, bool collectPictures,
                   std::atomic<int32_t>* status) {
  if (page == nullptr || dev == nullptr) return -1;
  dev->collectPictures = collectPictures ? 1 : 0;
  const FixedRect box = page->displayedBox();
  // Sized like the scaled page with its corner at 0, 0: a box of 600 by 800 at scale 0.5 gives 300
  // by 400. It is set before the content runs, because pictures are cut to it while they are
  // collected.
  dev->pageBox = {0, 0, fixedMul(fixedWrapSub(box.x1, box.x0), scale), fixedMul(fixedWrapSub(box.y1, box.y0), scale)};
  const Matrix m{scale, 0, 0, scale, 0, 0};
  const int32_t result = page->runPageContent(dev, m, true, status);
  // A failed run gives -1 without any layout; otherwise the result is the column's total height.
  if (result < 0) return -1;
  Fixed26 total = 0;
  reflowStart(dev, width, &total);
  return total;
}

}  // namespace vex
