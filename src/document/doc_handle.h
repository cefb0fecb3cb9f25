// The object behind a Java Document handle: the document mutex, the loaded
// catalog and the structures built from it, the document core and the
// page-size cache.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "base/byte_string.h"
#include "base/fixed26.h"
#include "base/pdf_object.h"
#include "document/file/pdf_document.h"
#include "document/navigation/name_tree.h"
#include "document/pages/page_size_cache.h"
#include "document/pages/page_tree.h"

namespace vex {

class AcroForm;
class EncryptorBase;
class FormXObject;
class ImportContext;
class OutlineItem;
class OutlineTree;
class PdfAnnotBase;
class PdfFont;
class Raster32;
class SignatureRecord;
class PdfPage;
class IoStream;
class SecurityHandler;

// Linearization states (read back by Document.getLinearizedStatus).
enum : int32_t {
  LINEARIZED_NOT_TRIED = 0,   // open flag bit 0 clear, or the file is unmarked
  LINEARIZED_LENGTH_ONLY = 1, // tried; no usable dictionary, but L was read
  LINEARIZED_ORDINARY = 2,    // dictionary and first-page section read; loaded the ordinary way
  LINEARIZED_HINTS = 3,       // the hint data was used
};

// Results of DocHandle::openDocument.
enum : int32_t {
  OPEN_OK = 0,
  OPEN_DAMAGED = 1,    // no header or no usable cross-reference data
  OPEN_REFUSED = 2,    // encrypted, and the handler refused it (or none was given)
};

// Codes of the document open at the Java boundary.
enum : int32_t {
  OPEN_CODE_OK = 0,
  OPEN_CODE_PASSWORD = -1,    // refused by the standard handler
  OPEN_CODE_HANDLER = -2,     // refused by another handler
  OPEN_CODE_DAMAGED = -3,     // damaged file or failure after opening
  OPEN_CODE_NO_FILE = -10,    // no path or file
};

class DocHandle {
 public:
  DocHandle();
  ~DocHandle();
  DocHandle(const DocHandle&) = delete;
  DocHandle& operator=(const DocHandle&) = delete;

  // Releases the document's contents under the document mutex; returns 0.
  int close();

  // Header, cross-reference data and security binding: OPEN_OK,
  // OPEN_DAMAGED or OPEN_REFUSED. On failure the handle is already closed.
  int openDocument(IoStream* stream, SecurityHandler* handler, int openFlag);
  // Finds "%PDF-" and makes it offset 0 of the stream; 1 found, 0 not.
  int findHeader(IoStream* stream);
  // Locates and loads the cross-reference data; 1 loaded, 0 not.
  int loadXref(IoStream* stream);
  // The engine's services and a copy of its registry (null: none and an
  // empty one), catalog and the page tree root: 0 loaded, 4 not.
  int loadCatalog(const EngineContext* engine);

  // ---- Pages (doc_pages.cpp). Each takes the document mutex itself. ----
  // The page at index with one reference added for the caller, or null.
  PdfPage* getPage(int32_t index);
  // A detached first page (no kid items created), or null.
  PdfPage* getFirstPage();
  // Drops one reference; null is ignored.
  void releasePage(PdfPage* page);
  // 1 when done or nothing to do, 0 when the page is not found.
  int32_t movePage(int32_t from, int32_t to);
  // A new page at index (clamped) with one reference for the caller.
  PdfPage* newPage(int32_t index, float width, float height);
  int32_t removePage(int32_t index);
  // Page count; builds the size cache's count and unknown records.
  int32_t getPageCount();
  // 1 when the cached record of the page has both sizes positive.
  int32_t getCachedPageSize(int32_t index, int32_t* width, int32_t* height);
  // Measures every page into a new record array and installs it with the
  // maximum pair; the number of records written.
  int32_t fillPageSizes(int32_t* maxWidth, int32_t* maxHeight);
  // 1 and the page's reference, or 0 and 0 0.
  int32_t getPageRef(int32_t index, int32_t* objNum, int32_t* gen);
  void reloadPage(int32_t index);
  void reloadAnnot(PdfAnnotBase* annot);

