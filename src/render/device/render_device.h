// RenderDevice: the interface between the content replay and every consumer
// of page content (drawing devices, text extraction, reflow, the state
// probe), with the graphics-state stack it owns, and TextDrawingDevice, the
// abstract class every concrete device derives from.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/grow_array.h"
#include "base/path.h"
#include "base/pdf_object.h"
#include "document/services/content_services.h"
#include "render/device/gstate.h"

namespace vex {

class FormXObject;
class PdfFont;
class PdfFunction;
class PdfImage;
class PdfResources;
class PdfShadingBase;
struct OperatorChunk;
struct OperatorToken;
struct PropertyEntry;

// Where the text-showing slots let a font append a glyph outline: each
// outline point (gx, gy) lands at (x + gx * scaleX, y + gy * scaleY).
struct GlyphPlacement {
  Fixed26 scaleX;
  Fixed26 scaleY;
  Fixed26 x;
  Fixed26 y;
  PathData glyphPath;
};

// Bits of textFlags besides the page run's (DEVICE_FLAG_CMYK_INTENT: the
// blending space is CMYK, overprint simulated; DEVICE_FLAG_PAGE_CONTENT: the
// page's own content is being drawn).
enum : uint32_t {
  TEXT_FLAG_SHOWING = 1,  // a text-showing slot runs
  TEXT_FLAG_SHOWN = 2,    // a string with a non-zero byte was shown
};

// Nested runs (forms, groups, soft masks, pattern cells, Type 3 glyphs) go
// at most this deep in one device chain.
constexpr int32_t kMaxRunNesting = 32;

// The slots, in their fixed order, continue those of RenderDeviceBase
// (destructor, beginRun, endRun, resetGState, collectsText), the part the
// document layer drives.
class RenderDevice : public RenderDeviceBase {
 public:
  RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;
  // Pops every state with the shared restoreState and frees the paths.
  ~RenderDevice() override;

  void beginRun() override {
    currentOperation = nullptr;
    currentChunk = nullptr;
  }
  void endRun() override {
    currentOperation = nullptr;
    currentChunk = nullptr;
  }
  // Every state popped (through restoreState), then one default state whose
  // CTM is baseMatrix; the current and text-clip paths emptied.
  void resetGState() override;
  bool collectsText() const override { return false; }
  void changeTextFlags(uint32_t clear, uint32_t set) override { textFlags = (textFlags & ~clear) | set; }
  virtual void showText(PdfFont* font, const PdfObject* string) = 0;
  virtual void showTextArray(PdfFont* font, const PdfArray* array) = 0;
  virtual void showTextVertical(PdfFont* font, const PdfObject* string) = 0;
  virtual void showTextArrayVertical(PdfFont* font, const PdfArray* array) = 0;
  virtual void showType3Text(PdfFont* font, const PdfObject* string) = 0;
  virtual void showType3TextArray(PdfFont* font, const PdfArray* array) = 0;
  virtual void showType3TextVertical(PdfFont* font, const PdfObject* string) = 0;
  virtual void showType3TextArrayVertical(PdfFont* font, const PdfArray* array) = 0;
  virtual void setSoftMask(FormXObject* group, int32_t luminosity, const Fixed26* backdrop, int32_t backdropCount,
                           PdfFunction* transfer, PdfResources* resources) = 0;
  // Pushes a copy of top (nothing when memory runs out).
  virtual void saveState();
  // Pops; 1 when a state remains, else 0.
  virtual int32_t restoreState();
  virtual void setBlendMode(int32_t mode);
  virtual void setFillColor(const uint32_t components[16]);
  virtual void setStrokeColor(const uint32_t components[16]);
  virtual void setStrokeAlpha(const Fixed26* value);
  // A product with the current fill alpha.
  virtual void setFillAlpha(const Fixed26* value);
  virtual void beginMarkedContent(const char* tag, const PdfDict* properties) { (void)tag, (void)properties; }
  virtual void beginOptionalContent(PropertyEntry* group) { hiddenBy = group; }
  virtual void endMarkedContent() { hiddenBy = nullptr; }
  // Non-zero when the device keeps the image's decoded data.
  virtual int32_t drawImage(PdfImage* image) = 0;
  virtual void drawForm(FormXObject* form, PdfResources* callerResources) = 0;
  virtual void beginPage();
  virtual void endPage() {}
  // Null when the name was not found.
  virtual void shade(PdfShadingBase* shading) { (void)shading; }
  // Releases the whole stack (no restoreState calls) and makes newTop the top.
  virtual void replaceStateStack(GState* newTop);
  // Paths in user space (the device applies ctm), except the text-clip path
  // given at ET, which is in device space under an identity ctm.
  virtual void fillPath(PathData* path, int32_t nonzero, int32_t addToTextClip) = 0;
  virtual void strokePath(PathData* path, int32_t addToTextClip) = 0;
  virtual void clipPath(PathData* path, int32_t nonzero) = 0;

  // True while an optional-content section hides drawing.
  bool hidden() const;

