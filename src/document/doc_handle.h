// The object behind a Java Document handle: the document mutex, the loaded
// catalog and the structures built from it, the document core and the
// page-size cache.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "base/pdf_object.h"
#include "document/page_size_cache.h"
#include "document/page_tree.h"
#include "document/pdf_document.h"

class GlobalResources;
class PdfAnnot;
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
  // Registry copy, catalog and the page tree root: 0 loaded, 4 not.
  int loadCatalog(GlobalResources* registry);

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
  void reloadAnnot(PdfAnnot* annot);

  pthread_mutex_t mutex;
  char version[4] = {0, 0, 0, 0};  // the three characters after "%PDF-"
  int32_t unmarked = 0;            // no byte above 0x7F at offsets 8-15
  PdfObject catalog;
  PdfObject info;
  int32_t linearization = LINEARIZED_NOT_TRIED;
  PageTreeNode pageTree;  // the catalog's Pages node
  PdfDocument core;
  PageSizeCache pageSizes;
};

// Binds the handler when the trailer names an Encrypt dictionary with a
// Filter: 1 bound or nothing to bind, 0 refused (or no handler given).
int bindSecurityHandler(PdfDocument* doc, SecurityHandler* handler);

// The open sequence of the open exports: openDocument, then loadCatalog, as
// the code the application sees (OPEN_CODE_*).
int openDocumentCode(DocHandle* handle, IoStream* stream, SecurityHandler* handler,
                     GlobalResources* registry, int openFlag);
