// PageTextObjs: the character extractor. A render device that turns every
// shown character into a CharRecord (one UTF-16 unit, its box in page space
// in hundredths of a point, its font), inserting space records at word gaps
// and 13/10 pairs at line breaks, keeping right-to-left runs in reading
// order and letting marked-content replacement text stand in for the codes.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/grow_array.h"
#include "render/device/render_device.h"

namespace vex {

class PdfFont;
struct MarkedContentNode;

struct CharRecord {
  uint32_t unicode;  // one UTF-16 unit
  int32_t order;     // order of appending (differs from the position after right-to-left insertion)
  int32_t x0, y0, x1, y1;  // page space, hundredths of a point
  PdfFont* font;     // borrowed
};

// A Fixed26 coordinate in hundredths, rounded half up and kept in 32 bits.
int32_t toHundredths(Fixed26 v);
// Hundredths back to Fixed26: (v << 26) / 100, truncating toward zero.
Fixed26 fromHundredths(int32_t v);

// Record indices first..last (inclusive) whose characters the text-removal
// path leaves out of the rebuilt text operations.
struct RemoveRange {
  int32_t first;
  int32_t last;
};

// U+0580..U+079F, U+FB50..U+FDFF, U+FE70..U+FEFF.
bool isRightToLeftUnit(uint32_t u);

// Records one page may hold by default (32 bytes each).
constexpr int32_t kMaxTextRecords = 1 << 22;

class PageTextObjs : public TextDrawingDevice {
 public:
  PageTextObjs() = default;
  // Ends the open marked-content sections first (their leftover replacement
  // text may still be recorded), then pops the states.
  ~PageTextObjs() override;

  bool collectsText() const override { return true; }
  void showText(PdfFont* font, const PdfObject* string) override;
  void showTextArray(PdfFont* font, const PdfArray* array) override;
  void showTextVertical(PdfFont* font, const PdfObject* string) override;
  void showTextArrayVertical(PdfFont* font, const PdfArray* array) override;
  void showType3Text(PdfFont* font, const PdfObject* string) override;
  void showType3TextArray(PdfFont* font, const PdfArray* array) override;
  void showType3TextVertical(PdfFont* font, const PdfObject* string) override;
  void showType3TextArrayVertical(PdfFont* font, const PdfArray* array) override;
  // Loads the mask group's form; runs nothing.
  void setSoftMask(FormXObject* group, int32_t luminosity, const Fixed26* backdrop, int32_t backdropCount,
                   PdfFunction* transfer, PdfResources* resources) override;
  void beginMarkedContent(const char* tag, const PdfDict* properties) override;
  void endMarkedContent() override;
  int32_t drawImage(PdfImage* image) override {
    (void)image;
    return 0;
  }
  // Runs the form's content into this device (its text is extracted even
  // outside the form's box).
  void drawForm(FormXObject* form, PdfResources* callerResources) override;
  void beginPage() override;
  void fillPath(PathData* path, int32_t nonzero, int32_t addToTextClip) override {
    (void)path, (void)nonzero, (void)addToTextClip;
  }
  void strokePath(PathData* path, int32_t addToTextClip) override { (void)path, (void)addToTextClip; }
  void clipPath(PathData* path, int32_t nonzero) override { (void)path, (void)nonzero; }

  // Records n units with one page-space box (the page-box test, right-to-left
  // placement and replacement text applied).
  void appendChars(const uint16_t* units, int32_t n, const FixedRect& box);
  // Whether a space record belongs between the last record and a glyph with
  // this box; size is the font size in page space.
  bool needsWordGap(PdfFont* font, uint32_t code, const FixedRect& box, Fixed26 size) const;
  // Whether a break pair belongs before a glyph with this box (advances the
  // structure state of the top marked-content section).
  bool needsLineBreak(const FixedRect& box);
  void appendSpaceRecord();
  // 13 then 10 at the last record's right edge; lineStart and rtlRun reset.
  void appendBreakRecords();

  // Index of the record whose box centre is nearest to the point (hundredths
  // of a point in page space); -1 without records.
  int32_t nearestChar(const int32_t point[2]) const;

  // Whether record k lies in one of the ranges to remove.
  bool inRemovedRange(int32_t k) const;

  int32_t recordCount() const { return records.size(); }
  const CharRecord* record(int32_t i) const {
    return i >= 0 && i < records.size() ? &records[i] : nullptr;
  }

  GrowArray<CharRecord> records;
  int32_t lineStart = 0;
  int32_t rtlRun = 0;
  int32_t rightToLeft = 0;
  MarkedContentNode* markedContent = nullptr;
  int32_t verticalText = 0;
  FixedRect pageBox{0, 0, 0, 0};
  // Filled by the owner before a run: while it holds a range, every text
  // operation that shows a character in it gets a rebuilt version of itself
  // without those characters, hung on its token (see text_removal.h).
  GrowArray<RemoveRange> removeRanges;
  // Set when the record list could not grow (memory, or maxRecords
  // reached): the records gathered stay, later ones are dropped.
  bool recordsFull = false;
  // The most records one page keeps (a hostile page cannot take memory
  // without bound).
  int32_t maxRecords = kMaxTextRecords;

 private:
  // Room for n more records (in steps of 64); false when memory ran out.
  bool reserveRecords(int32_t n);
  // Whether the text being shown runs along the page's y axis (see
  // needsLineBreak); false outside a text operation's state.
  bool textTurned() const;
  // The geometric part of needsLineBreak: whether the glyph leaves the last
  // record's line (there is a last record).
  bool breaksLine(const FixedRect& box) const;
  // Set by needsLineBreak when a structure section kept a glyph on the line
  // it would have left: needsWordGap then answers yes.
  bool lineJoined = false;
  PdfFont* currentFont() const { return top != nullptr ? top->font : nullptr; }
  // The mode switch at the start of every text operation.
  void setVerticalMode(int32_t vertical);
};

}  // namespace vex