  GlyphPlacement glyphPlacement;
  PathData currentPath;
  PathData textClipPath;
  GState* top = nullptr;
  Matrix baseMatrix = MATRIX_IDENTITY;
  uint32_t textFlags = 0;
  PropertyEntry* hiddenBy = nullptr;
  const OperatorToken* currentOperation = nullptr;
  // The resources of the run whose operation is current: glyph procedures of
  // a Type 3 font without resources of its own look their names up there.
  PdfResources* currentResources = nullptr;
  // The operator chunk that holds currentOperation (a device that hangs an
  // attachment on the token needs it).
  const OperatorChunk* currentChunk = nullptr;

  // Nested runs: a device built to draw inside another (a group's or a soft
  // mask's device) names that one here, so that one depth count and one set
  // of objects in progress cover the whole chain.
  RenderDevice* nestingParent = nullptr;
  int32_t nestingDepth = 0;
  GrowArray<const void*> inProgress;

  // The page's render status word while a top-level run with one replays
  // (bit value 2: cancelled), for work inside one operator that can take
  // long (tiling); null otherwise.
  const std::atomic<int32_t>* cancel = nullptr;
  // Tiling fills in progress on the chain (kept on the root device): their
  // patterns and the cells the outermost fill may still replay.
  int32_t tilingDepth = 0;
  const void* tilingPatterns[4] = {};
  int64_t tilingCellsLeft = 0;
  // Type 3 glyph procedures running now (inside one another), and how many
  // more nested glyph runs the outermost Type 3 operation allows; kept by
  // the root of the chain.
  int32_t glyphRunDepth = 0;
  int64_t nestedGlyphsLeft = 0;
  // Set while the procedure of a glyph that declares a shape (d1) runs on
  // this device: the glyph is painted in the text's colour, so the colour
  // operators inside it change nothing.
  bool colourLocked = false;
};

// The first device of a nesting chain.
RenderDevice* chainRoot(RenderDevice* device);

// Marks one nested run of an object on a device chain while it lives.
// entered() is false, and nothing may run, when the chain is already
// kMaxRunNesting deep, when the object is already running in the chain, or
// when memory runs out.
class NestedRun {
 public:
  NestedRun(RenderDevice* device, const void* object);
  ~NestedRun();
  NestedRun(const NestedRun&) = delete;
  NestedRun& operator=(const NestedRun&) = delete;
  bool entered() const { return root_ != nullptr; }

 private:
  RenderDevice* root_ = nullptr;
  const void* object_ = nullptr;
};

// The abstract base of every concrete device. The eight text-showing slots
// turn codes into glyphs through the fonts: outline fonts gather each
// operation's glyph outlines into one path painted by the render mode
// (render/text/text_showing.cpp); Type 3 glyph procedures run as nested runs
// on the device (render/text/type3_showing.cpp).
class TextDrawingDevice : public RenderDevice {
 public:
  void showText(PdfFont* font, const PdfObject* string) override;
  void showTextArray(PdfFont* font, const PdfArray* array) override;
  void showTextVertical(PdfFont* font, const PdfObject* string) override;
  void showTextArrayVertical(PdfFont* font, const PdfArray* array) override;
  void showType3Text(PdfFont* font, const PdfObject* string) override;
  void showType3TextArray(PdfFont* font, const PdfArray* array) override;
  void showType3TextVertical(PdfFont* font, const PdfObject* string) override;
  void showType3TextArrayVertical(PdfFont* font, const PdfArray* array) override;
};

// Every device handed to pages as a RenderDeviceBase is a RenderDevice.
inline RenderDevice* asRenderDevice(RenderDeviceBase* device) { return static_cast<RenderDevice*>(device); }

// ctm := m x ctm; textToDevice follows. A device without a state gets a
// default one first.
void concatCtm(RenderDevice* device, const Matrix* m);
// Unless optional content hides it: fillPath(currentPath, nonzero, 0). The
// path is kept.
void fillCurrentPath(RenderDevice* device, int32_t nonzero);
// Unless hidden: strokePath(currentPath, 0), after the round-cap rule (round
// caps and joins on m-l-l back to the start stroke only the first segment).
void strokeCurrentPath(RenderDevice* device);
bool strokeSpaceIsIndexed(const RenderDevice* device);
bool fillSpaceIsIndexed(const RenderDevice* device);
bool strokeSpaceIsLab(const RenderDevice* device);
bool fillSpaceIsLab(const RenderDevice* device);
// 0xAARRGGBB of the fill colour (fill alpha not applied); 0 without a state
// or when the colour cannot be converted.
uint32_t getDeviceFillColor(const RenderDevice* device);
// The font size when positive, else 12.0 (also without a state).
Fixed26 getDeviceFontSize(const RenderDevice* device);
// Empties a path for reuse: count 0, empty box, nodes kept.
inline void emptyPath(PathData& path) {
  path.count = 0;
  rectSetEmpty(path.bbox);
}

}  // namespace vex