  // ---- Name trees and outlines (doc_names.cpp, doc_outline.cpp). ----
  // Reads the Dests, EmbeddedFiles and JavaScript name trees, the catalog's
  // Dests dictionary and the PageLabels tree once; the caller holds the
  // document mutex.
  DocHandle* loadNameTrees();
  // The first top-level outline item, loading the outline on first use.
  OutlineItem* getOutlineRoot();
  // Outline edits (each takes the document mutex): 1 done, 0 for a null item
  // or a page index with no page.
  int32_t addOutlineNext(OutlineItem* item, const uint16_t* title, int32_t pageIndex, Fixed26 top);
  int32_t addOutlineChild(OutlineItem* item, const uint16_t* title, int32_t pageIndex, Fixed26 top);
  int32_t insertOutline(const uint16_t* title, int32_t pageIndex, Fixed26 top);
  int32_t removeOutline(OutlineItem* item);
  int32_t setOutlineTitle(OutlineItem* item, const uint16_t* title);
  // The page an item leads to (-1 none) and the position on it.
  int32_t getOutlineDest(OutlineItem* item, Fixed26* position);
  // The item's first URI, or the first file name of its file links, copied
  // into out (which must not own bytes): 1, or 0 when there is none.
  static int32_t getOutlineURI(const OutlineItem* item, ByteString* out);
  static int32_t getOutlineFileLink(const OutlineItem* item, ByteString* out);

  // ---- Document services (doc_services.cpp). ----
  EncryptorBase* newEncryptor();
  int32_t setGStateFillAlpha(int32_t objNum, int32_t alpha);
  int32_t setGStateStrokeAlpha(int32_t objNum, int32_t alpha);
  int32_t setGStateStrokeDash(int32_t objNum, const float* dash, int32_t count, float phase);
  int32_t setGStateBlendMode(int32_t objNum, int32_t mode);
  int32_t newGState();
  static Fixed26 getFontAscent(const PdfFont* font);
  static Fixed26 getFontDescent(const PdfFont* font);
  PdfFont* newFontCID(const char* name, int32_t style);
  int32_t newImageJPEG(const char* path, int32_t flag);
  int32_t newImageJPEGByArray(const uint8_t* bytes, int32_t length, int32_t flag);
  int32_t newImageJPX(const char* path, int32_t flag);
  int32_t newImage(Raster32* bitmap, int32_t a, int32_t b, int32_t c);
  int32_t newImage2(Raster32* bitmap, int32_t a, int32_t b, int32_t c);
  FormXObject* newForm();
  ImportContext* importStart(DocHandle* source);
  void importEnd(ImportContext* context);
  // The form object, built on first use (the catalog's AcroForm is made
  // indirect); the caller holds the mutex. Null without forms.
  AcroForm* getForm();
  int32_t importPage(ImportContext* context, int32_t sourceIndex, int32_t destIndex);
  int32_t setPageRotate(int32_t index, int32_t rotation);
  int32_t changePageRect(int32_t index, const Fixed26* dx0, const Fixed26* dy0, const Fixed26* dx1,
                         const Fixed26* dy1);

  // ---- Metadata, permissions, creation, reload and save (doc_meta.cpp). ----
  int32_t setMeta(const char* key, const uint16_t* value);
  // The Info entry's string bytes copied into out (which must not own
  // bytes); nothing when it is no string.
  void getMeta(const char* key, ByteString* out);
  int32_t create(IoStream* stream);
  int32_t getPermission();
  int32_t reload();
  int32_t verifySign(SignatureRecord* signature);
  char* exportForm();
  void resetForm();
  int32_t saveDocument(EncryptorBase* encryptor);

  pthread_mutex_t mutex;
  char version[4] = {0, 0, 0, 0};  // the three characters after "%PDF-"
  int32_t unmarked = 0;            // no byte above 0x7F at offsets 8-15
  PdfObject catalog;
  PdfObject info;
  int32_t linearization = LINEARIZED_NOT_TRIED;
  PageTreeNode pageTree;  // the catalog's Pages node
  PdfDocument core;
  PageSizeCache pageSizes;

  OutlineTree* outlines = nullptr;
  AcroForm* form = nullptr;
  SignatureRecord* signature = nullptr;
  int32_t treesLoaded = 0;
  NameTree destsTree;
  NameTree embeddedFiles;
  NameTree javaScript;
  PdfDict destsDict;  // the catalog's Dests dictionary (old style)
  NumberTree pageLabels;

 private:
  // Frees the outline, the form, the signature record and the trees.
  void releaseStructures();
};

// The page index of a named destination, or -1. Takes the document mutex.
int32_t resolveNamedDest(DocHandle* handle, const ByteString* name);
// The page index of the page object with that reference, or -1.
int32_t getPageIndexByRef(DocHandle* handle, int32_t objNum, int32_t gen);

// Binds the handler when the trailer names an Encrypt dictionary with a
// Filter: 1 bound or nothing to bind, 0 refused (or no handler given).
int bindSecurityHandler(PdfDocument* doc, SecurityHandler* handler);

// The open sequence of the open exports: openDocument, then loadCatalog, as
// the code the application sees (OPEN_CODE_*).
int openDocumentCode(DocHandle* handle, IoStream* stream, SecurityHandler* handler,
                     const EngineContext* engine, int openFlag);

}  // namespace vex
