/*
 * Builds script objects whose methods are shared canned answers and whose properties are
 * constants. Each installer hands installGlobal a static method table and a lambda; installGlobal
 * pushes an object, puts the methods on it, lets the lambda add properties through a
 * PropertyBuilder and moves the result to the global object. Two local functions cover what the
 * shared answers do not: one raises an error, the other builds a record of empty strings. The
 * installers share no state, so the order they are called in does not matter.
 */
#include "script/inert_objects.h"

#include <initializer_list>

#include "script/script_binding.h"

namespace vex {

namespace {

// Raises instead of answering, so control does not come back here and no result count is returned.
// The statement object uses it for execute and nextRow, where a quiet answer could pass for a
// query that ran.
duk_ret_t notSupported(duk_context* ctx) { raiseScriptError(ctx, kNotSupportedError); }

// util.crackURL: every part of the answer is the empty string, read-only.
duk_ret_t crackUrl(duk_context* ctx) {
  const duk_idx_t obj = duk_push_object(ctx);
  PropertyBuilder b(ctx, obj);
  // All eight parts go through the same call, so nPort is a string here too, not a number.
  for (const char* name : {"cScheme", "cUser", "cPassword", "cHost", "nPort", "cPath", "cParameters", "cFragments"}) {
    b.string(name, "", true);
  }
  // Hands back the value on top of the stack, which is the object only because each builder call
  // leaves the stack as it found it.
  return 1;
}

// DUK_VARARGS gives a function exactly the arguments the script passed, with no padding by
// undefined, so a function listed this way must allow for an argument that is not there.
#define VEX_FN(name, fn) {name, fn, DUK_VARARGS}
// The null name ends a method table; without this row the walk over the table would run past its
// end.
#define VEX_END {nullptr, nullptr, 0}

// Pushes a new object, lets fill build it, and stores it on the global object.
template <typename Fill>
void installGlobal(duk_context* ctx, const char* name, const duk_function_list_entry* methods, Fill fill) {
  const duk_idx_t obj = duk_push_object(ctx);
  PropertyBuilder b(ctx, obj);
  // A null table stands for an object that has properties only.
  if (methods != nullptr) b.functions(methods);
  fill(b);
  // Storing the object also takes it off the stack, so an installer leaves the stack at the height
  // it found.
  duk_put_global_string(ctx, name);
}

}  // namespace

void installAdbcObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {
      VEX_FN("getDataSourceList", answerEmptyArray), VEX_FN("newConnection", answerNull), VEX_END};
  // Two numberings share this table: the SQLT_ names run from 0 to 21, then the plain names start
  // again at 0. A value therefore has a meaning only together with its family, for example 3 is
  // both SQLT_CHAR and Boolean.
  static const duk_number_list_entry kNumbers[] = {
      {"SQLT_BIGINT", 0},  {"SQLT_BINARY", 1},   {"SQLT_BIT", 2},       {"SQLT_CHAR", 3},
      {"SQLT_DATE", 4},    {"SQLT_DECIMAL", 5},  {"SQLT_DOUBLE", 6},    {"SQLT_FLOAT", 7},
      {"SQLT_INTEGER", 8}, {"SQLT_LONGVARBINARY", 9}, {"SQLT_LONGVARCHAR", 10}, {"SQLT_NUMERIC", 11},
      {"SQLT_REAL", 12},   {"SQLT_SMALLINT", 13}, {"SQLT_TIME", 14},    {"SQLT_TIMESTAMP", 15},
      {"SQLT_TINYINT", 16}, {"SQLT_VARBINARY", 17}, {"SQLT_VARCHAR", 18}, {"SQLT_NCHAR", 19},
      {"SQLT_NVARCHAR", 20}, {"SQLT_NTEXT", 21},  {"Numeric", 0},       {"String", 1},
      {"Binary", 2},       {"Boolean", 3},       {"Time", 4},           {"Date", 5},
      {"TimeStamp", 6},    {nullptr, 0}};
  // kNumbers is static, so the lambda can name it without a capture.
  installGlobal(ctx, "ADBC", kMethods, [](PropertyBuilder& b) { b.numbers(kNumbers); });
}

void installCatalogObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {VEX_FN("getIndex", answerNull), VEX_FN("remove", answerNoOwnResult), VEX_END};
  installGlobal(ctx, "catalog", kMethods, [](PropertyBuilder& b) {
    // The last argument of a builder call is the read-only flag: a script may overwrite isIdle but
    // not jobs.
    b.boolean("isIdle", true, false);
    b.emptyArray("jobs", true);
  });
}

void installCollabObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {VEX_FN("addStateModel", answerNull),
                                                     VEX_FN("documentToStream", answerNull),
                                                     VEX_FN("removeStateModel", answerNoOwnResult), VEX_END};
  installGlobal(ctx, "Collab", kMethods, [](PropertyBuilder&) {});
}

void installDbgObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {
      VEX_FN("c", answerNoOwnResult),  VEX_FN("cb", answerNoOwnResult), VEX_FN("q", answerNoOwnResult),  VEX_FN("sb", answerNoOwnResult),
      VEX_FN("si", answerNoOwnResult), VEX_FN("sn", answerNoOwnResult), VEX_FN("so", answerNoOwnResult), VEX_FN("sv", answerNoOwnResult), VEX_END};
  installGlobal(ctx, "dbg", kMethods, [](PropertyBuilder& b) { b.emptyArray("bps", true); });
}

void installGlobalObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {VEX_FN("setPersistent", answerNoOwnResult), VEX_FN("subscribe", answerNoOwnResult),
                                                     VEX_END};
  // The object starts with its two methods and is otherwise an ordinary script object. Values a
  // script hangs on it live no longer than the script heap, since setPersistent gives a fixed
  // answer and saves nothing.
  installGlobal(ctx, "global", kMethods, [](PropertyBuilder&) {});
}

void installSearchObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {
      VEX_FN("addIndex", answerNull), VEX_FN("getIndexForPath", answerNull), VEX_FN("query", answerNoOwnResult),
      VEX_FN("removeIndex", answerNoOwnResult), VEX_END};
  installGlobal(ctx, "search", kMethods, [](PropertyBuilder& b) {
    // The writable options only keep what a script assigns to them: query gives the same fixed
    // answer whatever they hold. The four marked read-only (available, legacySearch, soundex,
    // thesaurus) stay false.
    b.boolean("attachments", false, false);
    b.boolean("available", false, true);
    b.boolean("bookmarks", false, false);
    b.boolean("docInfo", false, false);
    b.boolean("docText", false, false);
    b.boolean("docXMP", false, false);
    b.boolean("ignoreAccents", false, false);
    b.boolean("ignoreAsianCharacterWidth", false, false);
    b.emptyArray("indexes", false);
    b.boolean("jpegExif", false, false);
    b.boolean("legacySearch", false, true);
    b.boolean("markup", false, false);
    b.boolean("matchCase", false, false);
    b.boolean("matchWholeWord", false, false);
    b.integer("maxDocs", 0, false);
    b.boolean("objectMetadata", false, false);
    b.boolean("proximity", false, false);
    b.integer("proximityRange", 0, false);
    b.boolean("refine", false, false);
    b.boolean("soundex", false, true);
    b.boolean("stem", false, false);
    b.boolean("thesaurus", false, true);
    b.string("wordMatching", "BooleanQuery", false);
  });
}

void installSecurityObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {
      VEX_FN("chooseRecipientsDialog", answerEmptyArray), VEX_FN("chooseSecurityPolicy", answerNull),
      VEX_FN("getHandler", answerNull), VEX_FN("getSecurityPolicies", answerNull),
      VEX_FN("importFromFile", answerNull), VEX_FN("exportToFile", answerEmptyString), VEX_END};
  static const duk_number_list_entry kNumbers[] = {
      {"StandardHandler", 0}, {"PPKLiteHandler", 1}, {"APSHandler", 2}, {nullptr, 0}};
  installGlobal(ctx, "security", kMethods, [](PropertyBuilder& b) {
    b.numbers(kNumbers);
    b.emptyArray("handlers", true);
    b.boolean("validateSignaturesOnOpen", false, true);
  });
}

void installSoapObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {
      VEX_FN("connect", answerEmptyArray),       VEX_FN("queryServices", answerNull),
      VEX_FN("request", answerNull),             VEX_FN("streamDecode", answerNull),
      VEX_FN("streamDigest", answerNull),        VEX_FN("streamEncode", answerNull),
      VEX_FN("streamFromString", answerNull),    VEX_FN("resolveService", answerEmptyString),
      VEX_FN("stringFromStream", answerEmptyString), VEX_FN("response", answerFalse), VEX_END};
  // wireDump can be written, but no method's answer depends on it.
  installGlobal(ctx, "SOAP", kMethods, [](PropertyBuilder& b) { b.boolean("wireDump", false, false); });
}

void installSpellObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {
      VEX_FN("addDictionary", answerFalse),          VEX_FN("addWord", answerFalse),
      VEX_FN("check", answerFalse),                  VEX_FN("customDictionaryClose", answerFalse),
      VEX_FN("customDictionaryCreate", answerFalse), VEX_FN("customDictionaryDelete", answerFalse),
      VEX_FN("customDictionaryExport", answerFalse), VEX_FN("customDictionaryOpen", answerFalse),
      VEX_FN("ignoreAll", answerFalse),              VEX_FN("removeDictionary", answerFalse),
      VEX_FN("removeWord", answerFalse),             VEX_FN("checkText", answerEmptyString),
      VEX_FN("checkWord", answerNull),               VEX_FN("userWords", answerEmptyArray), VEX_END};
  installGlobal(ctx, "spell", kMethods, [](PropertyBuilder& b) {
    // A script that tests this first learns that there is no spelling service; one that calls the
    // methods regardless gets false, null or something empty.
    b.boolean("available", false, true);
    for (const char* name : {"dictionaryNames", "dictionaryOrder", "domainNames", "languages", "languageOrder"}) {
      b.emptyArray(name, true);
    }
  });
}

void installStatementObject(duk_context* ctx) {
  // The methods that would run or step through a query raise, while those that read a row or
  // column answer null or an empty array. With both counts fixed at 0, a script's loop over rows
  // or columns ends before its first step.
  static const duk_function_list_entry kMethods[] = {
      VEX_FN("execute", notSupported), VEX_FN("nextRow", notSupported), VEX_FN("getColumn", answerNull),
      VEX_FN("getRow", answerNull), VEX_FN("getColumnArray", answerEmptyArray), VEX_END};
  installGlobal(ctx, "statement", kMethods, [](PropertyBuilder& b) {
    b.integer("columnCount", 0, true);
    b.integer("rowCount", 0, true);
  });
}

void installUtilObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {
      VEX_FN("crackURL", crackUrl),              VEX_FN("iconStreamFromIcon", answerNull),
      VEX_FN("scand", answerNull),               VEX_FN("streamFromString", answerNull),
      VEX_FN("printd", answerEmptyString),       VEX_FN("printf", answerEmptyString),
      VEX_FN("printx", answerEmptyString),       VEX_FN("spansToXML", answerEmptyString),
      VEX_FN("stringFromStream", answerEmptyString), VEX_FN("xmlToSpans", answerEmptyArray), VEX_END};
  installGlobal(ctx, "util", kMethods, [](PropertyBuilder&) {});
}

void installXmlDataObject(duk_context* ctx) {
  // Both methods answer null, so a script has to test the result of parse before using it.
  static const duk_function_list_entry kMethods[] = {VEX_FN("applyXPath", answerNull), VEX_FN("parse", answerNull),
                                                     VEX_END};
  installGlobal(ctx, "XMLData", kMethods, [](PropertyBuilder&) {});
}

}  // namespace vex
