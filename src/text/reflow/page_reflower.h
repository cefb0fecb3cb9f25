// PageReflower: the render device that collects a page for reflow. Shown
// text becomes glyph entries with style records, grouped into items by
// position; images and transparency-group forms become picture items; then
// layout groups the items into paragraphs for a width, and drawing paints
// the column into a bitmap.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/grow_array.h"
#include "raster/scan_converter.h"
#include "render/device/render_device.h"

namespace vex {

class BitmapDeviceBase;
class PdfFont;
class Raster32;
struct MarkedContentNode;

// Picture entries have this style index; kinds of picture.
constexpr uint16_t kPictureStyle = 0xFFFF;
constexpr uint16_t kPictureImage = 0xFFFF;
constexpr uint16_t kPictureForm = 0xFFFE;
// Style records a page may make: indices stay below the picture mark.
constexpr int32_t kMaxReflowStyles = 65534;
// Entries, items and paragraph characters one page keeps at most.
constexpr int32_t kMaxReflowEntries = 1 << 22;
// Largest form bitmap of a picture (pixels).
constexpr int64_t kMaxReflowPicturePixels = int64_t(1) << 26;
// Decoded image bytes reflow drawing keeps between calls.
constexpr uint64_t kReflowImageBudget = 0xC800000;

struct ReflowStyle {
  PdfFont* font;        // borrowed
  Fixed26 width;        // horizontal size of an em in device units
  Fixed26 height;       // vertical size of an em
  uint32_t fillColor;   // 0xAARRGGBB, AA the fill alpha
  uint32_t strokeColor;
  int32_t lineJoin;
  int32_t lineCap;
  Fixed26 lineWidth;
  Fixed26 miterLimit;
  Fixed26 charSpacing;  // device units
  int32_t renderMode;
  MarkedContentNode* section;  // not compared, not read
};

struct ReflowEntry {
  uint16_t styleIndex;  // kPictureStyle: a picture
  uint16_t charCode;    // glyph: the code (never 0); picture: its kind
  uint16_t unicode;
  uint16_t text[4];     // ended by the first 0
  uint32_t info;        // picture: image orientation bits, or the form's object number
  void* object;         // picture: the PdfImage (borrowed) or the form's Raster32 (owned)
  Fixed26 x, y;         // pen position of the glyph; a picture's box corner

  bool isPicture() const { return styleIndex == kPictureStyle; }
};

struct ReflowItem {
  GrowArray<ReflowEntry> entries;
  FixedRect box;
  int32_t blockMark = 0;  // 1 inside a structural section, -1 closing one, else 0

  bool isPicture() const {
    return entries.size() == 1 && entries[0].isPicture() &&
           (entries[0].charCode == kPictureImage || entries[0].charCode == kPictureForm);
  }
};

struct ReflowChar {
  int32_t item;   // index into the items
  int32_t entry;  // index into the item's entries
  Fixed26 x;      // left edge in the column
  Fixed26 y;      // baseline, down from the paragraph's top
};

struct ReflowParagraph {
  GrowArray<ReflowChar> chars;
  Fixed26 height = 0;
};

class PageReflower : public TextDrawingDevice {
 public:
  PageReflower();
  ~PageReflower() override;

  bool collectsText() const override { return true; }
  void showText(PdfFont* font, const PdfObject* string) override;
  void showTextArray(PdfFont* font, const PdfArray* array) override;
  void showTextVertical(PdfFont* font, const PdfObject* string) override;
  void showTextArrayVertical(PdfFont* font, const PdfArray* array) override;
  void showType3Text(PdfFont* font, const PdfObject* string) override { (void)font, (void)string; }
  void showType3TextArray(PdfFont* font, const PdfArray* array) override { (void)font, (void)array; }
  void showType3TextVertical(PdfFont* font, const PdfObject* string) override { (void)font, (void)string; }
  void showType3TextArrayVertical(PdfFont* font, const PdfArray* array) override { (void)font, (void)array; }
  void setSoftMask(FormXObject* group, int32_t luminosity, const Fixed26* backdrop, int32_t backdropCount,
                   PdfFunction* transfer, PdfResources* resources) override {
    (void)group, (void)luminosity, (void)backdrop, (void)backdropCount, (void)transfer, (void)resources;
  }
  void beginMarkedContent(const char* tag, const PdfDict* properties) override;
  void endMarkedContent() override;
  int32_t drawImage(PdfImage* image) override;
  void drawForm(FormXObject* form, PdfResources* callerResources) override;
  void beginPage() override;
  void fillPath(PathData* path, int32_t nonzero, int32_t addToTextClip) override {
    (void)path, (void)nonzero, (void)addToTextClip;
  }
  void strokePath(PathData* path, int32_t addToTextClip) override { (void)path, (void)addToTextClip; }
  void clipPath(PathData* path, int32_t nonzero) override { (void)path, (void)nonzero; }

  // A new current item (an empty last item is reused); false when the list
  // could not grow.
  bool startItem();
  void releaseItems();
  void releaseParagraphs();
  ReflowItem* currentItem() { return items.empty() ? nullptr : &items[items.size() - 1]; }

  GrowArray<ReflowStyle> styles;
  GrowArray<ReflowItem> items;
  Fixed26 pageScale = FIXED26_ONE;
  GrowArray<ReflowParagraph> paragraphs;
  ScanConverter scanConverter;
  MarkedContentNode* openSection = nullptr;
  int32_t collectPictures = 1;
  // Decoded image bytes reflow drawing keeps (64-bit: never wraps).
  uint64_t imageBytes = 0;
  // The page's box in device space: form pictures are cut to it.
  FixedRect pageBox{0, 0, 0, 0};
  // Set by layout; cleared by beginPage. Drawing and the queries answer
  // nothing until it is set.
  bool laidOut = false;
  // Entries appended over all items (bounded by kMaxReflowEntries).
  int32_t entryTotal = 0;

  // Appends a glyph or picture entry to an item within the entry bound.
  bool appendToItem(ReflowItem* item, const ReflowEntry& entry);
};

}  // namespace vex
