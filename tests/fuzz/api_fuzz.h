// What the fuzz targets over the application's calls share: an engine with
// every service installed (forms and signatures too), a document opened from
// a writable copy of the input (so that edits and saves have a file to
// append to), the pages whose annotations a target walks, the field
// getters, and a save followed by a reopen that reads every annotation back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "annots/pdf_annot.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/document_file.h"
#include "api/page_field_choices_api.h"
#include "api/page_fields_api.h"
#include "base/grow_array.h"
#include "base/io_stream.h"
#include "document/pages/pdf_page.h"
#include "document/services/annot_services.h"
#include "fonts/registry/global_instance.h"
#include "forms/form_services_impl.h"
#include "security/doc_encryptor.h"
#include "writer/incremental_save.h"
#include "security/security_handler.h"

namespace vex {
namespace fuzz {

// Bounds that keep one input's run short whatever the file holds.
constexpr int32_t kMaxPages = 3;
constexpr int32_t kMaxAnnots = 48;

inline const EngineContext& engine() {
  static EngineContext* e = [] {
    auto* made = new EngineContext;
    made->registry = &globalResources();
    installEngineServices(&made->services);
    return made;
  }();
  return *e;
}

// The input copied into a growable stream and opened as the application
// opens a file; handle null when the open failed.
struct FuzzDoc {
  GrowableMemoryStream file;
  DocumentFile doc;
  DocHandle* handle = nullptr;

  bool open(const uint8_t* data, size_t size) {
    if (file.write(data, static_cast<int64_t>(size)) != static_cast<int64_t>(size)) return false;
    file.seek(SEEK_FROM_START, 0);
    if (doc.open(&file, nullptr, &engine()) != OPEN_CODE_OK) return false;
    handle = doc.handle;
    return true;
  }

  // An incremental update appended to the file (encrypted as the file is);
  // true when written.
  bool save() {
    std::unique_ptr<EncryptorBase> enc;
    PdfDocument* d = doc.doc();
    if (d->securityFilter[0] && d->security) enc.reset(d->security->createEncryptor());
    return handle->saveDocument(enc.get()) == SAVE_DONE;
  }
};

// Calls fn(page, pageIndex) for the first kMaxPages pages whose content
// loads, the content unloaded and the page released after.
inline void forEachPage(DocHandle* h, const std::function<void(PdfPage*, int32_t)>& fn) {
  const int32_t count = h->getPageCount();
  for (int32_t i = 0; i < count && i < kMaxPages; ++i) {
    PdfPage* page = h->getPage(i);
    if (page == nullptr) continue;
    if (page->loadContent(nullptr) == 1) {
      fn(page, i);
      page->unloadContent();
    }
    h->releasePage(page);
  }
}

// The page's annotation at index as the API hands it out, or null.
inline PdfAnnot* annotAt(PdfPage* page, int32_t index) {
  if (index < 0 || index >= page->annotCount) return nullptr;
  return static_cast<PdfAnnot*>(page->annots[index]);
}

// The field getters an application calls on a widget before it draws its
// editor (any annotation answers them).
inline void readField(DocHandle* h, PdfPage* page, PdfAnnotBase* a) {
  Utf8Text u8;
  Utf16Text u16;
  (void)apiGetAnnotFieldType(h, a);
  (void)apiGetAnnotFieldFlag(h, a);
  (void)apiGetAnnotFieldName(h, a, &u16);
  (void)apiGetAnnotFieldNameWithoutNO(h, a, &u16);
  (void)apiGetAnnotFieldFullName(h, a, &u16);
  (void)apiGetAnnotFieldFullName2(h, a, &u16);
  for (int32_t i = 0; i < 4; ++i) (void)apiGetAnnotFieldJS(h, a, i, &u8);
  for (int32_t i = 0; i < 9; ++i) (void)apiGetAnnotAdditionalJS(h, a, i, &u8);
  (void)apiGetAnnotEditType(h, a);
  (void)apiGetAnnotEditMaxlen(h, a);
  FixedRect box;
  (void)apiGetAnnotEditTextRect(h, page, a, &box);
  (void)apiGetAnnotEditTextSize(h, a);
  (void)apiGetAnnotEditTextAlign(h, a);
  (void)apiGetAnnotEditText(h, a, &u8);
  (void)apiGetAnnotEditTextColor(h, a);
  const int32_t combo = apiGetAnnotComboItemCount(h, a);
  for (int32_t i = -1; i <= combo && i < 16; ++i) {
    (void)apiGetAnnotComboItem(h, a, i, &u8);
    (void)apiGetAnnotComboItemVal(h, a, i, &u8);
  }
  (void)apiGetAnnotComboItemSel(h, a);
  (void)apiIsAnnotListMultiSel(h, a);
  const int32_t list = apiGetAnnotListItemCount(h, a);
  for (int32_t i = -1; i <= list && i < 16; ++i) {
    (void)apiGetAnnotListItem(h, a, i, &u8);
    (void)apiGetAnnotListItemVal(h, a, i, &u8);
  }
  (void)apiGetAnnotListSelCount(h, a);
  GrowArray<int32_t> sels;
  apiGetAnnotListSels(h, a, &sels);
  (void)checkStatusCode(apiGetAnnotCheckStatus(h, a));
  (void)apiGetAnnotReset(h, a);
  (void)apiGetAnnotSubmitTarget(h, a, &u8);
  (void)apiGetAnnotSubmitPara(h, a, &u16);
}

// Opens the bytes again (a saved file) and loads every annotation of the
// first pages.
inline void reopen(const uint8_t* bytes, int64_t size) {
  MemoryStream stream(const_cast<uint8_t*>(bytes), size);
  DocumentFile again;
  if (again.open(&stream, nullptr, &engine()) != OPEN_CODE_OK) return;
  forEachPage(again.handle, [](PdfPage*, int32_t) {});
}

}  // namespace fuzz
}  // namespace vex
