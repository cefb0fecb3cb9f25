// PdfAnnot: the in-memory view of one annotation dictionary of a page and the
// base of every subtype class. It keeps the dictionary's reference (never the
// dictionary), the entries every annotation has and its cached normal
// appearance, and draws that appearance onto its rectangle.
#pragma once

#include <cstdint>
#include <memory>

#include "base/byte_string.h"
#include "base/geometry.h"
#include "base/grow_array.h"
#include "base/mem_block.h"
#include "document/create/new_objects.h"
#include "document/services/annot_services.h"

namespace vex {

class AcroForm;
class Action;
class FormXObject;
class MemoryStream;
class PdfDocument;
class PdfFontBase;
class PdfResources;
struct PdfDict;
struct ResourceEntry;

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

// Alphas from this one up count as opaque in generated appearances: they get
// no transparency graphics state.
constexpr uint32_t ANNOT_OPAQUE_ALPHA = 250;

// Additional-action triggers of AA by index: "E", "X", "D", "U", "Fo", "Bl",
// "PO", "PC", "PV", "PI". getAdditionalAction takes the indexes 0 to 8.
constexpr int32_t ANNOT_TRIGGER_COUNT = 10;
extern const char* const additionalActionTriggers[ANNOT_TRIGGER_COUNT];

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

  // ---- Edits ----
  // Every edit loads the dictionary afresh by ref, changes it and records it
  // as a changed object (AnnotDictEdit). A direct annotation (ref 0) or one
  // whose dictionary no longer loads changes nothing in the document; the
  // results say whether the dictionary was written. Where the document gives
  // no slot for the change, the in-memory copy stays as it was too.

  // C as three reals and CA as a real from the word 0xAARRGGBB, then the
  // word is kept. Classes with generated appearances rebuild them first.
  virtual void setColor(const uint32_t* color);
  // The appearance as an object, for a drawing that must name it (a page
  // flattened): the form's own, or for an in-memory form a new object of
  // its dictionary and data. {0, 0} when there is none or it is not made.
  ObjectRef appearanceObject();
  // A direct annotation's page gave it the object ref (its dictionary is
  // stored there and Annots names it): later edits write ref. An appearance
  // kept in memory becomes the form appearanceRef (the form stored from it,
  // which the dictionary names); without one it goes, as an indirect
  // annotation whose file names an appearance has none made for it.
  void adoptObject(ObjectRef ref, ObjectRef appearanceRef);
  // Rect; refused for a direct or Locked annotation.
  virtual bool setRect(const FixedRect& r);
  // What setRect asks before anything changes: the annotation has an object
  // to write and is not Locked.
  bool rectChangeAllowed() const { return refNum != 0 && (flags & ANNOT_FLAG_LOCKED) == 0; }
  virtual int32_t isReadOnly() const { return flags & ANNOT_FLAG_READ_ONLY; }
  // Sets or clears ReadOnly (0x40): nothing at all for a direct annotation;
  // else flags changes and F is written when the dictionary loads. True
  // when F was written.
  virtual bool setReadOnly(bool on);
  // The texts as stored in the file; null for the classes that answer
  // nothing (their setters then refuse without touching the dictionary).
  // An empty text removes the key.
  virtual const ByteString* getSubject() const { return &subject; }
  virtual bool setSubject(const ByteString* text);
  virtual const ByteString* getContents() const { return &contents; }
  virtual bool setContents(const ByteString* text);
  virtual const ByteString* getTitle() const { return &title; }
  virtual bool setTitle(const ByteString* text);
  // The dictionary as exported (every reference resolved, without P, AP, AS,
  // StructParent, OC, Popup, IRT and R; RC as a string). False when the
  // dictionary does not load, the annotation is direct (exportDirectDict
  // takes its dictionary) or the class is not exportable.
  bool exportDict(PdfDict* out);
  // The same for a direct annotation, from the dictionary its page's Annots
  // holds: what its indirect twin exports.
  bool exportDirectDict(const PdfDict* direct, PdfDict* out);
  // Whether the class exports its dictionary at all.
  virtual bool exportable() const { return true; }
  // Removes CA and makes the flags visible and printable: Invisible, Hidden
  // and NoView cleared, Print set. True when written.
  virtual bool makeVisible();

