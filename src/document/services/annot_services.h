// What pages need of the annotation classes: the annotation as a page holds
// it (PdfAnnotBase, from which the annotations' PdfAnnot derives) and the
// factory that makes one from an Annots item. Until the annotation subsystem
// installs its AnnotServices (see services.h), no annotation object is made
// (every Annots item gives a null entry).
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class AcroForm;
class FormFieldBase;
class PdfDocument;
class RenderDeviceBase;
struct PdfObject;

// Annotation type codes read by pages.
enum : int32_t {
  ANNOT_POPUP = 16,
  ANNOT_WIDGET = 20,
};
// Annotation F flag bit read by pages.
constexpr int32_t ANNOT_FLAG_NO_ROTATE = 0x10;

// The few fields and operations a page uses to draw, link and reload its
// annotations. No fields, so the full annotation keeps its own field order.
class PdfAnnotBase {
 public:
  PdfAnnotBase() = default;
  PdfAnnotBase(const PdfAnnotBase&) = delete;
  PdfAnnotBase& operator=(const PdfAnnotBase&) = delete;
  virtual ~PdfAnnotBase() = default;

  // Draws the normal appearance mapped onto rect under the matrix.
  virtual void draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& rect) {
    (void)device, (void)matrix, (void)rect;
  }
  // The Rect in user space.
  virtual void getRect(FixedRect* rect) const { rectSetEmpty(*rect); }
  // The box the renderer places the appearance on: the Rect, which for most
  // classes is what getRect gives (Square and Circle answer their shape box
  // there, and still draw on the Rect).
  virtual void getDrawRect(FixedRect* rect) const { getRect(rect); }
  // Clears the annotation and loads it again from its dictionary.
  virtual void reload() {}
  // For a widget, its form field; null otherwise.
  virtual FormFieldBase* widgetField() const { return nullptr; }

  // Its own object number (0 for a direct dictionary).
  virtual int32_t annotObjNum() const { return 0; }
  // The type code: 1 Text ... 26 RichMedia, 0 unknown.
  virtual int32_t annotType() const { return 0; }
  // F.
  virtual int32_t annotFlags() const { return 0; }
  // A Popup's Parent object number (0 none).
  virtual int32_t popupParentObjNum() const { return 0; }
  // The page's Popup annotation whose Parent names this one.
  virtual void setPopup(PdfAnnotBase* popup) { (void)popup; }
};

class AnnotServices {
 public:
  virtual ~AnnotServices() = default;
  // A new annotation object for the item as it stands in the Annots array,
  // or null (not a dictionary, no Subtype, or no factory installed).
  virtual PdfAnnotBase* createAnnot(PdfDocument* doc, AcroForm* form, const PdfObject* item) {
    (void)doc, (void)form, (void)item;
    return nullptr;
  }
};

}  // namespace vex
