// The document model: the document mutex, the open sequence (header,
// cross-reference data, security binding, catalog), the loaded catalog and
// the structures built from it (page tree, name and number trees, outline,
// form, signature record), the document core and the page-size cache. The
// API layer's DocHandle wraps it with the operations the Java side calls.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/pdf_object.h"
#include "document/file/pdf_document.h"
#include "document/navigation/name_tree.h"
#include "document/pages/page_size_cache.h"
#include "document/pages/page_tree.h"

namespace vex {

class AcroForm;
class IoStream;
class OutlineTree;
class SecurityHandler;
class SignatureRecord;

// Linearization states (read back by Document.getLinearizedStatus).
enum : int32_t {
  LINEARIZED_NOT_TRIED = 0,    // open flag bit 0 clear, or the file is unmarked
  LINEARIZED_LENGTH_ONLY = 1,  // tried; no usable dictionary, but L was read
  LINEARIZED_ORDINARY = 2,     // dictionary and first-page section read; loaded the ordinary way
  LINEARIZED_HINTS = 3,        // the hint data was used
};

// Results of DocumentModel::openDocument.
enum : int32_t {
  OPEN_OK = 0,
  OPEN_DAMAGED = 1,  // no header or no usable cross-reference data
  OPEN_REFUSED = 2,  // encrypted, and the handler refused it (or none was given)
};

class DocumentModel {
 public:
  DocumentModel();
  ~DocumentModel();
  DocumentModel(const DocumentModel&) = delete;
  DocumentModel& operator=(const DocumentModel&) = delete;

  // Releases the document's contents under the document mutex.
  void close();

  // Header, cross-reference data and security binding: damaged without a
  // header or usable cross-reference data, refused when the file is
  // encrypted and the handler refused it (or none was given). On failure
  // the model is already closed.
  Status open(IoStream* stream, SecurityHandler* handler, int openFlag);
  // open's result as the API layer's OPEN_OK, OPEN_DAMAGED or OPEN_REFUSED.
  int openDocument(IoStream* stream, SecurityHandler* handler, int openFlag);
  // Finds "%PDF-" and makes it offset 0 of the stream (without one the
  // version stays empty and offsets count from the start).
  Status findHeader(IoStream* stream);
  // Locates and loads the cross-reference data; damaged when none loads.
  Status loadXref(IoStream* stream);
  // The engine's services and a copy of its registry (null: none and an
  // empty one), catalog and the page tree root: damaged without a catalog
  // or page tree root that a repair scan can find.
  Status openCatalog(const EngineContext* engine);
  // openCatalog's result as the API layer's 0 loaded, 4 not.
  int loadCatalog(const EngineContext* engine) { return isOk(openCatalog(engine)) ? 0 : 4; }

  // Reads the Dests, EmbeddedFiles and JavaScript name trees, the catalog's
  // Dests dictionary and the PageLabels tree once; the caller holds the
  // document mutex.
  void loadNameTrees();
  // The form object, built on first use without writing anything; the
  // caller holds the mutex. Null without forms.
  AcroForm* getForm();

  // Held by every operation that changes, creates, loads lazily or renders;
  // not recursive (no path takes it twice).
  std::mutex mutex;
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

 protected:
  // Frees the outline, the form, the signature record and the trees.
  void releaseStructures();
};

// The page index of the page object with that reference, or -1.
int32_t getPageIndexByRef(DocumentModel* model, int32_t objNum, int32_t gen);

// Binds the handler when the trailer names an Encrypt dictionary with a
// Filter: ok when bound or nothing to bind, refused when the handler said no
// (or none was given).
Status bindSecurityHandler(PdfDocument* doc, SecurityHandler* handler);

}  // namespace vex