  // P; pageRef keeps the reference even when the dictionary cannot be
  // written. True when written.
  bool setPage(int32_t objNum, int32_t gen);
  // Popup (a reference to the annotation's Popup annotation).
  bool setPopupRef(int32_t objNum, int32_t gen);
  // NM; refused for a direct annotation. The kept name changes even when
  // the dictionary no longer loads.
  bool setName(const ByteString* text);
  // M; refused for a direct or Locked annotation.
  bool setModifyDate(const ByteString* text);
  // Locked (0x80), by the rule of setReadOnly.
  bool setLocked(bool on);
  // Invisible and Hidden (0x1 | 0x2) together: flags changes even when the
  // dictionary cannot be written. True when F was written.
  bool setHidden(bool on);
  // The JavaScript action of AA under trigger index (0-8), owned by the
  // caller; null for other actions, other indexes or no AA.
  Action* getAdditionalAction(int32_t index) const;

  // ---- Normal appearance ----
  // Without a cached appearance and without an AP N in the dictionary: a
  // new form of content "%empty" over rect becomes the appearance (AP <<
  // /N form >>). For an annotation whose dictionary cannot be written the
  // form is kept in memory only, so that viewing such a page adds no
  // objects to the document. False when the annotation has an appearance
  // (or the file gives one) or none could be made.
  bool createEmptyAppearance();
  // True while the appearance is the in-memory form of an annotation that
  // cannot be written.
  bool appearanceInMemory() const { return localStream_ != nullptr; }
  // Whether the dictionary has a normal appearance (AP with N) of its own.
  bool hasNormalAppearanceEntry(const PdfDict* dict) const;
  // The existing form (objNum, gen) becomes the appearance: AS removed, AP
  // << /N form >>; the cached form is replaced and loaded. False for object
  // number 0 or when the dictionary change cannot be recorded.
  bool setNormalAppearance(int32_t objNum, int32_t gen);
  // A new empty form entered as AP /N /stateName (a single N stream is
  // dropped), returned to the caller to write and delete; appearance and
  // state are not changed. Null when no form could be made.
  FormXObject* addAppearanceState(const char* stateName);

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
  // Set when the annotation was direct and its page gave it an object
  // (adoptObject): holders that noted reference 0 know it for the same one.
  bool givenObject = false;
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
  // CA given as 0 (integer or real): the annotation shows nothing.
  bool fullyTransparent = false;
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
  // default resources (DR) of the document's form; none without a form.
  PdfResources* fallbackResources() const;
  // Rect written whatever the flags say (refused only for a direct
  // annotation): the Rect a generated appearance needs to cover what it
  // draws is no edit of the annotation's place.
  bool writeRect(const FixedRect& r);
  // The base draw: the normal appearance only (the subclasses add tints).
  void drawAppearance(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& target);

