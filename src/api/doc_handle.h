// The object behind a Java Document handle: the document model with the
// operations the exports call, each taking the document mutex itself unless
// it says otherwise, and the open codes the application sees.
#pragma once

#include <cstdint>
#include <mutex>

#include "api/named_resource.h"
#include "base/byte_string.h"
#include "base/fixed26.h"
#include "document/document_model.h"

namespace vex {

class EncryptorBase;
class FontProvider;
class FormXObject;
class ImportContext;
class OutlineItem;
class PdfAnnotBase;
class PdfFont;
class PdfPage;
class Raster32;
class SecurityHandler;

// Codes of the document open at the Java boundary.
enum : int32_t {
  OPEN_CODE_OK = 0,
  OPEN_CODE_PASSWORD = -1,  // refused by the standard handler
  OPEN_CODE_HANDLER = -2,   // refused by another handler
  OPEN_CODE_DAMAGED = -3,   // damaged file or failure after opening
  OPEN_CODE_NO_FILE = -10,  // no path or file
};

class DocHandle : public DocumentModel {
 public:
  // ---- What the open or create export made for the document; the close
  // export releases them after the document itself. ----
  IoStream* readerStream = nullptr;
  uint8_t* memoryCopy = nullptr;  // memAlloc: the bytes Document.openMem copied
  SecurityHandler* securityHandler = nullptr;
  FontProvider* fontDelegate = nullptr;  // the Java font delegate, once one was set
  // Whether editing and saving exports may change the document: a file
  // opened for writing, a created document, a stream that says writeable.
  uint8_t writable = 0;
  // The resource handles of its pages and forms and the graphics states and
  // images made for it (under the document mutex).
  NamedResourceStore named;
  // Held by the exports that read or change an annotation through its
  // handle for the whole call, and by those that may take annotations off
  // a page or free them (removal, page close, reload): an annotation never
  // goes while another thread reads it. Taken before the document mutex.
  std::recursive_mutex annotsLock;
  // Pages held outside the tree (detached first pages, removed pages their
  // holders still keep), under the document mutex: their annotations use
  // the form a reload frees, so the reload waits until none is left.
  int32_t pagesOutsideTree = 0;

  // ---- Pages (doc_pages.cpp). ----
  // The page at index with one reference added for the caller, or null.
  PdfPage* getPage(int32_t index);
  // A detached first page (no kid items created), or null.
  PdfPage* getFirstPage();
  // Drops one reference; null is ignored.
  void releasePage(PdfPage* page);
  // 1 when done or nothing to do, 0 when no page is at from (to is clamped
  // to 0 .. page count).
  int32_t movePage(int32_t from, int32_t to);
  // A new page at index (clamped) with one reference for the caller; null
  // for a side that is not finite or would not read back as written
  // (pageLengthFits).
  PdfPage* newPage(int32_t index, float width, float height);
  // Unlinks the page and marks it removed (its holders answer failure).
  // Takes the annotation lock: a page no one else holds goes with its
  // annotations.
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
  // Reads the page again (its content too when loaded) and records its
  // size where the page now stands. Records made from its content
  // (characters, layouts, resource entries) point into what a reload frees,
  // so it is refused while anyone but the caller (its own reference when
  // `callerHolds`) and the tree holds the page: 1 done, 0 refused or a page
  // no longer in the tree.
  int32_t reloadPage(PdfPage* page, bool callerHolds);
  void reloadAnnot(PdfAnnotBase* annot);
  int32_t setPageRotate(int32_t index, int32_t rotation);
  // 1 done; 0 for no page or a crop box that would not read back as written
  // (PdfPage::changeRect).
  int32_t changePageRect(int32_t index, const Fixed26* dx0, const Fixed26* dy0, const Fixed26* dx1, const Fixed26* dy1);

  // ---- Outlines (doc_outline.cpp). ----
  // The first top-level outline item, loading the outline on first use.
  OutlineItem* getOutlineRoot();
  // Outline edits: 1 done, 0 for a null item or a page index with no page.
  int32_t addOutlineNext(OutlineItem* item, const uint16_t* title, int32_t pageIndex, Fixed26 top);
  int32_t addOutlineChild(OutlineItem* item, const uint16_t* title, int32_t pageIndex, Fixed26 top);
  int32_t insertOutline(const uint16_t* title, int32_t pageIndex, Fixed26 top);
  int32_t removeOutline(OutlineItem* item);
  int32_t setOutlineTitle(OutlineItem* item, const uint16_t* title);
  // Whether item is a live item of this document's loaded outline (not one
  // removed, nor one of another document).
  bool holdsOutlineItem(const OutlineItem* item);
  // The page an item leads to (-1 none) and the position on it.
  int32_t getOutlineDest(OutlineItem* item, Fixed26* position);
  // The item's first URI, or the first file name of its file links, copied
  // into out (which must not own bytes): 1, or 0 when there is none.
  static int32_t getOutlineURI(const OutlineItem* item, ByteString* out);
  static int32_t getOutlineFileLink(const OutlineItem* item, ByteString* out);

  // ---- New objects for page content (doc_services.cpp). ----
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

  // ---- Page import (doc_import.cpp). ----
  ImportContext* importStart(DocHandle* source);
  void importEnd(ImportContext* context);
  int32_t importPage(ImportContext* context, int32_t sourceIndex, int32_t destIndex);

  // ---- Info entries (doc_info.cpp). ----
  int32_t setMeta(const char* key, const uint16_t* value);
  // The Info entry's string bytes copied into out (which must not own
  // bytes; an empty string gives an empty block); nothing when it is no
  // string.
  void getMeta(const char* key, ByteString* out);

  // ---- A new document and reload (doc_reload.cpp). ----
  int32_t create(IoStream* stream);
  int32_t reload();

  // ---- Permissions and signatures (doc_signatures.cpp). ----
  int32_t getPermission();
  int32_t verifySign(SignatureRecord* signature);

  // ---- The form (doc_forms.cpp). ----
  char* exportForm();
  void resetForm();

  // ---- Save (doc_save.cpp). ----
  int32_t saveDocument(EncryptorBase* encryptor);
};

// The page index of a named destination, or -1. Takes the document mutex.
int32_t resolveNamedDest(DocHandle* handle, const ByteString* name);

// The open sequence of the open exports: openDocument, then loadCatalog, as
// the code the application sees (OPEN_CODE_*).
int openDocumentCode(DocHandle* handle, IoStream* stream, SecurityHandler* handler, const EngineContext* engine,
                     int openFlag);

}  // namespace vex
