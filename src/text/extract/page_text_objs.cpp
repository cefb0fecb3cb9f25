// The character extractor's records: the append with its page-box test,
// right-to-left placement and replacement text, the word-gap and line-break
// tests with their separator records, marked-content sections, forms and
// hit testing.
#include "text/extract/page_text_objs.h"

#include <cstring>

#include "document/pages/form_xobject.h"
#include "fonts/pdf_font.h"
#include "render/replay/content_run.h"
#include "text/extract/marked_content.h"

namespace vex {

int32_t toHundredths(Fixed26 v) {
  const int64_t h = fixedShiftRight(fixedWrapAdd(fixedWrapMulRaw(v, 100), FIXED26_HALF), 26);
  if (h > INT32_MAX) return INT32_MAX;
  if (h < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(h);
}

Fixed26 fromHundredths(int32_t v) { return (static_cast<int64_t>(v) << 26) / 100; }

bool isRightToLeftUnit(uint32_t u) {
  return (u >= 0x0580 && u <= 0x079F) || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

namespace {

bool isSeparatorUnit(uint32_t u) { return (u >= 9 && u <= 13) || u == 32; }
bool isDigitOrSpace(uint32_t u) { return u == 32 || (u >= '0' && u <= '9'); }

// Fullwidth digits and Latin letters fold to ASCII.
uint32_t foldFullwidth(uint32_t u) {
  if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A)) return u - 0xFEE0;
  return u;
}

// Characters whose word gaps are measured as Latin text's: below U+0250,
// the general punctuation (quotation marks, dashes) that Latin text sets
// between its words, and the mathematical letters and digits set among
// them; other scripts' gaps are measured by the font's MissingWidth.
bool spacedLikeLatin(uint32_t u) {
  return u < 592 || (u >= 0x2010 && u <= 0x205E) || (u >= 0x1D400 && u <= 0x1D7FF);
}

Fixed26 magnitude(Fixed26 v) { return v < 0 ? fixedWrapSub(0, v) : v; }

int32_t midY(const CharRecord& r) { return static_cast<int32_t>((static_cast<int64_t>(r.y0) + r.y1) >> 1); }

}  // namespace

PageTextObjs::~PageTextObjs() {
  // Sections first: their leftover text is recorded with the current font,
  // which needs the states; endMarkedContent copes without one as well.
  while (markedContent != nullptr) endMarkedContent();
  while (top != nullptr) restoreState();
}

bool PageTextObjs::reserveRecords(int32_t n) {
  if (recordsFull) return false;
  const int64_t need = static_cast<int64_t>(records.size()) + n;
  if (need > maxRecords) {
    recordsFull = true;
    return false;
  }
  if (need <= records.capacity()) return true;
  // Steps of 64, at least half the list again so long pages stay linear.
  int64_t cap = records.capacity() + records.capacity() / 2;
  if (cap < need) cap = need;
  cap = (cap + 63) / 64 * 64;
  if (cap > maxRecords) cap = maxRecords;
  if (cap > INT32_MAX / 2 || !records.reserve(cap)) {
    recordsFull = true;
    return false;
  }
  return true;
}

void PageTextObjs::beginPage() {
  TextDrawingDevice::beginPage();
  records.truncate(0);
  recordsFull = false;
  lineStart = 0;
  rtlRun = 0;
  verticalText = 0;
}

void PageTextObjs::appendChars(const uint16_t* units, int32_t n, const FixedRect& box) {
  // Only glyphs that overlap the page box with positive area count.
  const Fixed26 ix0 = box.x0 > pageBox.x0 ? box.x0 : pageBox.x0;
  const Fixed26 ix1 = box.x1 < pageBox.x1 ? box.x1 : pageBox.x1;
  const Fixed26 iy0 = box.y0 > pageBox.y0 ? box.y0 : pageBox.y0;
  const Fixed26 iy1 = box.y1 < pageBox.y1 ? box.y1 : pageBox.y1;
  if (!(ix0 < ix1) || !(iy0 < iy1)) return;
  if (n <= 0 || units == nullptr || units[0] == 0) return;
  if (!reserveRecords(n)) return;

  const int32_t count = records.size();
  if (rtlRun == 0 && isRightToLeftUnit(units[0])) {
    bool plain = true;
    for (int32_t i = lineStart; i < count; ++i)
      if (!isDigitOrSpace(records[i].unicode)) {
        plain = false;
        break;
      }
    if (plain) {
      for (int32_t i = lineStart, j = count - 1; i < j; ++i, --j) {
        const CharRecord t = records[i];
        records[i] = records[j];
        records[j] = t;
      }
      rtlRun = 1;
    }
  }
  const bool insert =
      rightToLeft == 1 || (rtlRun == 1 && (isSeparatorUnit(units[0]) || isRightToLeftUnit(units[0])));

  // The units to write, after replacement text.
  uint16_t written[64];
  int32_t w = 0;
  MarkedContentNode* node = markedContent;
  for (int32_t i = 0; i < n && w < 64; ++i) {
    uint16_t u = units[i];
    if (node != nullptr && node->hasText()) {
      u = node->text[node->textPos];
      if (u == 0) continue;
      ++node->textPos;
    }
    written[w++] = u;
  }
  if (w == 0) return;

  CharRecord r;
  r.x0 = toHundredths(box.x0);
  r.y0 = toHundredths(box.y0);
  r.x1 = toHundredths(box.x1);
  r.y1 = toHundredths(box.y1);
  r.font = currentFont();
  int32_t at = count;
  if (insert) {
    const int32_t y1 = r.y1, y0 = r.y0;
    const int32_t wx = toHundredths(fixedWrapAdd(box.x0, fixedWrapMulRaw(box.x1, 3)) / 4);
    at = lineStart < count ? lineStart : count;
    if (at < 0) at = 0;
    while (at < count && midY(records[at]) > y1) ++at;
    while (at < count && records[at].x0 > wx && midY(records[at]) > y0) ++at;
  }
  for (int32_t i = 0; i < w; ++i) {
    r.order = count + i;
    r.unicode = insert ? written[i] : foldFullwidth(written[i]);
    // reserveRecords made room, so the append cannot fail here.
    (void)records.append(r);
  }
  if (at < count) {
    // Move the new records from the end to their place.
    CharRecord moved[64];
    std::memcpy(moved, &records[count], sizeof(CharRecord) * w);
    std::memmove(&records[at + w], &records[at], sizeof(CharRecord) * (count - at));
    std::memcpy(&records[at], moved, sizeof(CharRecord) * w);
  }
}

bool PageTextObjs::needsWordGap(PdfFont* font, uint32_t code, const FixedRect& box, Fixed26 size) const {
  if (font == nullptr || code == 32 || records.empty()) return false;
  const CharRecord& last = records[records.size() - 1];
  if (isSeparatorUnit(last.unicode)) return false;
  if (lineJoined) return true;
  if (verticalText) {
    const Fixed26 lastY0 = fromHundredths(last.y0);
    const Fixed26 lastW = fromHundredths(static_cast<int32_t>(static_cast<int64_t>(last.x1) - last.x0));
    const Fixed26 boxW = fixedWrapSub(box.x1, box.x0);
    const Fixed26 m = lastW < boxW ? lastW : boxW;
    return fixedWrapSub(lastY0, box.y1) > fixedShiftRight(m, 1);
  }
  int64_t d = static_cast<int64_t>(toHundredths(box.x0)) - last.x1;
  if (textTurned()) {
    // A turned line runs up or down the page: the gap is the distance
    // between the two boxes along y, whichever way the line reads.
    const int64_t below = static_cast<int64_t>(last.y0) - toHundredths(box.y1);
    const int64_t above = static_cast<int64_t>(toHundredths(box.y0)) - last.y1;
    d = below > above ? below : above;
  }
  int64_t t;
  // The last character, its surrogate pair joined.
  uint32_t lastChar = last.unicode;
  if (lastChar >= 0xDC00 && lastChar <= 0xDFFF && records.size() >= 2) {
    const uint32_t high = records[records.size() - 2].unicode;
    if (high >= 0xD800 && high <= 0xDBFF) lastChar = 0x10000 + ((high - 0xD800) << 10) + (lastChar - 0xDC00);
  }
  if (spacedLikeLatin(code) && spacedLikeLatin(lastChar)) {
    t = fixedRound(fixedWrapMulRaw(165, size) / 10);
  } else {
    Fixed26 m = font->descriptor.missingWidth;
    if (m <= 0) m = fixedFromInt(180);
    t = fixedRound(fixedMul(size, m) / 10);
  }
  return d > t;
}

// The text base matrix is the CTM while a text operation runs. Text is
// turned when both its axes lie nearer the other page axis: a quarter turn,
// and also a quarter turn with a slant (oblique text set on a vertical
// line), whose glyphs would otherwise each break the line.
bool PageTextObjs::textTurned() const {
  if (top == nullptr) return false;
  const Matrix& m = top->ctm;
  return magnitude(m.b) > magnitude(m.a) && magnitude(m.c) > magnitude(m.d);
}

bool PageTextObjs::needsLineBreak(const FixedRect& box) {
  lineJoined = false;
  if (records.empty()) return false;
  MarkedContentNode* node = markedContent;
  bool oneLine = false;
  if (node != nullptr) {
    oneLine = node->structure == 2;
    if (node->structure == 1) node->structure = 2;
  }
  const CharRecord& last = records[records.size() - 1];
  if (last.unicode == 10) return false;
  if (oneLine) {
    // A heading, paragraph or row keeps its lines on one line; where one of
    // them would have ended, the next begins a new word.
    lineJoined = breaksLine(box);
    return false;
  }
  return breaksLine(box);
}

bool PageTextObjs::breaksLine(const FixedRect& box) const {
  const CharRecord& last = records[records.size() - 1];
  const bool turned = textTurned();
  const bool forwardX = !turned && top != nullptr && top->ctm.a > 0;
  const bool alongX = verticalText ? !turned : turned;
  const Fixed26 lastLow = fromHundredths(alongX ? last.x0 : last.y0);
  const Fixed26 lastHigh = fromHundredths(alongX ? last.x1 : last.y1);
  const Fixed26 low = alongX ? box.x0 : box.y0;
  const Fixed26 high = alongX ? box.x1 : box.y1;
  const Fixed26 overlap = fixedWrapSub(lastHigh < high ? lastHigh : high, lastLow > low ? lastLow : low);
  const Fixed26 lastExtent = fixedWrapSub(lastHigh, lastLow), extent = fixedWrapSub(high, low);
  const Fixed26 m = lastExtent < extent ? lastExtent : extent;
  // 5 x overlap < 3 x m, in 64 bits without wrapping (extents are far below 2^60).
  if (static_cast<__int128>(overlap) * 5 < static_cast<__int128>(m) * 3) return true;
  // On the same line, a left-to-right glyph that lies wholly left of the
  // last one starts the line again (text drawn twice, or out of order): run
  // on, the two pieces would read as one word. Right-to-left runs move
  // leftwards by nature and keep their own placement.
  if (verticalText || !forwardX || rtlRun != 0 || rightToLeft != 0) return false;
  return box.x1 <= fromHundredths(last.x0);
}

void PageTextObjs::appendSpaceRecord() {
  if (records.empty() || !reserveRecords(1)) return;
  const CharRecord last = records[records.size() - 1];
  CharRecord r;
  r.unicode = 32;
  r.order = records.size();
  r.x0 = last.x1;
  r.y0 = last.y0;
  r.x1 = static_cast<int32_t>(static_cast<int64_t>(last.x1) + ((static_cast<int64_t>(last.y1) - last.y0) >> 1));
  r.y1 = last.y1;
  r.font = currentFont();
  (void)records.append(r);
}

void PageTextObjs::appendBreakRecords() {
  if (!records.empty() && reserveRecords(2)) {
    const CharRecord last = records[records.size() - 1];
    CharRecord r;
    r.x0 = last.x1;
    r.y0 = last.y0;
    r.x1 = last.x1 == INT32_MAX ? INT32_MAX : last.x1 + 1;
    r.y1 = last.y1;
    r.font = currentFont();
    r.unicode = 13;
    r.order = records.size();
    (void)records.append(r);
    r.unicode = 10;
    r.order = records.size();
    (void)records.append(r);
  }
  lineStart = records.size();
  rtlRun = 0;
}

void PageTextObjs::setVerticalMode(int32_t vertical) {
  if (verticalText == vertical) return;
  verticalText = vertical;
  appendBreakRecords();
}

bool PageTextObjs::inRemovedRange(int32_t k) const {
  for (const RemoveRange& r : removeRanges)
    if (r.first <= k && k <= r.last) return true;
  return false;
}

int32_t PageTextObjs::nearestChar(const int32_t point[2]) const {
  int32_t best = -1;
  int64_t bestDistance = 0;
  const int64_t px = point[0], py = point[1];
  for (int32_t i = 0; i < records.size(); ++i) {
    const CharRecord& r = records[i];
    // 64-bit: boxes far apart overflow a 32-bit square.
    const int64_t dx = (static_cast<int64_t>(r.x0) + r.x1 - 2 * px) >> 8;
    const int64_t dy = (static_cast<int64_t>(r.y0) + r.y1 - 2 * py) >> 8;
    const int64_t distance = dx * dx + dy * dy;
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

void PageTextObjs::setSoftMask(FormXObject* group, int32_t luminosity, const Fixed26* backdrop,
                               int32_t backdropCount, PdfFunction* transfer, PdfResources* resources) {
  (void)luminosity, (void)backdrop, (void)backdropCount, (void)transfer, (void)resources;
  if (group != nullptr) group->load();
}

void PageTextObjs::beginMarkedContent(const char* tag, const PdfDict* properties) {
  MarkedContentNode* node = new (std::nothrow) MarkedContentNode();
  if (node == nullptr) return;
  initMarkedContentNode(node, tag, properties, markedContent);
  markedContent = node;
}

void PageTextObjs::endMarkedContent() {
  TextDrawingDevice::endMarkedContent();
  MarkedContentNode* node = markedContent;
  if (node == nullptr) return;
  if (!records.empty() && node->text != nullptr && node->textPos > 0 && node->text[node->textPos] != 0) {
    const CharRecord last = records[records.size() - 1];
    FixedRect box;
    box.y0 = fromHundredths(last.y0);
    box.y1 = fromHundredths(last.y1);
    box.x0 = fromHundredths(last.x1);
    // Every leftover unit is offered once, whether the page box takes it or not.
    for (int32_t pos = node->textPos; node->text[pos] != 0; ++pos) {
      box.x1 = fixedWrapAdd(box.x0, 0x400000);
      const uint16_t unit = node->text[pos];
      node->textPos = pos;
      appendChars(&unit, 1, box);
      box.x0 = box.x1;
    }
  }
  markedContent = popMarkedContentNode(node);
}

void PageTextObjs::drawForm(FormXObject* form, PdfResources* callerResources) {
  if (form == nullptr || hidden() || top == nullptr) return;
  form->load();
  replayFormOnStateCopy(this, form, callerResources);
}

}  // namespace vex