  // ---- Generated appearances (the classes' setColor) ----
  // For an alpha below ANNOT_OPAQUE_ALPHA: a graphics state {Type ExtGState,
  // ca, CA = alpha / 255} plus the entries of extra (or null) is entered in
  // the appearance's resources under the first free name of gs00, gs01, ...
  // (a new object for a recorded appearance, a direct dictionary for one in
  // memory), and its name is written to name; "" for an opaque alpha. False
  // when there is no appearance or the state could not be made.
  // With always set the state is made for an opaque alpha too (a dashed
  // border's state carries its dash).
  bool addAppearanceGState(uint32_t alpha, const PdfDict* extra, char name[8], bool always = false);
  // The content replaces the appearance's content, with box as its BBox (the
  // Matrix is dropped). False when there is no appearance or nothing was
  // stored.
  bool setAppearanceContent(const FixedRect& box, const char* text, int32_t length);
  // The icon appearance of notes and attachments: the fill colour line of
  // color, the graphics-state line when its alpha is not opaque, then the
  // icon stream, stored with box. False without an appearance.
  bool writeIconAppearance(uint32_t color, const char* iconStream, const FixedRect& box);
  // At load, for an annotation without an appearance: the icon appearance
  // writeIconAppearance makes, shared with the annotations of the same look
  // (icon, colour, box) of the document: the first of a look makes the form,
  // the next ones name it in AP. False when no appearance was made.
  bool drawIconShared(uint32_t color, const char* iconStream, const FixedRect& box);
  // Whether the appearance is a form other annotations may name too.
  bool appearanceShared() const;
  // A shared appearance is replaced by a copy of its own (a new object, AP N
  // naming it) before it is changed; true when the appearance is now the
  // annotation's own.
  bool unshareAppearance();
  // Name becomes iconName (recorded); false when it cannot be written.
  bool writeIconName(const char* iconName);
  // The icon setters that take a caller's ready form: after checking that
  // the form is an indirect stream and the dictionary can be written, the
  // form becomes the appearance and Name the given name, then Rect, C and CA
  // are written again. False, with nothing written, when a check fails.
  bool setIconForm(const char* iconName, const FormXObject* iconForm);

  // Font name of the appearance's resources becomes the font object: in the
  // form object, or in the in-memory form's own Resources (the form is bound
  // again: resource entries taken before are stale). False when not made.
  bool putAppearanceFont(const char* name, int32_t objNum, int32_t gen);
  // The font entry resName of the appearance's resources, ready to set new
  // text: chosen when given, else the document's font for the annotation
  // font with style. A font an earlier session made for that face and left
  // under the name is taken back as the document's font (adoptNewFont), so
  // that the same text drawn again adds nothing to the file; any other font
  // held there (one that cannot set new text, such as a font of the file) is
  // replaced. Null when no font can be had.
  ResourceEntry* textFontEntry(const char* resName, int32_t style, PdfFontBase* chosen = nullptr);

 private:
  void clearBase();
  void loadAppearance(const PdfDict* dict);
  bool setFlagBit(int32_t bits, bool on);
  bool setText(const char* key, ByteString* kept, const ByteString* text);
  // A form kept in memory (no object number): dict (copied) with the content
  // as its plain data. Replaces the appearance; false when not made.
  bool bindLocalForm(const PdfDict* dict, const char* text, int32_t length);
  // Resources/category/name of the in-memory form becomes value (copied).
  bool putLocalResource(const char* category, const char* name, PdfObject* value);

  // The data of an in-memory appearance (the form's stream borrows it).
  std::unique_ptr<MemoryStream> localStream_;
  MemBlock<uint8_t> localData_;
};

// The classes that answer nothing for Subject, Contents and Title (the
// getters give null, the setters refuse) and are not exported.
class AnnotWithoutTexts : public PdfAnnot {
 public:
  const ByteString* getSubject() const override { return nullptr; }
  bool setSubject(const ByteString* text) override { return (void)text, false; }
  const ByteString* getContents() const override { return nullptr; }
  bool setContents(const ByteString* text) override { return (void)text, false; }
  const ByteString* getTitle() const override { return nullptr; }
  bool setTitle(const ByteString* text) override { return (void)text, false; }
  bool exportable() const override { return false; }

 protected:
  explicit AnnotWithoutTexts(int32_t typeCode) : PdfAnnot(typeCode) {}
};

// The placement that maps a form's box (its BBox through its Matrix) onto
// target with the lower-left corners together; false when the box is empty
// or degenerate, or target is too large to place.
bool appearancePlacement(const FixedRect& box, const FixedRect& target, Matrix* placement);

}  // namespace vex
