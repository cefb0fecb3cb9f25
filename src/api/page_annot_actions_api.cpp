/*
 * Handles what an annotation carries besides its geometry: its popup with the owner's texts, and
 * the actions behind a Link, Screen or Widget. Text calls go through getOwnerText and
 * setOwnerText, which let resolvePopupOwner pick the annotation under the document mutex and then
 * call the accessor passed as a member pointer. Action calls walk the list from actionChain: URI,
 * script and file lookups stop at the first match, while both destination lookups run to the end,
 * so the last match wins. Those two call loadTrees first, because gotoPage looks names up there.
 * Output texts are cleared at the start, so a refusal leaves no old text.
 */
#include "api/page_annot_actions_api.h"

#include <cstdio>
#include <cstring>

#include "annots/annot_classes.h"
#include "annots/annot_edit.h"
#include "annots/annot_media.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "base/byte_string.h"
#include "base/mem_block.h"
#include "base/utf.h"
#include "document/file/mutex_hold.h"
#include "document/navigation/action.h"
#include "document/pages/page_tree.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit_find.h"
#include "forms/annot_widget.h"

namespace vex {

namespace {

// The action chain of a Link (A or Dest), a Screen (A) or a Widget (A, when
// the form code made it); null for other kinds.
const Action* actionChain(const PdfAnnot* annot) {
  if (annot == nullptr) return nullptr;
  switch (annot->type) {
    case ANNOT_LINK: return static_cast<const AnnotLink*>(annot)->action.get();
    case ANNOT_SCREEN: return static_cast<const AnnotScreen*>(annot)->action.get();
    case ANNOT_WIDGET: {
      // The type code alone does not prove the object is an AnnotWidget, so this cast is checked
      // at run time, unlike the two above.
      const auto* widget = dynamic_cast<const AnnotWidget*>(annot);
      return widget != nullptr ? widget->action.get() : nullptr;
    }
    default: return nullptr;
  }
}

// Tests the kind only: a Link without an action passes too, and its null chain makes the callers'
// loops run zero times.
bool hasChain(const PdfAnnot* annot) {
  return annot != nullptr &&
         (annot->type == ANNOT_LINK || annot->type == ANNOT_SCREEN || annot->type == ANNOT_WIDGET);
}

// The mutex is released on return, before callers reach gotoPage, which takes it again around
// createAction; holding it across that call would nest the locks.
void loadTrees(DocHandle* doc) {
  MutexHold hold(&doc->mutex);
  doc->loadNameTrees();
}

// The file of a GoToR, GoToE or Launch action: its first non-empty name.
const ByteString* actionFile(const Action* a) {
  switch (a->kind) {
    case ACTION_GOTO_R:
    // GoToE is read through the ActionGoToR type, so an object of that kind must be of that class
    // or derive from it.
    case ACTION_GOTO_E: return static_cast<const ActionGoToR*>(a)->file.firstName();
    case ACTION_LAUNCH: return static_cast<const ActionLaunch*>(a)->file.firstName();
    default: return nullptr;
  }
}

bool nonEmpty(const ByteString* s) { return s != nullptr && s->length > 0 && s->bytes != nullptr; }

// The page of an explicit destination: its index, else its page reference.
int32_t explicitPage(DocHandle* doc, const Destination& dest) {
  // Index 0 is the first page and counts as given, whereas object number 0 never names a usable
  // PDF object and counts as absent.
  if (dest.pageIndex >= 0) return dest.pageIndex;
  if (dest.pageObjNum > 0) return getPageIndexByRef(doc, dest.pageObjNum, dest.pageGen);
  return -1;
}

// A GoTo's page: explicit, else its name through the name trees, else the
// name's value read as an action (a dictionary without S is a GoTo). -1 when
// nothing gives a page.
int32_t gotoPage(DocHandle* doc, const Destination& dest) {
  int32_t page = explicitPage(doc, dest);
  if (page >= 0) return page;
  if (!nonEmpty(&dest.name)) return -1;
  page = resolveNamedDest(doc, &dest.name);
  if (page >= 0) return page;
  // The tree is asked before the dictionary, so a name present in both takes the tree's value. A
  // null object counts as missing in either.
  const PdfObject* value = doc->destsTree.lookup(&dest.name);
  if (value == nullptr || value->kind == KIND_NULL)
    value = dictFind(&doc->destsDict, reinterpret_cast<const char*>(dest.name.bytes));
  if (value == nullptr || value->kind == KIND_NULL) return -1;
  Action* found = nullptr;
  {
    MutexHold hold(&doc->mutex);
    found = createAction(&doc->core, value);
  }
  // Only the explicit page is read here, so a name whose value leads to another name is not
  // followed further and cannot loop. The action is a temporary owned by this function; deleting
  // null is harmless.
  if (found != nullptr && found->kind == ACTION_GOTO) page = explicitPage(doc, static_cast<ActionGoTo*>(found)->dest);
  delete found;
  return page;
}

// The text of the first action of that kind in the chain, decoded as a PDF
// text string into out; false when the chain has none.
bool firstActionText(const PdfAnnot* annot, int32_t kind, Utf8Text* out,
                     const ByteString* (*text)(const Action*)) {
  if (out == nullptr) return false;
  out->clear();
  for (const Action* a = actionChain(annot); a != nullptr; a = a->next) {
    if (a->kind != kind) continue;
    // The first action of the kind settles the answer: if its text decodes to nothing the result
    // is false, and later actions of that kind are not tried.
    out->setFromPdfString(text(a));
    return out->get() != nullptr;
  }
  return false;
}

using TextGetter = const ByteString* (PdfAnnot::*)() const;
using TextSetter = bool (PdfAnnot::*)(const ByteString*);

bool getOwnerText(DocHandle* doc, PdfPage* page, PdfAnnot* annot, Utf8Text* out, TextGetter get) {
  if (out != nullptr) out->clear();
  if (doc == nullptr || page == nullptr || annot == nullptr || out == nullptr) return false;
  MutexHold hold(&doc->mutex);
  PdfAnnot* owner = resolvePopupOwner(page, annot);
  // The string is only borrowed from the annotation, so it is decoded while the mutex is still
  // held.
  const ByteString* text = (owner->*get)();
  if (text == nullptr) return false;
  out->setFromPdfString(text);
  // An absent entry reads as the empty text, not as no text.
  if (out->get() == nullptr) out->setFromCString("");
  return out->get() != nullptr;
}

bool setOwnerText(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const uint16_t* text, TextSetter set) {
  if (doc == nullptr || page == nullptr || annot == nullptr) return false;
  static const uint16_t kEmpty[1] = {0};
  ByteString value;
  // Encoding touches nothing of the document, so it runs before the lock; if it yields no bytes,
  // the annotation is left as it was.
  utf16ToPdfString(&value, text != nullptr ? text : kEmpty, true);
  if (value.bytes == nullptr) return false;
  bool done;
  {
    MutexHold hold(&doc->mutex);
    PdfAnnot* owner = resolvePopupOwner(page, annot);
    done = (owner->*set)(&value);
  }
  // The value stays owned here and is cleared whatever the setter answered, so a setter must not
  // keep the pointer.
  clearByteString(&value);
  return done;
}

}  // namespace

PdfAnnot* apiGetAnnotPopup(DocHandle* doc, PdfPage* page, PdfAnnot* annot) {
  if (doc == nullptr || page == nullptr || annot == nullptr) return nullptr;
  // The mutex covers the search only and is no longer held once the caller has the pointer.
  MutexHold hold(&doc->mutex);
  return getAnnotPopup(page, annot);
}

bool annotPopupOpen(const PdfAnnot* annot) {
  return annot != nullptr && annot->type == ANNOT_POPUP && static_cast<const AnnotPopup*>(annot)->open != 0;
}

bool apiSetAnnotPopupOpen(DocHandle* doc, PdfAnnot* annot, bool open) {
  if (doc == nullptr || annot == nullptr) return false;
  MutexHold hold(&doc->mutex);
  if (annot->type == ANNOT_POPUP) return static_cast<AnnotPopup*>(annot)->setOpen(open);
  // Other kinds (a note's Open) have no flag of their own in memory: only
  // the dictionary changes.
  AnnotDictEdit edit(annot->doc, annot->refNum, annot->refGen);
  // Each step runs only if the one before it worked, so a failed open or write never reaches
  // commit.
  return edit && edit.check(dictSetBool(edit.dict(), "Open", open ? 1 : 0)) && edit.commit();
}

bool apiGetAnnotPopupSubject(DocHandle* doc, PdfPage* page, PdfAnnot* annot, Utf8Text* out) {
  return getOwnerText(doc, page, annot, out, &PdfAnnot::getSubject);
}
bool apiSetAnnotPopupSubject(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const uint16_t* text) {
  return setOwnerText(doc, page, annot, text, &PdfAnnot::setSubject);
}
bool apiGetAnnotPopupText(DocHandle* doc, PdfPage* page, PdfAnnot* annot, Utf8Text* out) {
  return getOwnerText(doc, page, annot, out, &PdfAnnot::getContents);
}
bool apiSetAnnotPopupText(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const uint16_t* text) {
  return setOwnerText(doc, page, annot, text, &PdfAnnot::setContents);
}
bool apiGetAnnotPopupLabel(DocHandle* doc, PdfPage* page, PdfAnnot* annot, Utf8Text* out) {
  return getOwnerText(doc, page, annot, out, &PdfAnnot::getTitle);
}
bool apiSetAnnotPopupLabel(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const uint16_t* text) {
  return setOwnerText(doc, page, annot, text, &PdfAnnot::setTitle);
}

int32_t apiGetAnnotDest(DocHandle* doc, int32_t current, PdfAnnot* annot) {
  if (doc == nullptr || annot == nullptr) return -1;
  loadTrees(doc);
  if (!hasChain(annot)) return -1;
  int32_t result = -1;
  bool counted = false;
  int32_t pages = 0;
  // An action that gives no page leaves the earlier result standing. Named steps count from
  // current, not from that result: with current 4, NextPage twice gives 5, and NextPage followed
  // by a GoTo to index 9 gives 9.
  for (const Action* a = actionChain(annot); a != nullptr; a = a->next) {
    if (a->kind == ACTION_NAMED) {
      switch (static_cast<const ActionNamed*>(a)->code) {
        case NAMED_NEXT_PAGE: result = current + 1; break;
        case NAMED_PREV_PAGE: result = current - 1; break;
        case NAMED_FIRST_PAGE: result = 0; break;
        case NAMED_LAST_PAGE:
          // The pages are counted at most once per call, and the range test at the end reuses the
          // number. With no pages the result is 0 - 1 = -1, which means nowhere.
          if (!counted) pages = doc->pageTree.countPages(&doc->mutex), counted = true;
          result = pages - 1;
          break;
        default: break;
      }
    } else if (a->kind == ACTION_GOTO) {
      const int32_t page = gotoPage(doc, static_cast<const ActionGoTo*>(a)->dest);
      if (page >= 0) result = page;
    }
  }
  // PrevPage on the first page (0 - 1 = -1) ends here, before any count is needed.
  if (result < 0) return -1;
  // NextPage on the last page (or a destination past the end) goes nowhere.
  if (!counted) pages = doc->pageTree.countPages(&doc->mutex);
  return result < pages ? result : -1;
}

bool apiGetAnnotRemoteDest(DocHandle* doc, PdfAnnot* annot, Utf8Text* out) {
  if (out == nullptr) return false;
  out->clear();
  if (doc == nullptr || annot == nullptr) return false;
  loadTrees(doc);
  if (!hasChain(annot)) return false;
  const ActionGoToR* last = nullptr;
  for (const Action* a = actionChain(annot); a != nullptr; a = a->next) {
    if (a->kind == ACTION_GOTO_R && nonEmpty(actionFile(a))) last = static_cast<const ActionGoToR*>(a);
  }
  if (last == nullptr) return false;
  Utf8Text name;
  name.setFromPdfString(last->file.firstName());
  if (name.get() == nullptr) return false;
  // Large enough for any 32-bit index: a slash, at most 11 characters for the number and the final
  // NUL make 13.
  char page[16];
  const int n = std::snprintf(page, sizeof page, "/%d", last->dest.pageIndex);
  MemBlock<char> joined;
  // For "file.pdf" and index 3 the lengths are 8 and 2, so 11 bytes are allocated; the second copy
  // takes n + 1 = 3 bytes to bring the NUL along, giving "file.pdf/3".
  const size_t total = static_cast<size_t>(name.length()) + static_cast<size_t>(n);
  if (n <= 0 || !joined.allocate(total + 1)) return false;
  std::memcpy(joined.get(), name.get(), static_cast<size_t>(name.length()));
  std::memcpy(joined.get() + name.length(), page, static_cast<size_t>(n) + 1);
  out->setFromCString(joined.get());
  return out->get() != nullptr;
}

bool apiGetAnnotURI(DocHandle*, PdfAnnot* annot, Utf8Text* out) {
  // The getter is called only for actions whose kind matched, which is what makes its cast valid.
  return firstActionText(annot, ACTION_URI, out,
                         [](const Action* a) { return &static_cast<const ActionURI*>(a)->uri; });
}

bool apiGetAnnotJS(DocHandle*, PdfAnnot* annot, Utf8Text* out) {
  return firstActionText(annot, ACTION_JAVASCRIPT, out,
                         [](const Action* a) { return &static_cast<const ActionJavaScript*>(a)->script; });
}

bool apiGetAnnotFileLink(DocHandle*, PdfAnnot* annot, Utf8Text* out) {
  if (out == nullptr) return false;
  out->clear();
  // actionChain would hand out a Screen's chain as well, so that kind has to be turned away here.
  if (annot == nullptr || annot->type == ANNOT_SCREEN) return false;
  for (const Action* a = actionChain(annot); a != nullptr; a = a->next) {
    const ByteString* file = actionFile(a);
    // Unlike the URI and script lookups, an action without a usable name is passed over and the
    // walk goes on.
    if (!nonEmpty(file)) continue;
    out->setFromPdfString(file);
    return out->get() != nullptr;
  }
  return false;
}

}  // namespace vex
