// The document core: the reader stream, the cross-reference table with the
// pending sections, the changed-object table, the security binding, and the
// per-document caches of fonts, faces, CMaps and Unicode maps over the
// document's own copy of the global resource registry. It takes no lock: its
// callers hold the document mutex.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/grow_array.h"
#include "base/io_stream.h"
#include "base/pdf_object.h"
#include "base/status.h"
#include "document/file/changed_table.h"
#include "document/file/held_object.h"
#include "document/file/shared_forms.h"
#include "document/file/xref_entry.h"
#include "document/pages/optional_content_state.h"
#include "document/services/services.h"
#include "filters/decode_limits.h"

namespace vex {

class FontFace;
class FontProvider;
class GlobalResourcesBase;
class PdfFontBase;
class SecurityHandler;
class StreamFilter;
struct CMap;
struct ToUnicodeMap;

// A parsed object stream: its members in order, made once per document.
struct ObjStreamRecord {
  int64_t key;  // the container's file offset
  int32_t first;
  PdfObject* values;  // count values (memCalloc), or null
  int32_t count;
  int32_t* numbers;   // the object number of each member from the pairs before First (-1 unknown), or null
  int64_t* byNumber;  // (number << 32 | index) of the members, sorted, or null
};

struct FaceCacheEntry {
  char* name;
  FontFace* item;
};
struct CMapCacheEntry {
  char* name;
  CMap* item;
};
struct UnicodeMapCacheEntry {
  char* name;
  ToUnicodeMap* item;
};
struct FontCacheEntry {
  int32_t objNum;
  int32_t useCount;
  PdfFontBase* font;
};
// A font made for new text, listed so that a save can finish it.
struct NewFontEntry {
  char* name;
  int32_t style;
  int32_t objNum;
  PdfFontBase* font;
};
// Data of a new or changed stream kept in memory (no cache file open): the
// document's hold on the latest data of an object; the stream records that
// read it hold it too.
struct NewStreamData {
  int32_t objNum;
  int32_t gen;
  StreamDataRef data;
};

// Bits of PdfDocument::flags.
enum : uint32_t {
  DOC_FLAG_PDFA_INTENT = 0x1,      // add a PDF/A output intent at the next save
  DOC_FLAG_FIRST_TABLE = 0x2,      // the first section attempted was a table
  DOC_FLAG_FIRST_STREAM = 0x4,     // ... a cross-reference stream
  DOC_FLAG_LAST_TABLE = 0x8,       // the section loaded last was a table
  DOC_FLAG_LAST_STREAM = 0x10,     // ... a cross-reference stream
  DOC_FLAG_EXTENSIONS = 0x20,      // the catalog has an Extensions entry
  DOC_FLAG_FIRST_MASK = 0x6,
  DOC_FLAG_LAST_MASK = 0x18,
};

class PdfDocument {
 public:
  static constexpr int32_t kPendingRoom = 256;
  // Sections loaded at most per document; a chain longer than this is cut.
  static constexpr int32_t kMaxSections = 4096;
  // References leading to references, and the loads an object stream's own
  // entries start, nest at most this deep.
  static constexpr int32_t kMaxLoadDepth = 32;

  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Frees the tables and caches. Keeps the security filter name (the open
  // export reads it after a refused open), the linearized length, the flags,
  // the first section offset, the next object number, the version word, the
  // reader stream and the file length.
  void close();

  // Gives the document its own copy of the registry (null: an empty one) and
  // copies the 4-byte header version text.
  void attachGlobalResources(const GlobalResourcesBase* registry, const char* versionText);

  // The plug-in services this document uses (see services/services.h); the
  // "not available" set until the open or a caller installs others.
  const ServiceSet& services() const { return services_; }
  void setServices(const ServiceSet& services) { services_ = services; }

  // Name caches over the registry copy. getCMap and getUnicodeMap raise the
  // map's use count on every return; the raise belongs to the caller.
  FontFace* acquireFace(const char* name);
  CMap* getCMap(const char* name);
  ToUnicodeMap* getUnicodeMap(const char* name);
  // Gives back one use of a cached font: the font while still used, else null
  // (its entry is then removed and the font deleted). With `font` given, the
  // use is that of the entry holding it (twins share a number); an entry of
  // the number holding another font is left alone.
  PdfFontBase* releaseFont(int32_t objNum, const PdfFontBase* font = nullptr);
  // Flushes every font made for new text; the first failure is returned
  // after all were tried.
  Status flushFonts();
  void clearFaceCache();
  void clearCMapCache();
  void clearUnicodeMapCache();
  void clearNewFonts();

  // Opens the cache file for new stream data at a path the host named: made
  // (mode 0600) or, when it is an existing regular file, emptied; a link or
  // any other kind of file is refused. Deleted at close.
  bool openCacheFile(const char* path);

  // ---- Cross-reference sections ----
  // Loads the section at offset: ok when loaded (or loaded before), damaged
  // when no section is there, limit past kMaxSections, noMemory.
  Status loadSection(int64_t offset);
  // The same as 1 loaded, 0 not, for callers outside the document model
  // that still count that way.
  int loadXrefSection(int64_t offset) { return isOk(loadSection(offset)) ? 1 : 0; }
  // Pops one pending section and loads it: failed when none is pending,
  // else the load's status.
  Status loadNextPending();
  // Loads every pending section (stops at the first failure).
  void loadAllPending();
  void pushPending(int64_t offset);
  // Grows the table to count entries, filling new ones with {0, 0, -1}.
  // Counts past the limit for numbers read from the file are refused
  // (limit); noMemory leaves the old table.
  Status growXref(int64_t count);
  // The largest entry count that numbers read from the file may ask for.
  int64_t xrefCountLimit() const;

  // The early repair scan (versions 1.0-1.3 and unmarked files): the scan's
  // result for files up to 0x1E00000 bytes, else unsupported.
  Status rebuildIfSmall(int unmarked);

  // ---- Objects ----
  // Clears result, then fills it with the object (null when it cannot be
  // found). Never a reference.
  void getIndirectObject(PdfObject* result, int32_t objNum, int32_t gen);
  void getIndirectObject(PdfObject* result, const PdfObject* ref) {
    getIndirectObject(result, ref->objNum, ref->gen);
  }
  // The raw bytes of a stream (memAlloc, NUL after them) or null.
  uint8_t* readRawStream(const PdfStream* stream, int32_t* outLength);
  // The raw bytes decrypted as the document's security handler decrypts
  // stream data (its stream and embedded-file crypt filters), still encoded;
  // memAlloc or null.
  uint8_t* readDecryptedStream(const PdfStream* stream, int32_t* outLength);
  // A new filter chain delivering the decoded data (the caller deletes it).
  // Filters before the last are drained within the decode limits; a chain
  // whose intermediate data passes them is null with Status::limit in
  // *status. *encodedLength gets the stream's encoded (decrypted) size.
  StreamFilter* openStreamReader(const PdfStream* stream, int64_t* encodedLength = nullptr,
                                 Status* status = nullptr);
  // The whole decoded data (memAlloc, NUL after it) into *data: at most
  // maxLength bytes are kept (the rest dropped), and data passing the decode
  // limits fails with Status::limit. Status::failed when no reader results.
  Status decodeStream(const PdfStream* stream, int32_t maxLength, uint8_t** data, int32_t* length);

  // ---- Changed objects ----
  ChangedObject* putObject(int32_t objNum, int32_t gen);
  PdfObject* getChangedObject(int32_t objNum, int32_t gen);
  // True when the object's current value is a stored change rather than the
  // file's: a value read from the file before still stands while it is false.
  // (Repaired entries, which read the file at another offset, are no change.)
  bool isObjectChanged(int32_t objNum) const {
    return objNum > 0 && objNum < xrefCount && isChangedEntry(xref[objNum]);
  }
  // Loads every pending section, then hands out the next object number.
  int32_t takeNewObjectNumber();

  // ---- Fields ----
  FileStream cacheFile;

  // The parsed object streams, sorted by key.
  GrowArray<ObjStreamRecord> objStreams;

  GlobalResourcesBase* faceOwner = nullptr;
  GrowArray<FaceCacheEntry> faces;  // sorted by name

  GrowArray<NewFontEntry> newFonts;

  GlobalResourcesBase* cmapOwner = nullptr;
  GrowArray<CMapCacheEntry> cmaps;  // sorted by name

  GlobalResourcesBase* unicodeMapOwner = nullptr;
  GrowArray<UnicodeMapCacheEntry> unicodeMaps;  // sorted by name

  GrowArray<FontCacheEntry> fonts;  // sorted by object number
  // While freeFontCycles deletes fonts that hold each other: those fonts,
  // whose uses are not given back one by one.
  const GrowArray<PdfFontBase*>* fontsBeingFreed = nullptr;
  // Enters a font with one use, sorted by object number (an entry of the
  // same number that holds no font is reused). False, the cache unchanged,
  // when it cannot grow.
  bool cacheFont(int32_t objNum, PdfFontBase* font);
  // The host's substitute-font provider (not owned), or null.
  FontProvider* fontProvider = nullptr;
  // The mutex of the document model that holds this core (null for a core
  // of its own): callers that reach the document through one of its fonts
  // (the application's page-content builder) lock it there.
  std::mutex* documentMutex = nullptr;

  IoStream* reader = nullptr;  // not owned
  char version[4] = {0, 0, 0, 0};
  uint32_t flags = 0;
  int64_t fileLength = 0;
  int64_t firstSectionOffset = 0;
  int64_t linearizedLength = 0;
  GlobalResourcesBase* resources = nullptr;  // owned copy

  // The cross-reference entries; xrefCount is their number (growXref keeps
  // the two equal).
  GrowArray<XrefEntry> xref;
  int64_t xrefCount = 0;
  // The dictionary of the annotation being loaded, as its loader holds it
  // (set by the annotations' load scope; empty otherwise).
  HeldObject heldAnnot;
  int32_t repairedCount = 0;
  // Runs of the repair scan on this document.
  int32_t rebuildCount = 0;

  PdfObject root;
  PdfObject info;
  PdfObject id;
  PdfObject encrypt;

  int32_t nextObjectNumber = 0;

  // Slot i of the table of changed objects; the values are cleared by close
  // and by a committed save. A slot's value keeps its address while the
  // document is open (changed_table.h).
  ChangedTable changed;
  // Generated appearance forms named by more than one annotation.
  SharedForms sharedForms;

  GrowArray<NewStreamData> newStreams;

  int64_t pending[kPendingRoom];
  int32_t pendingCount = 0;
  // Offsets of every section attempted, sorted: a chain that comes back to
  // one of them ends there.
  GrowArray<int64_t> sectionsSeen;

  char securityFilter[32] = {0};
  SecurityHandler* security = nullptr;  // not owned

  // Object headers found by one scan of the whole file, sorted by number
  // and offset: made when an entry's offset does not hold its object
  // (scannedObjectOffset, xref_repair.cpp).
  struct ScannedHeader {
    int32_t objNum;
    int64_t offset;
  };
  GrowArray<ScannedHeader> scannedHeaders;
  bool headersScanned = false;
  // After a repair scan: the members of the object streams it found were
  // given entries (indexObjectStreams, xref_repair.cpp).
  bool objStreamsIndexed = false;

  // What decoding one stream whole may produce (decodeStream and the chains
  // of openStreamReader).
  DecodeLimits decodeLimits;

  // Nesting of object loads in progress.
  int32_t loadDepth = 0;

  // Optional-content state and the CMYK-output-intent flag
  // (optional_content.cpp).
  OptionalContentState optionalContent;

 private:
  // loadSection's work once the offset is new.
  Status loadSectionAt(int64_t offset);

  ServiceSet services_;

  void freeObjStreams();
  void freeFontCache();

 public:
  // Frees the cached fonts that only fonts of the cache hold, through their
  // uses of each other (Type 3 fonts naming each other in their resources
  // keep each other forever otherwise); fonts any page or other user still
  // holds, and what they reach, stay. The number of fonts freed.
  int32_t freeFontCycles();

 private:
  bool sectionSeen(int64_t offset) const;
  Status markSectionSeen(int64_t offset);
  friend struct XrefLoader;
};

// The services of a document, or the "not available" set for none.
inline const ServiceSet& servicesOf(const PdfDocument* doc) {
  return doc != nullptr ? doc->services() : ServiceSet::none();
}

}  // namespace vex
