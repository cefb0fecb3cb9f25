// A Form XObject in memory: its content compiled once for drawing, its
// Matrix, BBox, resources and transparency-group attributes, and the edits
// that the form builders, appearance writers and flattening make. Every edit
// is stored as the changed object of the form's stream. No locks of its own.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "document/pages/xobject.h"

namespace vex {

class ColorSpaceBase;
class PdfResources;
struct CompiledContent;
struct ResourceEntry;

class FormXObject : public XObject {
 public:
  FormXObject();
  ~FormXObject() override;

  // Clears the value, takes the stream (a reference is loaded, anything else
  // copied) and records the document; returns the form.
  FormXObject* bind(PdfDocument* document, const PdfObject* value);
  // Reads OC, content, BBox, Matrix, Resources and Group; nothing when the
  // content is already compiled or the value is not a stream.
  void load();
  // load() for a form drawn from the resource set that holds it: when the
  // form's Resources is that same indirect dictionary (forms laid out from
  // one shared resource dictionary), the form uses the holder's set instead
  // of filling a second copy of it, whose own forms would each fill one
  // again.
  void loadFrom(PdfResources* holder);
  bool isReady() override { return content != nullptr; }
  int32_t unsupportedCode() override;

  // The resource set with its Resources dictionary made an indirect object.
  PdfResources* getResources();
  bool hasNoGroupForms();

  // The resource entry of an object under an existing or a newly generated
  // name ("vxg%03d", "vxf%03d", "vxf%03d", "vxi%03d"); null on failure.
  ResourceEntry* addGStateResource(int32_t objNum, int32_t gen);
  ResourceEntry* addFormResource(int32_t objNum, int32_t gen);
  ResourceEntry* addFontResource(int32_t objNum, int32_t gen);
  ResourceEntry* addImageResource(int32_t objNum, int32_t gen);

  bool putGState(PdfDocument* document, const char* name, int32_t objNum, int32_t gen);
  bool putFont(PdfDocument* document, const char* name, int32_t objNum, int32_t gen);

  // Replace the content (deflated, kept in memory) and, for setContent, the
  // BBox (the Matrix is removed). Empty text changes nothing; false then, or
  // when the new data could not be made.
  bool setContent(const FixedRect& box, const char* text, int32_t length);
  bool storeContent(const char* text, int32_t length);
  // Removes BDC, BMC and EMC with their operands and stores the content again
  // when that changed it.
  void recompressContent();
  void storeResources(PdfResources* res);
  bool setTransparency(bool isolated, bool knockout);
  void putResourceDirect(const char* key, const char* name, int32_t objNum, int32_t gen);

  Matrix matrix;
  FixedRect bbox;
  PdfResources* resources = nullptr;
  CompiledContent* content = nullptr;
  int32_t groupFlag = 0;
  int32_t visible = 1;
  ColorSpaceBase* groupColorSpace = nullptr;
  int32_t isolated = 0;
  int32_t knockout = 0;

 private:
  // Compiles the content unless the form's OC hides it: from plain, the
  // stream's decoded bytes when the caller has them, else from the stream.
  void compileIfVisible(const char* plain = nullptr, int32_t plainLength = 0);
  // Before an edit of the resource set: a borrowed set is replaced by one of
  // the form's own.
  void ownResources();
  void dropResources();
  // resources is the holder's set (not deleted with the form).
  bool resourcesBorrowed_ = false;
  PdfResources* borrowFrom_ = nullptr;
  bool replaceContent(const FixedRect* box, const char* text, int32_t length);
  bool storeSelf();
  ResourceEntry* addNamedResource(int kind, int32_t objNum, int32_t gen);
  void rebuildResources(const char* key, const char* name, int32_t objNum, int32_t gen);
};

}  // namespace vex
