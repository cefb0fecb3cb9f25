#include "script/script_doc.h"

#include "api/doc_handle.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "script/script_binding.h"
#include "script/script_bookmark.h"
#include "script/script_doc_parts.h"
#include "script/script_doc_ref.h"
#include "script/script_run_state.h"

namespace vex {

namespace {

duk_ret_t answerNull(duk_context* ctx) {
  duk_push_null(ctx);
  return 1;
}
duk_ret_t answerZero(duk_context* ctx) {
  duk_push_int(ctx, 0);
  return 1;
}
duk_ret_t answerEmptyArray(duk_context* ctx) {
  duk_push_array(ctx);
  return 1;
}
duk_ret_t answerEmptyString(duk_context* ctx) {
  duk_push_string(ctx, "");
  return 1;
}
duk_ret_t noResult(duk_context* ctx) { return pushNoOwnResult(ctx); }

// Members whose work waits for the Field and Annot objects: the honest
// "none" answer of their kind.
duk_ret_t docGetField(duk_context* ctx) {
  thisDocument(ctx);
  duk_push_null(ctx);
  return 1;
}

// resetForm and submitForm: the form's own operations; nothing is sent.
duk_ret_t docResetForm(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  doc->resetForm();
  return pushNoOwnResult(ctx);
}
duk_ret_t docSubmitForm(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  char* text = doc->exportForm();
  memFree(text);
  return pushNoOwnResult(ctx);
}

#define VEX_FN(name, fn) {name, fn, DUK_VARARGS}

const duk_function_list_entry kMethods[] = {
    // Members that work on the document.
    VEX_FN("addAnnot", docGetField), VEX_FN("addField", answerNull), VEX_FN("addLink", answerNull),
    VEX_FN("closeDoc", docCloseDoc), VEX_FN("deletePages", docDeletePages),
    VEX_FN("extractPages", docExtractPages), VEX_FN("getAnnot", docGetField), VEX_FN("getField", docGetField),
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
    VEX_FN("getAnnots", answerEmptyArray), VEX_FN("getAnnots3D", answerEmptyArray),
    VEX_FN("getLinks", answerEmptyArray), VEX_FN("getOCGs", answerEmptyArray),
    VEX_FN("getOCGOrder", answerEmptyArray), VEX_FN("getPageNthWordQuads", answerEmptyArray),
    VEX_FN("getPageTransition", answerEmptyArray),
    VEX_FN("getNthFieldName", answerEmptyString), VEX_FN("getNthTemplate", answerEmptyString),
    VEX_FN("getPageLabel", answerEmptyString), VEX_FN("getPageNthWord", answerEmptyString),
    VEX_FN("addIcon", noResult), VEX_FN("addRecipientListCryptFilter", noResult),
    VEX_FN("addRequirement", noResult), VEX_FN("addScript", noResult), VEX_FN("addThumbnails", noResult),
    VEX_FN("addWatermarkFromFile", noResult), VEX_FN("addWatermarkFromText", noResult),
    VEX_FN("bringToFront", noResult), VEX_FN("calculateNow", noResult), VEX_FN("createDataObject", noResult),
    VEX_FN("deleteSound", noResult), VEX_FN("embedDocAsDataObject", noResult),
    VEX_FN("encryptForRecipients", noResult), VEX_FN("exportAsFDF", noResult), VEX_FN("exportAsXFDF", noResult),
    VEX_FN("exportAsText", noResult), VEX_FN("exportDataObject", noResult), VEX_FN("exportXFAData", noResult),
    VEX_FN("flattenPages", noResult), VEX_FN("getURL", noResult), VEX_FN("gotoNamedDest", noResult),
    VEX_FN("importAnFDF", noResult), VEX_FN("importAnXFDF", noResult), VEX_FN("importDataObject", noResult),
    VEX_FN("importIcon", noResult), VEX_FN("importSound", noResult), VEX_FN("importTextData", noResult),
    VEX_FN("importXFAData", noResult), VEX_FN("insertPages", noResult), VEX_FN("mailDoc", noResult),
    VEX_FN("mailForm", noResult), VEX_FN("print", noResult), VEX_FN("removeDataObject", noResult),
    VEX_FN("removeField", noResult), VEX_FN("removeIcon", noResult), VEX_FN("removeLinks", noResult),
    VEX_FN("removeRequirement", noResult), VEX_FN("removeScript", noResult), VEX_FN("removeTemplate", noResult),
    VEX_FN("removeThumbnails", noResult), VEX_FN("removeWeblinks", noResult), VEX_FN("replacePages", noResult),
    VEX_FN("scroll", noResult), VEX_FN("selectPageNthWord", noResult), VEX_FN("setAction", noResult),
    VEX_FN("setDataObjectContents", noResult), VEX_FN("setOCGOrder", noResult),
    VEX_FN("setPageAction", noResult), VEX_FN("setPageBoxes", noResult), VEX_FN("setPageLabels", noResult),
    VEX_FN("setPageRotations", noResult), VEX_FN("setPageTabOrder", noResult),
    VEX_FN("setPageTransitions", noResult), VEX_FN("spawnPageFromTemplate", noResult),
    VEX_FN("syncAnnotScan", noResult), {nullptr, nullptr, 0}};

void zeroRect(duk_context* ctx, duk_idx_t obj, const char* name) {
  duk_push_string(ctx, name);
  duk_push_array(ctx);
  for (duk_uarridx_t i = 0; i < 4; i++) {
    duk_push_int(ctx, 0);
    duk_put_prop_index(ctx, -2, i);
  }
  duk_def_prop(ctx, obj, kReadOnlyValue);
}

void readOnlyNull(duk_context* ctx, duk_idx_t obj, const char* name) {
  duk_push_string(ctx, name);
  duk_push_null(ctx);
  duk_def_prop(ctx, obj, kReadOnlyValue);
}

}  // namespace

void buildDocObject(duk_context* ctx, DocHandle* doc, duk_idx_t target, IoStream* ownStream, uint64_t serial) {
  const duk_idx_t obj = duk_require_normalize_index(ctx, target);
  PropertyBuilder b(ctx, obj);
  b.functions(kMethods);
  readOnlyNull(ctx, obj, "alternatePresentations");
  putDocInfoAccessors(ctx, obj, "author", 1, true);
  b.string("baseURL", "", false);
  duk_push_string(ctx, "bookmarkRoot");
  pushBookmarkRoot(ctx, doc, serial, obj);
  duk_def_prop(ctx, obj, kReadOnlyValue);
  b.boolean("calculate", false, false);
  putDocInfoAccessors(ctx, obj, "creationDate", 6, false);
  putDocInfoAccessors(ctx, obj, "creator", 4, false);
  b.emptyArray("dataObjects", true);
  b.boolean("delay", false, false);
  b.boolean("dirty", false, false);
  b.boolean("disclosed", false, false);
  duk_push_string(ctx, "docID");
  pushDocId(ctx, doc);
  duk_def_prop(ctx, obj, kReadOnlyValue);
  b.string("documentFileName", "", false);
  b.boolean("dynamicXFAForm", false, true);
  b.boolean("external", false, true);
  b.accessor("filesize", docFileSize, nullptr);
  b.boolean("hidden", false, true);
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
  if (ownStream != nullptr) {
    duk_push_c_function(ctx, docFinalize, 1);
    duk_set_finalizer(ctx, obj);
  }
  setObjectKind(ctx, obj, ScriptKind::doc);
  putDocument(ctx, obj, 0, doc, serial);
  putSlot(ctx, obj, 1, ownStream);
  putSlot(ctx, obj, 2, runStateOf(ctx)->host);
}

void installDocObject(duk_context* ctx) {
  ScriptRunState* run = runStateOf(ctx);
  duk_push_global_object(ctx);
  buildDocObject(ctx, run->doc, -1, nullptr, ScriptRegistry::kRunDocumentSerial);
  duk_pop(ctx);
}

void destroyScriptDocument(DocHandle* doc, IoStream* stream) {
  if (doc != nullptr) {
    doc->close();
    delete doc;
  }
  delete stream;
}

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
