// Construction, close and destruction of the document core, its registry copy
// and its cache file.
#include "document/file/pdf_document.h"


#include <cstdio>
#include <cstring>

#include "base/mem.h"
#include "base/scratch_file.h"
#include "document/file/object_loader.h"
#include "document/services/font_services.h"
#include "document/services/resource_registry.h"

namespace vex {

PdfDocument::PdfDocument() { memset(pending, 0, sizeof(pending)); }

PdfDocument::~PdfDocument() {
  close();
  clearValue(&root);
  clearValue(&info);
  clearValue(&id);
  clearValue(&encrypt);
  freeFontCache();
  clearUnicodeMapCache();
  clearCMapCache();
  clearNewFonts();
  clearFaceCache();
  freeObjStreams();
  // The cache FileStream's own destructor closes a file still open (close
  // already removed it from disk).
}

void PdfDocument::freeObjStreams() {
  for (ObjStreamRecord& r : objStreams) releaseObjStreamRecord(&r);
  objStreams.clear();
}

void PdfDocument::freeFontCache() {
  // The fonts belong to their users until the last use is given back; fonts
  // left holding only each other have no user to give them back.
  (void)freeFontCycles();
  fonts.clear();
}

void PdfDocument::close() {
  xref.clear();
  xrefCount = 0;

  for (ChangedObject& c : changed) clearValue(&c.value);
  changed.clear();
  sharedForms.clear();

  // Records still held elsewhere keep their data until they go.
  newStreams.clear();

  if (cacheFile.file) {
    char* path = cacheFile.path;
    cacheFile.path = nullptr;  // kept for the removal below
    cacheFile.close();
    if (path) remove(path);
    memFree(path);
  }

  freeFontCache();
  freeObjStreams();
  clearNewFonts();
  clearFaceCache();
  clearCMapCache();
  clearUnicodeMapCache();

  clearValue(&encrypt);
  clearValue(&id);
  clearValue(&root);
  clearValue(&info);

  security = nullptr;
  pendingCount = 0;
  repairedCount = 0;
  sectionsSeen.clear();
  scannedHeaders.clear();
  headersScanned = false;

  if (resources) {
    resources->destroy();
    delete resources;
    resources = nullptr;
  }
  optionalContent.clearLists();
  faceOwner = cmapOwner = unicodeMapOwner = nullptr;
}

void PdfDocument::attachGlobalResources(const GlobalResourcesBase* registry, const char* versionText) {
  if (resources) {
    // The caches hold references of the old copy: give them back first.
    clearFaceCache();
    clearCMapCache();
    clearUnicodeMapCache();
    resources->destroy();
    delete resources;
    resources = nullptr;
  }
  GlobalResourcesBase* copy = registry ? registry->makeCopy() : new GlobalResourcesBase();
  resources = copy;
  faceOwner = cmapOwner = unicodeMapOwner = copy;
  if (versionText) memcpy(version, versionText, sizeof(version));
  version[3] = 0;
}

bool PdfDocument::openCacheFile(const char* path) {
  if (!path || cacheFile.file) return false;
  // The host may name a file it made already (its temporary-file call
  // does): a regular file is taken and emptied, anything else refused.
  bool created = false;
  FILE* f = openScratchFile(path, &created);
  if (!f) return false;
  size_t n = strlen(path) + 1;
  char* copy = static_cast<char*>(memAlloc(n));
  if (!copy) {
    fclose(f);
    if (created) remove(path);
    return false;
  }
  memcpy(copy, path, n);
  memFree(cacheFile.path);
  cacheFile.path = copy;
  cacheFile.file = f;
  cacheFile.baseOffset = 0;
  return true;
}

}  // namespace vex
