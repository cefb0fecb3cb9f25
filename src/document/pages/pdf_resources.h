// The loaded form of one Resources dictionary: seven name tables that the
// content interpreter searches by name (fonts, graphics states, XObjects,
// colour spaces, shadings, patterns, property lists), each entry's object
// but a property list's made when its name is first looked up, and the puts
// that add a named entry to the dictionary and store the change as a changed
// object. No locks of its own: every caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/pdf_object.h"
#include "base/pdf_value.h"
#include "base/status.h"

namespace vex {

class ColorSpaceBase;
struct ExtGStateBase;
class PdfDocument;
class PdfFontBase;
class PdfResources;
class PdfPatternBase;
class PdfShadingBase;
class XObject;

// The object of a property-list entry: the OC group's Name text and whether
// the group is visible.
struct PropertyEntry {
  int32_t length = 0;
  char* name = nullptr;  // owned NUL-terminated copy, or null
  int32_t visible = 1;
};

// What an entry's object is: made, still to be made from the dictionary's
// value on the first lookup, or found to be no object of its table (an
// XObject value that is not a stream), which lookups treat as no entry.
enum : int8_t { RESOURCE_READY = 0, RESOURCE_PENDING = 1, RESOURCE_ABSENT = 2 };

struct ResourceEntry {
  char* name;  // owned NUL-terminated copy
  // Raised by the interpreter each time an operator uses the name; reset by
  // clearUsedFlags. 32-bit so that long runs cannot wrap it.
  int32_t useCount;
  union {
    void* object;  // may be null
    PdfFontBase* font;
    ExtGStateBase* gstate;
    XObject* xobject;
    ColorSpaceBase* colorSpace;
    PdfShadingBase* shading;
    PdfPatternBase* pattern;
    PropertyEntry* property;
  };
  int8_t state;  // RESOURCE_*
};

// Entries in strcmp order of their names. The block holds capacity + 1
// entries: the one after the last slot is the sort's swap space. Pending
// entries are made by their owner.
struct ResourceTable {
  ResourceEntry* entries = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t growStep = 256;
  PdfResources* owner = nullptr;
};

// Binary search by name (strcmp); null when absent. A pending entry found
// has its object made first (kept for later lookups).
ResourceEntry* findResourceByName(const ResourceTable* table, const char* name);
// Sorts a table by name: two or three entries directly, four to eight by
// selection, more by an iterative quicksort with an explicit stack.
void sortResourceTable(ResourceTable* table);

// Permitted colour families for the conformance answers.
enum : uint32_t {
  COLOR_FAMILY_GRAY = 1,
  COLOR_FAMILY_RGB = 2,
  COLOR_FAMILY_CMYK = 4,
};
// The families a document permits. The document records no such setting, so
// every family is permitted and no family code is ever reported.
inline uint32_t permittedColorFamilies(const PdfDocument* doc) {
  (void)doc;
  return COLOR_FAMILY_GRAY | COLOR_FAMILY_RGB | COLOR_FAMILY_CMYK;
}
// The conformance code of a colour space whose family is not permitted, 0
// otherwise (families tested gray, RGB, CMYK).
int32_t colorFamilyCode(const ColorSpaceBase* space, uint32_t permitted, int32_t code);

class PdfResources {
 public:
  PdfResources();
  virtual ~PdfResources();
  PdfResources(const PdfResources&) = delete;
  PdfResources& operator=(const PdfResources&) = delete;

  // Binds the set to a Resources value (a reference is loaded and becomes the
  // own reference). A value that is not a dictionary changes nothing.
  virtual void bind(PdfDocument* doc, const PdfObject* value);
  // release, then the sub-dictionary values except ProcSet become null.
  virtual void clear();

  void bindDictionary(PdfDocument* doc, const PdfDict* dict);
  // Fills the tables on the first use; later calls only count.
  void loadResources(PdfDocument* doc);
  // Drops one use; at zero every table gives its objects back and empties.
  void release();
  // Makes the object of a pending entry of one of the tables; the entry's
  // place afterwards (the table may have moved), or null when it names no
  // object of its table.
  ResourceEntry* resolveEntry(ResourceTable* table, ResourceEntry* entry);
  // Makes every pending object of a table, or of all of them, for the walks
  // that look at objects rather than names.
  void resolveTable(ResourceTable* table);
  void resolveAll();

  // Append (name copy, use count 0, object) and sort the table.
  void addFontEntry(const char* name, PdfFontBase* font);
  void addGStateEntry(const char* name, ExtGStateBase* state);
  void addXObjectEntry(const char* name, XObject* xobject);

  void findOrAddFont(PdfDocument* doc, const char* name, PdfFontBase* font);
  bool putFont(const char* name, int32_t objNum, int32_t gen);
  bool putGState(const char* name, int32_t objNum, int32_t gen);
  bool putImage(const char* name, int32_t objNum, int32_t gen);
  bool putForm(const char* name, int32_t objNum, int32_t gen);
  bool addProcSet(const char* name);
  // Enters the image or form of a reference in the XObject table.
  void enterXObject(const char* name, int32_t objNum, int32_t gen, bool form);

  ResourceEntry* findFontByRef(int32_t objNum);
  ResourceEntry* findGStateByRef(int32_t objNum);
  ResourceEntry* findXObjectByRef(int32_t objNum);
  ResourceEntry* findGroupForm();

  // Flushes the fonts made for new text among the entries; the first
  // failure after all were tried.
  Status flushFonts();
  void clearUsedFlags();
  int32_t checkConformance();

  // Writes the set into dict under Resources: its own reference when it has
  // one, else a direct dictionary of copies of its non-null values (Font,
  // ExtGState, ColorSpace, Pattern, Shading, XObject, ProcSet).
  bool writeInto(PdfDict* dict) const;

  int32_t useCount = 0;
  uint32_t imageByteTotal = 0;
  ResourceTable fonts;
  ResourceTable gstates;
  ResourceTable xobjects;
  ResourceTable colorSpaces;
  ResourceTable shadings;
  ResourceTable patterns;
  ResourceTable properties;
  int32_t ownObjNum = 0, ownGen = 0;
  int32_t gstateObjNum = 0, gstateGen = 0;
  int32_t fontObjNum = 0, fontGen = 0;
  int32_t xobjectObjNum = 0, xobjectGen = 0;
  int32_t procSetObjNum = 0, procSetGen = 0;
  // The resource dictionary's subdictionaries (and ProcSet array) as bound.
  PdfValue gstateValue, fontValue, colorSpaceValue, patternValue, shadingValue, xobjectValue,
      procSetValue, propertiesValue;
  PdfDocument* doc = nullptr;

 private:
  bool putEntry(const char* key, PdfObject* subValue, int32_t subObjNum, int32_t subGen, const char* name,
                int32_t objNum, int32_t gen);
  void fillTables(PdfDocument* doc);
  void freeTables();
  int32_t kindOf(const ResourceTable* table) const;
  const PdfObject* sourceOf(const ResourceTable* table) const;
};

// Builds {Font {name ref} ProcSet [/Text /PDF]} as a new object; (0, 0) when
// it could not be stored.
void newFontResources(PdfDocument* doc, const char* name, int32_t fontObjNum, int32_t fontGen,
                      int32_t* outObjNum, int32_t* outGen);

// The document's font-cache entry of an object number (binary search over
// the cache sorted by object number), or null.
struct FontCacheEntry;
FontCacheEntry* findCachedFont(PdfDocument* doc, int32_t objNum);

// Fills a property entry from a Properties value.
void loadPropertyEntry(PropertyEntry* entry, PdfDocument* doc, const PdfObject* value);

}  // namespace vex
