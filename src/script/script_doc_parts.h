// The members of the Doc object, by the file that holds them (shared by
// script_doc*.cpp only).
#pragma once

#include <duktape.h>

#include <cstdint>

namespace vex {

class DocHandle;

// Info (script_doc_info.cpp): the Doc object's own accessors ("title" ...),
// the "info" and "keywords" objects, and "docID".
void putDocInfoAccessors(duk_context* ctx, duk_idx_t obj, const char* name, int32_t key, bool settable);
// Info keys: 0 Title, 1 Author, 2 Subject, 3 Keywords, 4 Creator, 5 Producer,
// 6 CreationDate, 7 ModDate, 8 Trapped.
void pushDocInfoObject(duk_context* ctx, DocHandle* doc, uint64_t serial);
void pushDocId(duk_context* ctx, DocHandle* doc);
duk_ret_t docFileSize(duk_context* ctx);
duk_ret_t docNumPages(duk_context* ctx);

// Pages (script_doc_pages.cpp).
duk_ret_t docNewPage(duk_context* ctx);
duk_ret_t docDeletePages(duk_context* ctx);
duk_ret_t docMovePage(duk_context* ctx);
duk_ret_t docGetPageBox(duk_context* ctx);
duk_ret_t docGetPageRotation(duk_context* ctx);

// Files and lifetime (script_doc_files.cpp).
duk_ret_t docSaveAs(duk_context* ctx);
duk_ret_t docExtractPages(duk_context* ctx);
duk_ret_t docCloseDoc(duk_context* ctx);
duk_ret_t docFinalize(duk_context* ctx);

// Reading the object form: whether the call has exactly one object argument;
// a property of it as an int (fallback when absent, undefined or a number
// that is NaN or outside int32), pushing nothing.
bool objectForm(duk_context* ctx);
int32_t intProperty(duk_context* ctx, const char* name, int32_t fallback, bool* present = nullptr);
// The value at idx as an int: fallback for NaN and numbers outside int32.
int32_t intOrDefault(duk_context* ctx, duk_idx_t idx, int32_t fallback);

}  // namespace vex
