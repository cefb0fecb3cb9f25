/*
 * Builds the global app object of a run and implements its working members: alert, newDoc and
 * openDoc. The other methods only give a fixed answer or raise an error. installAppObject fills
 * the object from the tables here, marks its kind and stores the host pointer in slot 0; the three
 * working members fetch that pointer back through `this` when a script calls them. Both document
 * members follow one path: they finish reading script values, build a stream and a DocHandle with
 * a host-supplied cache file, then hand both to pushOwnedDocObject. A failure to build the
 * document gives the script null.
 */
#include "script/script_app.h"

#include <cstring>
#include <new>

#include "api/doc_handle.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/scratch_file.h"
#include "script/script_binding.h"
#include "script/script_doc.h"
#include "script/script_doc_parts.h"
#include "script/script_doc_ref.h"
#include "script/script_host.h"
#include "script/script_run_state.h"

namespace vex {

namespace {

// The longest path app.openDoc takes, in UTF-8 bytes.
constexpr size_t kMaxOpenPath = 1023;

// With required false a null host comes back as null, so callers must test it. A `this` of another
// kind still raises a TypeError: `var f = app.alert; f("x")` throws before anything is shown.
ScriptHost* appHost(duk_context* ctx) { return static_cast<ScriptHost*>(thisSlot(ctx, ScriptKind::app, 0, false)); }

// A text for the host: the value at idx as standard UTF-8 (left on the stack).
const char* hostText(duk_context* ctx, duk_idx_t idx) {
  // The length is dropped because the host interface takes only a char pointer. The converted
  // string must stay on the stack while the host uses it, so callers do not pop it.
  size_t n = 0;
  return pushUtf8Of(ctx, idx, &n);
}

// Accepts one object with named properties, or a string followed by up to two numbers. Any other
// argument shape reaches no host and answers 1, the same as a run without a host.
duk_ret_t appAlert(duk_context* ctx) {
  ScriptHost* host = appHost(ctx);
  const duk_idx_t top = duk_get_top(ctx);
  if (top == 0) raiseScriptError(ctx, kMissingArgError);
  int32_t answer = 1;
  if (top == 1 && duk_is_object(ctx, 0)) {
    // The property values and their converted texts are left on the stack on purpose: popping them
    // could let the engine free the strings while message and title still point at them. Index 0
    // keeps meaning the argument however much is pushed.
    duk_get_prop_string(ctx, 0, "cMsg");
    const char* message = duk_is_undefined(ctx, -1) ? nullptr : hostText(ctx, -1);
    duk_get_prop_string(ctx, 0, "cTitle");
    const char* title = duk_is_undefined(ctx, -1) ? nullptr : hostText(ctx, -1);
    duk_get_prop_string(ctx, 0, "nIcon");
    // The conversion can run a script's valueOf and throw, so dropping it would change what a
    // script observes. An absent nIcon becomes NaN without an error.
    duk_to_number(ctx, -1);  // read, not used
    const int32_t type = intProperty(ctx, "nType", 0);
    if (host != nullptr) answer = host->OnAlert(type, message, title);
  } else if (duk_is_string(ctx, 0) &&
             (top == 1 || (top == 2 && duk_is_number(ctx, 1)) ||
              (top == 3 && duk_is_number(ctx, 1) && duk_is_number(ctx, 2)))) {
    // Only the third argument is the type; the second is checked to be a number and then ignored.
    // So alert("Hi", 2, 3) passes type 3, while alert("Hi", 2) passes type 0.
    const int32_t type = top == 3 ? intOrDefault(ctx, 2, 0) : 0;
    const char* message = hostText(ctx, 0);
    if (host != nullptr) answer = host->OnAlert(type, message, nullptr);
  }
  duk_push_int(ctx, answer);
  return 1;
}

// A temporary path from the host as the new document's cache file: false
// (and the caller destroys the document) without one.
bool takeCacheFile(ScriptHost* host, DocHandle* doc) {
  // The path string belongs to this function once the host returns it, so it is freed whether or
  // not the cache file opened.
  char* tmp = host->OnTmpFile();
  if (tmp == nullptr) return false;
  const bool ok = doc->core.openCacheFile(tmp);
  memFree(tmp);
  return ok;
}

duk_ret_t appNewDoc(duk_context* ctx) {
  ScriptHost* host = appHost(ctx);
  if (duk_get_top(ctx) == 1 && duk_is_object(ctx, 0)) {
    // This runs before any native object exists: a throwing getter or valueOf jumps out of the
    // function, and a stream or DocHandle already made would be leaked.
    for (const char* key : {"nWidth", "nHeight"}) {  // read, not used
      duk_get_prop_string(ctx, 0, key);
      duk_to_number(ctx, -1);
      duk_pop(ctx);
    }
  }
  if (host == nullptr) {
    duk_push_null(ctx);
    return 1;
  }
  DocHandle* doc = nullptr;
  FileStream* file = nullptr;
  {
    char* path = host->OnTmpFile();
    if (path != nullptr) {
      file = new (std::nothrow) FileStream;
      doc = new (std::nothrow) DocHandle;
      // Zero means success for the three calls compared with 0. The order matters, since the
      // document is created on the opened stream and its catalog is loaded after that; the first
      // failure skips the rest, including the request for a second temporary path.
      bool ok = file != nullptr && doc != nullptr && openScratchStream(file, path) == 0 && doc->create(file) == 0 &&
                doc->loadCatalog(runStateOf(ctx)->engine) == 0 && takeCacheFile(host, doc);
      // The path is released before the result is examined, so the success and failure branches
      // both leave nothing of it behind.
      memFree(path);
      if (!ok) {
        // Either pointer may be null here, because the two allocations are only checked inside the
        // condition above.
        destroyScriptDocument(doc, file);
        doc = nullptr;
      }
    }
  }
  if (doc == nullptr) {
    duk_push_null(ctx);
    return 1;
  }
  doc->writable = 1;
  // From here the script object is meant to own the document and its stream, so this function
  // keeps no pointer to release. When no object could be pushed, null takes its place as the one
  // result.
  if (!pushOwnedDocObject(ctx, doc, file)) duk_push_null(ctx);
  return 1;
}

duk_ret_t appOpenDoc(duk_context* ctx) {
  ScriptHost* host = appHost(ctx);
  duk_idx_t pathIndex = 0;
  if (duk_get_top(ctx) == 1 && duk_is_object(ctx, 0)) {
    duk_get_prop_string(ctx, 0, "cPath");
    // Index -1 selects the cPath value just pushed. When cPath is undefined or an empty string,
    // index 0 stays selected and the argument itself is what gets converted to a path.
    if (!duk_is_undefined(ctx, -1) && !(duk_is_string(ctx, -1) && duk_get_length(ctx, -1) == 0)) pathIndex = -1;
  }
  size_t length = 0;
  // Conversion happens before any allocation because it may throw. The limit is inclusive: 1023
  // bytes go on to the consent check, 1024 give null without the host being asked.
  const char* path = pushPathOf(ctx, pathIndex, &length);
  // No usable path, or one too long: no document.
  if (path == nullptr || length > kMaxOpenPath || host == nullptr) {
    duk_push_null(ctx);
    return 1;
  }
  ScriptRunState* run = runStateOf(ctx);
  // The host is asked before the file is touched, and a refusal raises an error instead of
  // answering null. Nothing native is held yet, so the jump out of this function leaks nothing.
  if (!hostConsents(run, "open", path, length)) raiseScriptError(ctx, kNotAllowedError);
  DocHandle* doc = nullptr;
  FileStream* file = new (std::nothrow) FileStream;
  // When the open fails, doc stays null and file still holds the unopened stream, which the common
  // exit below deletes.
  if (file != nullptr && file->open(path, 3) == 0) {
    doc = new (std::nothrow) DocHandle;
    const bool ok = doc != nullptr && openDocumentCode(doc, file, nullptr, run->engine, 1) == OPEN_CODE_OK &&
                    takeCacheFile(host, doc);
    if (!ok) {
      destroyScriptDocument(doc, file);
      doc = nullptr;
      // The stream went with destroyScriptDocument, so the pointer must be cleared or the delete
      // below would free it a second time.
      file = nullptr;
    }
  }
  if (doc == nullptr) {
    // Reached with a live stream when opening it failed, and with null when the allocation failed
    // or the document was already destroyed; deleting null does nothing.
    delete file;
    duk_push_null(ctx);
    return 1;
  }
  doc->writable = 1;
  if (!pushOwnedDocObject(ctx, doc, file)) duk_push_null(ctx);
  return 1;
}

duk_ret_t answerUndefined(duk_context* ctx) {
  duk_push_undefined(ctx);
  return 1;
}
duk_ret_t answerCancel(duk_context* ctx) {
  duk_push_string(ctx, "cancel");
  return 1;
}
// No return is needed because raiseScriptError never comes back.
duk_ret_t generalError(duk_context* ctx) { raiseScriptError(ctx, kGeneralError); }
duk_ret_t notAllowed(duk_context* ctx) { raiseScriptError(ctx, kNotAllowedError); }

// Variable argument count makes duk_get_top report what the script really passed. With a fixed
// count the engine would pad with undefined, and both the argument checks in appAlert and the
// last-argument rule of pushNoOwnResult would go wrong.
#define VEX_FN(name, fn) {name, fn, DUK_VARARGS}

// The entry with the null name ends the table; the engine reads until it finds one, so new members
// go before it.
const duk_function_list_entry kAppMethods[] = {
    VEX_FN("alert", appAlert), VEX_FN("newDoc", appNewDoc), VEX_FN("openDoc", appOpenDoc),
    VEX_FN("execDialog", answerCancel), VEX_FN("addToolButton", answerZero),
    VEX_FN("beginPriv", generalError), VEX_FN("endPriv", generalError), VEX_FN("browseForDoc", generalError),
    VEX_FN("getNthPlugInName", generalError), VEX_FN("getPath", generalError),
    VEX_FN("trustedFunction", notAllowed), VEX_FN("trustPropagatorFunction", notAllowed),
    VEX_FN("listMenuItems", answerNull), VEX_FN("listToolbarButtons", answerNull), VEX_FN("newFDF", answerNull),
    VEX_FN("openFDF", answerNull), VEX_FN("popUpMenu", answerNull), VEX_FN("popUpMenuEx", answerNull),
    VEX_FN("mailGetAddrs", answerUndefined),
    // Inert: nothing reaches the network or the viewer.
    VEX_FN("addMenuItem", answerNoOwnResult), VEX_FN("addSubMenu", answerNoOwnResult), VEX_FN("beep", answerNoOwnResult),
    VEX_FN("clearInterval", answerNoOwnResult), VEX_FN("clearTimeOut", answerNoOwnResult), VEX_FN("execMenuItem", answerNoOwnResult),
    VEX_FN("goBack", answerNoOwnResult), VEX_FN("goForward", answerNoOwnResult), VEX_FN("hideMenuItem", answerNoOwnResult),
    VEX_FN("hideToolbarButton", answerNoOwnResult), VEX_FN("launchURL", answerNoOwnResult), VEX_FN("mailMsg", answerNoOwnResult),
    VEX_FN("removeToolButton", answerNoOwnResult), VEX_FN("response", answerNoOwnResult), VEX_FN("setInterval", answerNoOwnResult),
    VEX_FN("setTimeOut", answerNoOwnResult), {nullptr, nullptr, 0}};

// Each entry uses one of the shared fixed answers, so none of these members reads its arguments or
// needs the host, and none checks `this`.
const duk_function_list_entry kMediaMethods[] = {
    VEX_FN("alertFileNotFound", answerFalse), VEX_FN("alertSelectFailed", answerFalse),
    VEX_FN("canPlayOrAlert", answerFalse), VEX_FN("argsDWIM", answerNull), VEX_FN("createPlayer", answerNull),
    VEX_FN("getAltTextData", answerNull), VEX_FN("getAltTextSettings", answerNull),
    VEX_FN("getAnnotStockEvents", answerNull), VEX_FN("getAnnotTraceEvents", answerNull),
    VEX_FN("getPlayers", answerNull), VEX_FN("getPlayerStockEvents", answerNull),
    VEX_FN("getPlayerTraceEvents", answerNull), VEX_FN("getRenditionSettings", answerNull),
    VEX_FN("getURLData", answerNull), VEX_FN("getURLSettings", answerNull), VEX_FN("openPlayer", answerNull),
    VEX_FN("startPlayer", answerNull), VEX_FN("computeFloatWinRect", answerZeroRect),
    VEX_FN("constrainRectToScreen", answerZeroRect), VEX_FN("getWindowBorderSize", answerZeroRect),
    VEX_FN("addStockEvents", answerNoOwnResult), VEX_FN("removeStockEvents", answerNoOwnResult), {nullptr, nullptr, 0}};

// Like the method tables, each number table is read up to its null name.
const duk_number_list_entry kAlign[] = {{"topLeft", 1},     {"topCenter", 2},    {"topRight", 3},
                                        {"centerLeft", 4},  {"center", 5},       {"centerRight", 6},
                                        {"bottomLeft", 7},  {"bottomCenter", 8}, {"bottomRight", 9},
                                        {nullptr, 0}};
const duk_number_list_entry kCloseReason[] = {
    {"general", 1}, {"error", 2},    {"done", 3},     {"stop", 4},      {"play", 5},      {"uiGeneral", 6},
    {"uiScreen", 7}, {"uiEdit", 8}, {"docClose", 9}, {"docSave", 10}, {"docChange", 11}, {nullptr, 0}};
const duk_number_list_entry kIfOffScreen[] = {{"allow", 1}, {"forceOnScreen", 2}, {"cancel", 3}, {nullptr, 0}};
const duk_number_list_entry kLayout[] = {{"meet", 1},   {"slice", 2},    {"fill", 3},   {"scroll", 4},
                                         {"hidden", 5}, {"standard", 6}, {nullptr, 0}};
const duk_number_list_entry kMonitorType[] = {{"document", 1}, {"nonDocument", 2}, {"primary", 3}, {"bestColor", 4},
                                              {"largest", 5},  {"tallest", 6},     {"widest", 7},  {nullptr, 0}};
const duk_number_list_entry kOver[] = {{"pageWindow", 1}, {"appWindow", 2}, {"desktop", 3}, {"monitor", 4},
                                       {nullptr, 0}};
const duk_number_list_entry kPageEventNames[] = {{"Open", 1}, {"Close", 2}, {"InView", 3}, {"OutView", 4},
                                                 {nullptr, 0}};
const duk_number_list_entry kRaiseCode[] = {{"fileNotFound", 1}, {"fileOpenFailed", 2}, {nullptr, 0}};
const duk_number_list_entry kRenditionType[] = {{"unknown", 1}, {"media", 2}, {"selector", 3}, {nullptr, 0}};
const duk_number_list_entry kStatus[] = {{"clear", 1}, {"message", 2}, {"contacting", 3}, {"buffering", 4},
                                         {"init", 5},  {"seeking", 6}, {nullptr, 0}};

// A fresh object of numbers, read-only under name on the object at obj.
void constantGroup(duk_context* ctx, duk_idx_t obj, const char* name, const duk_number_list_entry* numbers) {
  // duk_def_prop takes the key below the value and pops both, so the stack ends as it began. obj
  // must be an absolute index, since the two pushes would shift a negative one. Read-only applies
  // to the group's name; the numbers inside are ordinary properties.
  duk_push_string(ctx, name);
  duk_push_object(ctx);
  duk_put_number_list(ctx, -1, numbers);
  duk_def_prop(ctx, obj, kReadOnlyValue);
}

void pushMediaObject(duk_context* ctx) {
  // Leaves the finished object on the stack top for the caller. That works because each builder
  // and constantGroup call removes what it pushes.
  const duk_idx_t obj = duk_push_object(ctx);
  PropertyBuilder b(ctx, obj);
  b.functions(kMediaMethods);
  constantGroup(ctx, obj, "align", kAlign);
  b.boolean("canResize", false, true);
  constantGroup(ctx, obj, "closeReason", kCloseReason);
  b.boolean("defaultVisible", false, true);
  constantGroup(ctx, obj, "ifOffScreen", kIfOffScreen);
  constantGroup(ctx, obj, "layout", kLayout);
  constantGroup(ctx, obj, "monitorType", kMonitorType);
  constantGroup(ctx, obj, "openCode", kMonitorType);
  constantGroup(ctx, obj, "over", kOver);
  constantGroup(ctx, obj, "pageEventNames", kPageEventNames);
  constantGroup(ctx, obj, "raiseCode", kRaiseCode);
  constantGroup(ctx, obj, "renditionType", kRenditionType);
  constantGroup(ctx, obj, "status", kStatus);
  b.boolean("trace", false, true);
  b.integer("version", 1, true);
  constantGroup(ctx, obj, "windowType", kStatus);
}

}  // namespace

void installAppObject(duk_context* ctx) {
  const duk_idx_t obj = duk_push_object(ctx);
  PropertyBuilder b(ctx, obj);
  b.functions(kAppMethods);
  b.emptyArray("activeDocs", true);
  b.boolean("calculate", false, true);
  {
    static const duk_number_list_entry kTextAlign[] = {
        {"left", 1}, {"center", 2}, {"right", 3}, {"top", 4}, {"bottom", 5}, {nullptr, 0}};
    // The key goes on before the object because the define call further down expects key, then
    // value. constantGroup runs in between and leaves that pair in place.
    duk_push_string(ctx, "constants");
    const duk_idx_t constants = duk_push_object(ctx);
    constantGroup(ctx, constants, "align", kTextAlign);
    duk_def_prop(ctx, obj, kReadOnlyValue);
  }
  b.boolean("focusRect", false, false);
  b.integer("formsVersion", 1, true);
  duk_push_string(ctx, "fromPDFConverters");
  duk_push_array(ctx);
  duk_push_string(ctx, "com.vexlor.pdf");
  duk_put_prop_index(ctx, -2, 0);
  duk_push_string(ctx, "com.vexlor.duktape");
  duk_put_prop_index(ctx, -2, 1);
  duk_def_prop(ctx, obj, kReadOnlyValue);
  b.string("language", "ENU", true);
  pushMediaObject(ctx);
  // A plain put, unlike the groups inside it: a script can replace app.media.
  duk_put_prop_string(ctx, obj, "media");
  b.integer("numPlugIns", 0, true);
  b.boolean("openInPlace", true, false);
  b.string("platform", "ANDROID", true);
  b.emptyArray("plugIns", true);
  b.emptyArray("printColorProfiles", true);
  b.emptyArray("printerNames", true);
  b.boolean("runtimeHighlight", true, false);
  b.boolean("toolbar", true, false);
  b.boolean("toolbarHorizontal", true, false);
  b.boolean("toolbarVertical", true, false);
  b.string("viewerType", "Exchange-Pro", true);
  b.string("viewerVariation", "Full", true);
  b.integer("viewerVersion", 1, true);
  setObjectKind(ctx, obj, ScriptKind::app);
  // Copies the host pointer as it is at this moment. A null host stores nothing, and appHost then
  // reads the missing slot as null.
  putSlot(ctx, obj, 0, runStateOf(ctx)->host);
  // Pops the object and publishes it, last of all, so scripts never meet it without its kind and
  // slot.
  duk_put_global_string(ctx, "app");
}

}  // namespace vex
