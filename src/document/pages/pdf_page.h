// A page leaf of the page tree and the object behind every page handle: its
// attributes (boxes, rotation, page matrix, thumbnail, structure key, group
// colour space) from creation on, and its resources, compiled content and
// annotations only while its content is in use. Every operation runs under
// the document mutex (taken by the callers); the page has no lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/geometry.h"
#include "base/pdf_object.h"
#include "document/pages/page_annot_list.h"
#include "document/pages/page_tree_item.h"
#include "document/services/color_services.h"

namespace vex {

class ColorSpaceBase;
class PdfAnnotBase;
class PdfResources;
class Raster32;
class RenderDeviceBase;
struct CompiledContent;

// The A4 page box given to a page without a usable box.
constexpr Fixed26 DEFAULT_PAGE_X1 = 0x94D1A3000;
constexpr Fixed26 DEFAULT_PAGE_Y1 = 0xD278F2000;

// Conformance code of a page with additional actions.
constexpr int32_t PAGE_FEATURE_ADDITIONAL_ACTIONS = 0x60502000;

// Render status word bits.
enum : int32_t {
  RENDER_FINISHED = 1,
  RENDER_CANCELLED = 2,
};

class PdfPage : public PageTreeItem {
 public:
  PdfPage();
  ~PdfPage() override;

  // Always 1. The tree sets the reference, parent, inherited boxes, Rotate
  // and resources before.
  int32_t load(PdfDocument* document, AcroForm* form, const PdfObject* value) override;
  // Re-reads the dictionary by the page's reference, keeping the content
  // loaded when it was.
  void reload();
  // 1 loaded, 0 cancelled (the load is then undone).
  int32_t loadContent(std::atomic<int32_t>* status);
  void unloadContent();
  int32_t runPageContent(RenderDeviceBase* device, const Matrix& matrix, bool drawAnnots,
                         std::atomic<int32_t>* status);
  // 1 when a thumbnail was drawn; out receives its pixel rectangle.
  int32_t renderThumb(Raster32* target, int32_t out[4]);
  // Renders one annotation so that its rectangle fills the target; 0.
  int32_t renderAnnotToBmp(PdfAnnotBase* annot, Raster32* target, bool swapRB);
  void unload() override;
  int32_t featureCode() override;
  // Drops one reference; at 0 or below the page is deleted.
  void release();

  // Writes the attributes the page inherits (MediaBox, CropBox, Rotate,
  // Resources) into its own dictionary where it lacks them, so that it keeps
  // them under another parent.
  void pushInheritedAttributes();

  // Geometry edits: each stores the page dictionary as a changed object.
  int32_t setRotate(int32_t degrees);
  // Moves the crop box's edges: 1 done, 0 (nothing changed) when an edge
  // would leave kMaxPageLength or a side (edges exchanged when turned over)
  // would not fit (pageLengthFits).
  int32_t changeRect(const Fixed26* dx0, const Fixed26* dy0, const Fixed26* dx1, const Fixed26* dy1);
  int32_t setParent(PageTreeItem* node);

  // Page matrix from the CropBox and Rotate.
  void rebuildMatrix();
  // Compiles the streams of Contents into a new compiled content (the old
  // one must have been freed); appended content recompiles through it.
  void compileContents(std::atomic<int32_t>* status);
  // The CropBox mapped through the page matrix: the displayed box.
  FixedRect displayedBox() const;

  PdfDict dict;
  FixedRect cropBox;
  FixedRect mediaBox;
  int32_t rotate = 0;
  Matrix pageMatrix;
  PdfResources* resources = nullptr;
  int32_t resourcesInherited = 0;
  int32_t thumbObjNum = 0;
  int32_t thumbGen = 0;
  int32_t structParents = -1;
  CompiledContent* content = nullptr;
  AcroForm* form = nullptr;
  // The annotation list, only while the content is loaded (see
  // src/editing/page_annots.h for the edits that keep it parallel to Annots).
  PageAnnotList annots;
  const int32_t& annotCount = annots.countRef();  // annots.size()
  // Both counts are 32-bit: a 16-bit count wraps after 32,768 uses and frees
  // a page that is still held.
  int32_t useCount = 0;
  int32_t refCount = 0;
  // Set once the page left the document's tree (Document.removePage): the
  // holders that keep it alive refuse to read or edit it. Read without the
  // document mutex.
  std::atomic<bool> removed{false};
  // Held outside the document's tree: a detached first page, or a removed
  // page that a holder still keeps (under the document mutex).
  bool outsideTree = false;
  int32_t contentsArray = 0;
  std::unique_ptr<ColorSpaceBase> groupColorSpace;
  // Resources a detached first page inherited from a temporary node of its
  // descent; owned by the page.
  PdfResources* detachedResources = nullptr;
  // The resources pointer is the page's own set, made by the content load.
  // Unloading decides by this, not by the dictionary's Resources key, which
  // an edit may add or remove while the content is loaded (deleting the
  // node's shared set under the other pages).
  int32_t ownsResources = 0;

 private:
  void readAttributes(const FixedRect& inheritedCrop, int32_t inheritedRotate);
  bool storeDict();
  void loadOwnResources();
  void createAnnots(bool linkPopups);
  // Each Popup with a Parent becomes the popup of the entries of that object.
  void linkPopupsToParents();
  void freeContentParts();
  bool hasOwnResources() const;
};

// The longest side a page may have: its size in hundredths of a unit must
// fit the page-size records (32 bits), or the size read back would not be
// the size written. Coordinates of a box edited through the API stay within
// the same bound.
constexpr Fixed26 kMaxPageLength = static_cast<Fixed26>(21474836) * FIXED26_ONE;
// Whether length is a page side that reads back as written: positive, at
// least one hundredth of a unit, at most kMaxPageLength.
bool pageLengthFits(Fixed26 length);

// The displayed size of a page in hundredths of a unit: its CropBox through
// its page matrix, rounded. A null page gives 0 and 0.
void measurePageSize(const PdfPage* page, int32_t* width, int32_t* height);
// A Fixed26 length as hundredths of a unit, rounded half up.
int32_t hundredths(Fixed26 length);

}  // namespace vex
