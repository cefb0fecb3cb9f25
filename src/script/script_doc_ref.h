// What the Doc, info and Bookmark objects share: the document they keep
// (a pointer slot and the serial the run's registry gave it, so that an
// object whose document was closed is dead and says so with DeadObjectError
// instead of touching freed memory), texts between the document and the
// engine, and the question to the host before a script writes or opens a
// path of its own choosing.
//
// Engine errors are longjmps: the helpers that push or raise hold nothing
// of their own across an engine call.
#pragma once

#include <duktape.h>

#include <cstdint>

#include "script/script_binding.h"

namespace vex {

class DocHandle;
struct ByteString;
struct ScriptRunState;

// Hidden key of the document serial (a number) beside the document slot.
inline constexpr const char* kDocSerialKey = "\xFF\xFF" "docser";

// Puts the document into slot of the object at obj, with its serial.
void putDocument(duk_context* ctx, duk_idx_t obj, int32_t slot, DocHandle* doc, uint64_t serial);
// The serial of a document of this run: the run's own, or a recorded one (0
// when it is neither).
uint64_t liveSerialOf(duk_context* ctx, DocHandle* doc);
// The document in slot of the object at obj, an object of kind: a TypeError
// for any other value, a DeadObjectError when the document was closed.
DocHandle* liveDocument(duk_context* ctx, duk_idx_t obj, ScriptKind kind, int32_t slot);
// The document of a Doc member's `this`: an undefined `this` (a bare call,
// strict as native calls are) stands for the run's global Doc object.
DocHandle* thisDocument(duk_context* ctx);

// Pushes a PDF text string decoded for the engine, sized from the text (an
// absent string pushes ""). text must stay valid across engine calls.
void pushPdfText(duk_context* ctx, const ByteString* text);
// Zero-terminated units written in the engine's form into out (3 bytes a
// unit at most): no more than maxUtf8 bytes of their standard UTF-8 form,
// cut before a character (maxUtf8 < 0: no limit). The bytes written.
size_t unitsToEngineText(const uint16_t* units, char* out, int64_t maxUtf8);

// The value at idx converted to a string and decoded to UTF-16 into a new
// block of the engine heap, left on the stack top (it goes with the next
// pop): zero-terminated units.
const uint16_t* pushUtf16Of(duk_context* ctx, duk_idx_t idx);
// The value at idx converted to a string and written as standard UTF-8 into
// a block of the engine heap left on the stack top; *length its bytes.
const char* pushUtf8Of(duk_context* ctx, duk_idx_t idx, size_t* length);

// A path argument as standard UTF-8 in a block left on the stack top (with
// whatever else the reading pushed), or null for none: absent, empty, or
// holding a NUL (which a file name cannot).
const char* pushPathOf(duk_context* ctx, duk_idx_t idx, size_t* length);

// Asks the host whether the script may act on path (standard UTF-8):
// OnAlert(2, "Allow the script to <verb> <path>?", no title). Only the
// answer 4 (yes) allows it. No host: refused.
bool hostConsents(ScriptRunState* run, const char* verb, const char* path, size_t length);

}  // namespace vex
