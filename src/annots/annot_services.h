// What pages need of the annotation classes: the factory that makes an
// annotation object from an Annots item, and the few fields and operations a
// page uses to draw, link and reload its annotations.
//
// Until the annotation subsystem installs its factory, the base services
// make no annotation object (every Annots item gives a null entry).
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class AcroForm;
class FormField;
class PdfDocument;
class RenderDevice;
struct PdfObject;

// Annotation type codes read by pages.
enum : int32_t {
  ANNOT_POPUP = 16,
  ANNOT_WIDGET = 20,
};
// Annotation F flag bit read by pages.
constexpr int32_t ANNOT_FLAG_NO_ROTATE = 0x10;

class PdfAnnot {
 public:
  PdfAnnot() = default;
  PdfAnnot(const PdfAnnot&) = delete;
  PdfAnnot& operator=(const PdfAnnot&) = delete;
  virtual ~PdfAnnot() = default;

  // Draws the normal appearance mapped onto rect under the matrix.
  virtual void draw(RenderDevice* device, const Matrix& matrix, const FixedRect& rect) {
    (void)device, (void)matrix, (void)rect;
  }
  // The Rect in user space.
  virtual void getRect(FixedRect* rect) const { rectSetEmpty(*rect); }
  // Clears the annotation and loads it again from its dictionary.
  virtual void reload() {}
  // For a widget, its form field; null otherwise.
  virtual FormField* widgetField() const { return nullptr; }

  int32_t objNum = 0;  // its own reference
  int32_t gen = 0;
  int32_t typeCode = 0;  // 1 Text ... 26 RichMedia, 0 unknown
  int32_t flags = 0;     // F
  PdfAnnot* popup = nullptr;    // its Popup annotation, set by the page
  int32_t parentObjNum = 0;     // a Popup's Parent object number
};

class AnnotServices {
 public:
  virtual ~AnnotServices() = default;
  // A new annotation object for the item as it stands in the Annots array,
  // or null (not a dictionary, no Subtype, or no factory installed).
  virtual PdfAnnot* createAnnot(PdfDocument* doc, AcroForm* form, const PdfObject* item) {
    (void)doc, (void)form, (void)item;
    return nullptr;
  }
};

inline AnnotServices*& annotServicesSlot() {
  static AnnotServices none;
  static AnnotServices* current = &none;
  return current;
}
inline AnnotServices* annotServices() { return annotServicesSlot(); }
inline void installAnnotServices(AnnotServices* services) {
  static AnnotServices none;
  annotServicesSlot() = services != nullptr ? services : &none;
}

}  // namespace vex
