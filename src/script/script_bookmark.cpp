/*
 * Gives scripts an object view of a document's outline, built one level at a time. A bookmark
 * object stores its document, the document's serial and an outline item; its getters, and the
 * members that change the outline, resolve these through thisBookmark first, so a dead bookmark
 * raises before its item is read. Reading children wraps the next level's items in new objects
 * that take over document and serial. The root has a null item, which the members answer with
 * fixed values or by working on the top-level list.
 */
#include "script/script_bookmark.h"

#include "api/doc_handle.h"
#include "document/navigation/outline.h"
#include "script/script_binding.h"
#include "script/script_doc_ref.h"

namespace vex {

namespace {

struct Bookmark {
  DocHandle* doc;
  OutlineItem* item;  // null for the root
  uint64_t serial;
};

// The bookmark `this` stands for: a TypeError for another value, a
// DeadObjectError once its document or its item is gone.
Bookmark thisBookmark(duk_context* ctx) {
  duk_push_this(ctx);
  DocHandle* doc = liveDocument(ctx, -1, ScriptKind::bookmark, 1);
  auto* item = static_cast<OutlineItem*>(objectSlot(ctx, -1, ScriptKind::bookmark, 2));
  duk_get_prop_string(ctx, -1, kDocSerialKey);
  const auto serial = static_cast<uint64_t>(duk_get_number_default(ctx, -1, 0));
  // Drops the serial and `this`, so that callers find their arguments alone on the stack;
  // createChild counts them with duk_get_top after this call.
  duk_pop_2(ctx);
  // A removed item stays in memory, marked, until the document closes.
  if (item != nullptr && !doc->holdsOutlineItem(item)) raiseScriptError(ctx, kDeadObjectError);
  return Bookmark{doc, item, serial};
}

// Setter that accepts an assignment without error and without effect.
duk_ret_t setNothing(duk_context*) { return 0; }

// Declared ahead because it installs bookmarkChildren, which calls it for each item.
void pushBookmarkObject(duk_context* ctx, DocHandle* doc, uint64_t serial, OutlineItem* item);

// Builds new objects at every read, so two reads give different objects for the same item. With no
// items the array is empty.
duk_ret_t bookmarkChildren(duk_context* ctx) {
  const Bookmark b = thisBookmark(ctx);
  OutlineItem* it = b.item != nullptr ? b.item->first : b.doc->getOutlineRoot();
  // The array, `this` and its "doc" keep absolute indices while the loop pushes and pops above
  // them; the closing duk_set_top leaves only the array.
  const duk_idx_t arr = duk_push_array(ctx);
  duk_push_this(ctx);
  const duk_idx_t parent = duk_get_top_index(ctx);
  duk_get_prop_string(ctx, parent, "doc");
  const duk_idx_t docObject = duk_get_top_index(ctx);
  for (duk_uarridx_t i = 0; it != nullptr; it = it->nextSibling, i++) {
    pushBookmarkObject(ctx, b.doc, b.serial, it);
    if (!duk_is_undefined(ctx, docObject)) {
      duk_push_string(ctx, "doc");
      duk_dup(ctx, docObject);
      duk_def_prop(ctx, -3, kReadOnlyValue);
    }
    duk_push_string(ctx, "parent");
    duk_dup(ctx, parent);
    duk_def_prop(ctx, -3, kReadOnlyValue);
    duk_put_prop_index(ctx, arr, i);
  }
  duk_set_top(ctx, arr + 1);
  return 1;
}

duk_ret_t bookmarkColor(duk_context* ctx) {
  const Bookmark b = thisBookmark(ctx);
  duk_push_array(ctx);
  if (b.item == nullptr) {
    duk_push_string(ctx, "T");
    duk_put_prop_index(ctx, -2, 0);
    return 1;
  }
  const uint32_t c = b.item->color;
  duk_push_string(ctx, "RGB");
  duk_put_prop_index(ctx, -2, 0);
  for (duk_uarridx_t i = 0; i < 3; i++) {
    // Takes red, green and blue from bits 16, 8 and 0: 0xFF8000 gives 1, 128/255 and 0. Higher
    // bits are ignored.
    duk_push_number(ctx, static_cast<double>((c >> (16 - 8 * i)) & 0xFF) / 255.0);
    duk_put_prop_index(ctx, -2, i + 1);
  }
  return 1;
}

duk_ret_t bookmarkName(duk_context* ctx) {
  const Bookmark b = thisBookmark(ctx);
  if (b.item == nullptr) duk_push_string(ctx, "");
  else pushPdfText(ctx, &b.item->title);
  return 1;
}

duk_ret_t bookmarkSetName(duk_context* ctx) {
  const Bookmark b = thisBookmark(ctx);
  if (b.item == nullptr) return 0;
  // The converted title stays on the stack until the return, which keeps its memory reachable
  // while the document reads it.
  const uint16_t* title = pushUtf16Of(ctx, 0);
  b.doc->setOutlineTitle(b.item, title);
  return 0;
}

duk_ret_t bookmarkOpen(duk_context* ctx) {
  const Bookmark b = thisBookmark(ctx);
  duk_push_boolean(ctx, b.item == nullptr || b.item->isOpen());
  return 1;
}

duk_ret_t bookmarkStyle(duk_context* ctx) {
  const Bookmark b = thisBookmark(ctx);
  duk_push_int(ctx, b.item == nullptr ? 0 : (b.item->flags & 0xFF));
  return 1;
}

duk_ret_t bookmarkCreateChild(duk_context* ctx) {
  const Bookmark b = thisBookmark(ctx);
  const duk_idx_t arguments = duk_get_top(ctx);
  // Options are read from a lone object argument; with other arguments the title stays empty and n
  // stays 0.
  const bool single = arguments == 1 && duk_is_object(ctx, 0);
  const uint16_t* title = nullptr;
  int32_t n = 0;
  if (single && duk_has_prop_string(ctx, 0, "nIndex")) {
    duk_get_prop_string(ctx, 0, "nIndex");
    n = duk_to_int(ctx, -1);  // NaN is 0, out of range clamps
    duk_pop(ctx);
  }
  if (single && duk_has_prop_string(ctx, 0, "cName")) {
    duk_get_prop_string(ctx, 0, "cName");
    title = pushUtf16Of(ctx, -1);
  } else {
    title = static_cast<const uint16_t*>(duk_push_fixed_buffer(ctx, sizeof(uint16_t)));  // zeroed: ""
  }
  if (n == 0) {
    // First child; the root has no item to take one, so nothing is added.
    b.doc->addOutlineChild(b.item, title, 0, 0);
  } else {
    // Finds the n-th item, after which the new one goes, so it lands at index n. With A, B, C and
    // n = 2 the walk stops at B; with n = 4 it runs out and `at` becomes null. A negative n skips
    // the loop and stays at the first item.
    OutlineItem* at = b.item != nullptr ? b.item->first : b.doc->getOutlineRoot();
    for (int32_t i = 1; at != nullptr && i < n; i++) {
      if (at->nextSibling == nullptr) {
        at = nullptr;  // the list ends first
        break;
      }
      at = at->nextSibling;
    }
    if (at != nullptr) b.doc->addOutlineNext(at, title, 0, 0);
    else if (b.item == nullptr) b.doc->insertOutline(title, 0, 0);
    else b.doc->addOutlineChild(b.item, title, 0, 0);
  }
  // Drops the title only now, after the outline calls that read it.
  duk_set_top(ctx, arguments);
  return pushNoOwnResult(ctx);
}

duk_ret_t bookmarkRemove(duk_context* ctx) {
  const Bookmark b = thisBookmark(ctx);
  if (b.item != nullptr) b.doc->removeOutline(b.item);
  return pushNoOwnResult(ctx);
}

// DUK_VARARGS leaves the argument count as the script passed it, which createChild tests.
#define VEX_FN(name, fn) {name, fn, DUK_VARARGS}

const duk_function_list_entry kMethods[] = {VEX_FN("createChild", bookmarkCreateChild), VEX_FN("execute", answerNoOwnResult),
                                            VEX_FN("insertChild", answerNoOwnResult), VEX_FN("remove", bookmarkRemove),
                                            VEX_FN("setAction", answerNoOwnResult), {nullptr, nullptr, 0}};

void pushBookmarkObject(duk_context* ctx, DocHandle* doc, uint64_t serial, OutlineItem* item) {
  const duk_idx_t obj = duk_push_object(ctx);
  PropertyBuilder b(ctx, obj);
  b.functions(kMethods);
  // Kind and slot numbers must match what thisBookmark asks for: document in 1, item in 2.
  setObjectKind(ctx, obj, ScriptKind::bookmark);
  putDocument(ctx, obj, 1, doc, serial);
  putSlot(ctx, obj, 2, item);
  b.accessor("children", bookmarkChildren, nullptr);
  b.accessor("color", bookmarkColor, setNothing);
  b.accessor("name", bookmarkName, bookmarkSetName);
  b.accessor("open", bookmarkOpen, setNothing);
  b.accessor("style", bookmarkStyle, setNothing);
}

}  // namespace

void pushBookmarkRoot(duk_context* ctx, DocHandle* doc, uint64_t serial, duk_idx_t docObject) {
  // Made absolute before anything is pushed; a relative index such as -1 would mean the new
  // bookmark afterwards.
  docObject = duk_require_normalize_index(ctx, docObject);
  pushBookmarkObject(ctx, doc, serial, nullptr);
  duk_push_string(ctx, "doc");
  duk_dup(ctx, docObject);
  duk_def_prop(ctx, -3, kReadOnlyValue);
  duk_push_string(ctx, "parent");
  duk_push_null(ctx);
  duk_def_prop(ctx, -3, kReadOnlyValue);
}

}  // namespace vex
