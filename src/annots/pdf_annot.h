// PdfAnnot: the in-memory view of one annotation dictionary of a page and the
// base of every subtype class. It keeps the dictionary's reference (never the
// dictionary), the entries every annotation has and its cached normal
// appearance, and draws that appearance onto its rectangle.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/geometry.h"
#include "base/grow_array.h"
#include "base/mem_block.h"
#include "document/services/annot_services.h"

namespace vex {

class AcroForm;
class FormXObject;
class PdfDocument;
class PdfResources;
struct PdfDict;

// Type codes, one per Subtype (0 for any other name).
enum : int32_t {
  ANNOT_UNKNOWN = 0,
  ANNOT_TEXT = 1,
  ANNOT_LINK = 2,
  ANNOT_FREE_TEXT = 3,
  ANNOT_LINE = 4,
  ANNOT_SQUARE = 5,
  ANNOT_CIRCLE = 6,
  ANNOT_POLYGON = 7,
  ANNOT_POLYLINE = 8,
  ANNOT_HIGHLIGHT = 9,
  ANNOT_UNDERLINE = 10,
  ANNOT_SQUIGGLY = 11,
  ANNOT_STRIKEOUT = 12,
  ANNOT_STAMP = 13,
  ANNOT_CARET = 14,
  ANNOT_INK = 15,
  // 16 Popup and 20 Widget: ANNOT_POPUP, ANNOT_WIDGET (annot_services.h).
  ANNOT_FILE_ATTACHMENT = 17,
  ANNOT_SOUND = 18,
  ANNOT_MOVIE = 19,
  ANNOT_SCREEN = 21,
  ANNOT_PRINTER_MARK = 22,
  ANNOT_TRAP_NET = 23,
  ANNOT_WATERMARK = 24,
  ANNOT_3D = 25,
  ANNOT_RICH_MEDIA = 26,
};

// F flag bits the annotation code reads (NoRotate: ANNOT_FLAG_NO_ROTATE).
enum : int32_t {
  ANNOT_FLAG_INVISIBLE = 0x1,
  ANNOT_FLAG_HIDDEN = 0x2,
  ANNOT_FLAG_PRINT = 0x4,
  ANNOT_FLAG_NO_VIEW = 0x20,
  ANNOT_FLAG_READ_ONLY = 0x40,
  ANNOT_FLAG_LOCKED = 0x80,
};

constexpr uint32_t ANNOT_DEFAULT_COLOR = 0xFF000000u;

class PdfAnnot : public PdfAnnotBase {
 public:
  explicit PdfAnnot(int32_t typeCode);
  // The class's clear, then the base clear; state is freed with its block.
  ~PdfAnnot() override;

  // Reads the common entries from the dictionary (null: nothing is read).
  virtual void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict);
  // Frees the appearance, state names and texts and resets flags, colour and
  // popup reference; state, blend mode, page reference, rect, ref and type
  // stay.
  virtual void clear();

  // PdfAnnotBase.
  void draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& target) override;
  void getRect(FixedRect* out) const override { *out = rect; }
  // Clears and loads again from the dictionary loaded afresh by ref.
  void reload() override;
  int32_t annotObjNum() const override { return refNum; }
  int32_t annotType() const override { return type; }
  int32_t annotFlags() const override { return flags; }
  void setPopup(PdfAnnotBase* p) override { popup = static_cast<PdfAnnot*>(p); }

  virtual int32_t isReadOnly() const { return flags & ANNOT_FLAG_READ_ONLY; }
  // Null for the classes that answer nothing.
  virtual const ByteString* getSubject() const { return &subject; }
  virtual const ByteString* getContents() const { return &contents; }
  virtual const ByteString* getTitle() const { return &title; }

  // The reference of Popup.
  void getPopupRef(int32_t* objNum, int32_t* gen) const {
    *objNum = popupRefNum;
    *gen = popupRefGen;
  }
  // The state name ("" when none) and the normal-appearance state names.
  const char* stateName() const { return state.get() != nullptr ? state.get() : ""; }
  int32_t stateCount() const { return static_cast<int32_t>(stateNames.size()); }
  const char* stateNameAt(int32_t i) const;

  int32_t refNum = 0;
  int32_t refGen = 0;
  FixedRect rect;
  int32_t type;
  ByteString contents;
  ByteString subject;
  ByteString title;
  ByteString modDate;
  int32_t pageRefNum = 0;
  int32_t pageRefGen = 0;
  ByteString name;
  int32_t flags = 0;
  int32_t blendMode = 1;
  uint32_t colorWord = ANNOT_DEFAULT_COLOR;
  GrowArray<MemBlock<char>> stateNames;
  MemBlock<char> state;
  int32_t popupRefNum = 0;
  int32_t popupRefGen = 0;
  PdfAnnot* popup = nullptr;  // not owned
  PdfDocument* doc = nullptr;
  FormXObject* appearance = nullptr;  // owned
  AcroForm* form = nullptr;           // not owned

 protected:
  // The resources an appearance without Resources of its own draws with: the
  // form's default resources. None until the form classes give them.
  virtual PdfResources* fallbackResources() const { return nullptr; }
  // The base draw: the normal appearance only (the subclasses add tints).
  void drawAppearance(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& target);

 private:
  void clearBase();
  void loadAppearance(const PdfDict* dict);
};

// The placement that maps a form's box (its BBox through its Matrix) onto
// target with the lower-left corners together; false when the box is empty
// or degenerate, or target is too large to place.
bool appearancePlacement(const FixedRect& box, const FixedRect& target, Matrix* placement);

}  // namespace vex
