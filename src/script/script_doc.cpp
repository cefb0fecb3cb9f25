/*
 * Gives an object the members scripts expect of a document: a shared method table, values fixed
 * when the object is built, and accessors that run a getter at each read. The run's own document
 * is laid over the global object, so scripts reach its members as plain names; a document that
 * comes with its own stream gets a separate object with a finalizer. Such a document is handed to
 * the registry before its object is built, so there is an owner whatever happens during the
 * building.
 */
#include "script/script_doc.h"

#include "api/doc_handle.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "script/script_annot.h"
#include "script/script_annot_create.h"
#include "script/script_binding.h"
#include "script/script_bookmark.h"
#include "script/script_doc_parts.h"
#include "script/script_doc_ref.h"
#include "script/script_field.h"
#include "script/script_run_state.h"

namespace vex {

namespace {

// resetForm and submitForm: the form's own operations; nothing is sent.
duk_ret_t docResetForm(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  doc->resetForm();
  return pushNoOwnResult(ctx);
}
duk_ret_t docSubmitForm(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  // The exported text is discarded: the export runs, and its buffer is the caller's to release
  // with memFree.
  char* text = doc->exportForm();
  memFree(text);
  return pushNoOwnResult(ctx);
}

#define VEX_FN(name, fn) {name, fn, DUK_VARARGS}

// One table serves the run's document and the owned ones alike, because the functions find their
// document through `this`. Members without an effect of their own share a few answering functions,
// chosen by the kind of result: null, zero, an empty array or string, or no own result. The null
// entry ends the list.
const duk_function_list_entry kMethods[] = {
    // Members that work on the document.
    VEX_FN("addAnnot", docAddAnnot), VEX_FN("addField", answerNull), VEX_FN("addLink", answerNull),
    VEX_FN("closeDoc", docCloseDoc), VEX_FN("deletePages", docDeletePages),
    VEX_FN("extractPages", docExtractPages), VEX_FN("getAnnot", docGetAnnot), VEX_FN("getField", docGetField),
    VEX_FN("getPageBox", docGetPageBox), VEX_FN("getPageRotation", docGetPageRotation),
    VEX_FN("movePage", docMovePage), VEX_FN("newPage", docNewPage), VEX_FN("resetForm", docResetForm),
    VEX_FN("saveAs", docSaveAs), VEX_FN("submitForm", docSubmitForm),
    // Fixed answers.
    VEX_FN("addWeblinks", answerZero), VEX_FN("getPageNumWords", answerZero),
    VEX_FN("createTemplate", answerNull), VEX_FN("encryptUsingPolicy", answerNull),
    VEX_FN("getAnnot3D", answerNull), VEX_FN("getDataObject", answerNull),
    VEX_FN("getDataObjectContents", answerNull), VEX_FN("getIcon", answerNull),
    VEX_FN("getLegalWarnings", answerNull), VEX_FN("getPrintParams", answerNull), VEX_FN("getSound", answerNull),
    VEX_FN("getTemplate", answerNull), VEX_FN("openDataObject", answerNull),
    VEX_FN("getAnnots", docGetAnnots), VEX_FN("getAnnots3D", answerEmptyArray),
    VEX_FN("getLinks", answerEmptyArray), VEX_FN("getOCGs", answerEmptyArray),
    VEX_FN("getOCGOrder", answerEmptyArray), VEX_FN("getPageNthWordQuads", answerEmptyArray),
    VEX_FN("getPageTransition", answerEmptyArray),
    VEX_FN("getNthFieldName", answerEmptyString), VEX_FN("getNthTemplate", answerEmptyString),
    VEX_FN("getPageLabel", answerEmptyString), VEX_FN("getPageNthWord", answerEmptyString),
    VEX_FN("addIcon", answerNoOwnResult), VEX_FN("addRecipientListCryptFilter", answerNoOwnResult),
    VEX_FN("addRequirement", answerNoOwnResult), VEX_FN("addScript", answerNoOwnResult), VEX_FN("addThumbnails", answerNoOwnResult),
    VEX_FN("addWatermarkFromFile", answerNoOwnResult), VEX_FN("addWatermarkFromText", answerNoOwnResult),
    VEX_FN("bringToFront", answerNoOwnResult), VEX_FN("calculateNow", answerNoOwnResult), VEX_FN("createDataObject", answerNoOwnResult),
    VEX_FN("deleteSound", answerNoOwnResult), VEX_FN("embedDocAsDataObject", answerNoOwnResult),
    VEX_FN("encryptForRecipients", answerNoOwnResult), VEX_FN("exportAsFDF", answerNoOwnResult), VEX_FN("exportAsXFDF", answerNoOwnResult),
    VEX_FN("exportAsText", answerNoOwnResult), VEX_FN("exportDataObject", answerNoOwnResult), VEX_FN("exportXFAData", answerNoOwnResult),
    VEX_FN("flattenPages", answerNoOwnResult), VEX_FN("getURL", answerNoOwnResult), VEX_FN("gotoNamedDest", answerNoOwnResult),
    VEX_FN("importAnFDF", answerNoOwnResult), VEX_FN("importAnXFDF", answerNoOwnResult), VEX_FN("importDataObject", answerNoOwnResult),
    VEX_FN("importIcon", answerNoOwnResult), VEX_FN("importSound", answerNoOwnResult), VEX_FN("importTextData", answerNoOwnResult),
    VEX_FN("importXFAData", answerNoOwnResult), VEX_FN("insertPages", answerNoOwnResult), VEX_FN("mailDoc", answerNoOwnResult),
    VEX_FN("mailForm", answerNoOwnResult), VEX_FN("print", answerNoOwnResult), VEX_FN("removeDataObject", answerNoOwnResult),
    VEX_FN("removeField", answerNoOwnResult), VEX_FN("removeIcon", answerNoOwnResult), VEX_FN("removeLinks", answerNoOwnResult),
    VEX_FN("removeRequirement", answerNoOwnResult), VEX_FN("removeScript", answerNoOwnResult), VEX_FN("removeTemplate", answerNoOwnResult),
    VEX_FN("removeThumbnails", answerNoOwnResult), VEX_FN("removeWeblinks", answerNoOwnResult), VEX_FN("replacePages", answerNoOwnResult),
    VEX_FN("scroll", answerNoOwnResult), VEX_FN("selectPageNthWord", answerNoOwnResult), VEX_FN("setAction", answerNoOwnResult),
    VEX_FN("setDataObjectContents", answerNoOwnResult), VEX_FN("setOCGOrder", answerNoOwnResult),
    VEX_FN("setPageAction", answerNoOwnResult), VEX_FN("setPageBoxes", answerNoOwnResult), VEX_FN("setPageLabels", answerNoOwnResult),
    VEX_FN("setPageRotations", answerNoOwnResult), VEX_FN("setPageTabOrder", answerNoOwnResult),
    VEX_FN("setPageTransitions", answerNoOwnResult), VEX_FN("spawnPageFromTemplate", answerNoOwnResult),
    VEX_FN("syncAnnotScan", answerNoOwnResult), {nullptr, nullptr, 0}};

// answerZeroRect is a native function called directly here: it leaves its value on the stack above
// the name, which is the order duk_def_prop takes them in. obj must be an absolute index, since it
// is used after these pushes.
void zeroRect(duk_context* ctx, duk_idx_t obj, const char* name) {
  duk_push_string(ctx, name);
  answerZeroRect(ctx);
  duk_def_prop(ctx, obj, kReadOnlyValue);
}

// For members that are null and cannot be assigned; those that are null but writable are set with
// duk_put_prop_string instead.
void readOnlyNull(duk_context* ctx, duk_idx_t obj, const char* name) {
  duk_push_string(ctx, name);
  duk_push_null(ctx);
  duk_def_prop(ctx, obj, kReadOnlyValue);
}

}  // namespace

// Adds the members to the object at target, which stays where it is on the stack. A null ownStream
// marks a document this object does not own. The serial goes into the objects made here, so that
// they refer to the same document.
void buildDocObject(duk_context* ctx, DocHandle* doc, duk_idx_t target, IoStream* ownStream, uint64_t serial) {
  // Fixed as an absolute index first, because callers pass -1 and the pushes below would move that
  // to another value.
  const duk_idx_t obj = duk_require_normalize_index(ctx, target);
  PropertyBuilder b(ctx, obj);
  b.functions(kMethods);
  readOnlyNull(ctx, obj, "alternatePresentations");
  putDocInfoAccessors(ctx, obj, "author", 1, true);
  b.string("baseURL", "", false);
  duk_push_string(ctx, "bookmarkRoot");
  // The bookmark's "doc" refers back to obj, which makes a cycle: reference counting alone does
  // not free the pair, so an owned document's object waits for mark-and-sweep.
  pushBookmarkRoot(ctx, doc, serial, obj);
  duk_def_prop(ctx, obj, kReadOnlyValue);
  b.boolean("calculate", false, false);
  putDocInfoAccessors(ctx, obj, "creationDate", 6, false);
  putDocInfoAccessors(ctx, obj, "creator", 4, false);
  b.emptyArray("dataObjects", true);
  b.boolean("delay", false, false);
  b.boolean("dirty", false, false);
  b.boolean("disclosed", false, false);
  // The key goes first and the value on top of it; duk_def_prop then removes both, so the stack is
  // level again for the next member.
  duk_push_string(ctx, "docID");
  pushDocId(ctx, doc);
  duk_def_prop(ctx, obj, kReadOnlyValue);
  b.string("documentFileName", "", false);
  b.boolean("dynamicXFAForm", false, true);
  b.boolean("external", false, true);
  b.accessor("filesize", docFileSize, nullptr);
  b.boolean("hidden", false, true);
  // A plain put leaves the property writable, unlike "icons" below.
  duk_push_null(ctx);
  duk_put_prop_string(ctx, obj, "hostContainer");
  readOnlyNull(ctx, obj, "icons");
  pushDocInfoObject(ctx, doc, serial);
  duk_put_prop_string(ctx, obj, "info");
  zeroRect(ctx, obj, "innerAppWindowRect");
  zeroRect(ctx, obj, "innerDocWindowRect");
  b.boolean("isModal", false, true);
  pushDocInfoObject(ctx, doc, serial);
  duk_put_prop_string(ctx, obj, "keywords");
  b.string("layout", "SinglePage", true);
  duk_push_null(ctx);
  duk_put_prop_string(ctx, obj, "media");
  b.string("metadata", "", true);
  putDocInfoAccessors(ctx, obj, "modDate", 7, false);
  b.integer("mouseX", 0, true);
  b.integer("mouseY", 0, true);
  b.boolean("noautocomplete", false, false);
  b.boolean("nocache", false, false);
  b.integer("numFields", 0, false);
  // The getter runs at every read, so the answer can follow pages being added or deleted, while
  // the plain integers around it keep the value stored here. No setter is given.
  b.accessor("numPages", docNumPages, nullptr);
  b.integer("numTemplates", 0, false);
  b.string("path", "", true);
  zeroRect(ctx, obj, "outerAppWindowRect");
  zeroRect(ctx, obj, "outerDocWindowRect");
  b.integer("pageNum", 0, false);
  zeroRect(ctx, obj, "pageWindowRect");
  b.boolean("permStatusReady", false, true);
  putDocInfoAccessors(ctx, obj, "producer", 5, false);
  b.boolean("requiresFullSave", false, true);
  b.boolean("securityHandler", false, true);
  b.emptyArray("selectedAnnots", true);
  b.emptyArray("sounds", true);
  b.emptyArray("spellDictionaryOrder", false);
  b.emptyArray("spellLanguageOrder", false);
  putDocInfoAccessors(ctx, obj, "subject", 2, false);
  b.emptyArray("templates", true);
  putDocInfoAccessors(ctx, obj, "title", 0, false);
  b.string("URL", "", true);
  b.string("viewState", "", true);
  b.integer("zoom", 1, true);
  b.string("zoomType", "NoVary", true);
  // The run's document comes without a stream and gets no finalizer, so collecting the global
  // object does not run docFinalize. The argument count of 1 passes it the object and leaves out
  // the engine's second argument, the heap destruction flag.
  if (ownStream != nullptr) {
    duk_push_c_function(ctx, docFinalize, 1);
    duk_set_finalizer(ctx, obj);
  }
  setObjectKind(ctx, obj, ScriptKind::doc);
  // Slot numbers are particular to the kind: a document sits in slot 0 here but in slot 1 of a
  // bookmark.
  putDocument(ctx, obj, 0, doc, serial);
  putSlot(ctx, obj, 1, ownStream);
  putSlot(ctx, obj, 2, runStateOf(ctx)->host);
}

// Makes the global object the run's Doc object. Since the members become properties of the global
// object, a script can write numPages without naming a document. The run state must already hold
// the document and the host.
void installDocObject(duk_context* ctx) {
  ScriptRunState* run = runStateOf(ctx);
  duk_push_global_object(ctx);
  buildDocObject(ctx, run->doc, -1, nullptr, ScriptRegistry::kRunDocumentSerial);
  duk_pop(ctx);
}

// Closes the document before deleting it, and deletes the stream last, so that the stream still
// exists while the document shuts down. Either pointer may be null.
void destroyScriptDocument(DocHandle* doc, IoStream* stream) {
  if (doc != nullptr) {
    doc->close();
    delete doc;
  }
  delete stream;
}

// Takes ownership of doc and stream in every case, so the caller must not release them afterwards.
// On true the new object is on top of the stack; on false both are destroyed and nothing was
// pushed.
bool pushOwnedDocObject(duk_context* ctx, DocHandle* doc, IoStream* stream) {
  ScriptRunState* run = runStateOf(ctx);
  if (run->registry.holdDocument(doc, stream) != Status::ok) {
    destroyScriptDocument(doc, stream);
    return false;
  }
  // From here the registry owns both: an engine error below leaves them to it.
  const uint64_t serial = run->registry.documentSerial(doc);
  duk_push_object(ctx);
  buildDocObject(ctx, doc, -1, stream, serial);
  return true;
}

}  // namespace vex
