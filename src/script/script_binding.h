// The rules every script object follows: its kind and native pointers under
// hidden keys, members that check `this` before they use a pointer, the
// result of members without one of their own, the error objects scripts
// catch, and a small builder for properties of the four kinds (plain,
// read-only 72, getter 128, getter and setter 384).
//
// Engine errors are longjmps: a native member must hold nothing with a
// destructor across a duk_* call that can throw (read the arguments, do the
// work, release, then push).
#pragma once

#include <duktape.h>

#include <cstdint>

namespace vex {

struct ScriptRunState;

// Hidden keys (the engine never enumerates keys that start with FF).
inline constexpr const char* kSlotKeys[4] = {"\xFF\xFFhand0", "\xFF\xFFhand1", "\xFF\xFFhand2", "\xFF\xFFhand3"};
inline constexpr const char* kKindKey = "\xFF\xFFkind";
inline constexpr const char* kSelfKey = "\xFF\xFFself";
inline constexpr const char* kErrorTypeKey = "\xFF\xFFtype";

// Attribute sets of duk_def_prop for new properties.
inline constexpr duk_uint_t kReadOnlyValue = DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE;  // 72
inline constexpr duk_uint_t kGetterOnly = DUK_DEFPROP_HAVE_GETTER;                                 // 128
inline constexpr duk_uint_t kGetterSetter = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER;      // 384
static_assert(kReadOnlyValue == 72 && kGetterOnly == 128 && kGetterSetter == 384);

// The kinds of script objects that carry native pointers. Every member and
// finalizer checks that its object is of its kind before it reads a slot.
// (probe: objects the tests make to exercise these rules.)
// (docInfo: the "info" and "keywords" objects of a Doc object.)
enum class ScriptKind : int32_t { app = 1, console, doc, field, annot, bookmark, docInfo, probe = 100 };

// The error types scripts catch (raiseScriptError).
enum ScriptErrorType : int32_t {
  kRangeError = 0,
  kTypeError,
  kReferenceError,
  kMissingArgError,
  kNumberOfArgsError,
  kInvalidSetError,
  kInvalidGetError,
  kOutOfMemoryError,
  kNotSupportedError,
  kNotSupportedHFTError,
  kNotAllowedError,
  kGeneralError,
  kRaiseError,
  kDeadObjectError,
  kHelpError,
  kScriptErrorTypes
};
const char* scriptErrorName(int32_t type);
// Out-of-range types answer the GeneralError message.
const char* scriptErrorMessage(int32_t type);

// The run the heap of ctx belongs to.
ScriptRunState* runStateOf(duk_context* ctx);

// Marks the object at index as one of kind, as its own (an object made with
// it as prototype inherits the keys but is not of the kind).
void setObjectKind(duk_context* ctx, duk_idx_t obj, ScriptKind kind);
// A null pointer stores nothing (an absent slot reads as null).
void putSlot(duk_context* ctx, duk_idx_t obj, int32_t slot, void* pointer);
// Takes the kind away from the object at index: its members refuse it from
// then on (its finalizer has given back what the slots pointed to).
void clearObjectKind(duk_context* ctx, duk_idx_t obj);

// Whether the value at index is an object of kind in its own right.
bool isObjectOfKind(duk_context* ctx, duk_idx_t obj, ScriptKind kind);
// The slot of the object at index, or null (no object of kind, or no slot).
void* objectSlot(duk_context* ctx, duk_idx_t obj, ScriptKind kind, int32_t slot);
// The slot of `this`. A `this` that is not an object of kind, or a required
// slot that is null, raises a TypeError (type 1): a member applied to
// another object never takes that object's pointers for its own.
void* thisSlot(duk_context* ctx, ScriptKind kind, int32_t slot, bool required = true);

// Members with no result of their own give their last argument, or `this`
// when called without arguments.
duk_ret_t pushNoOwnResult(duk_context* ctx);

// Members with a fixed answer: null, false, 0, "", a new empty array, a
// new [0, 0, 0, 0], and no own result (the rule above).
duk_ret_t answerNull(duk_context* ctx);
duk_ret_t answerFalse(duk_context* ctx);
duk_ret_t answerZero(duk_context* ctx);
duk_ret_t answerEmptyString(duk_context* ctx);
duk_ret_t answerEmptyArray(duk_context* ctx);
duk_ret_t answerZeroRect(duk_context* ctx);
duk_ret_t answerNoOwnResult(duk_context* ctx);

// Makes and throws an error object of the type: a plain object (not an
// Error) with toString, the type under a hidden key and the read-only texts
// fileName and lineNumber ("null"), extMessage, message and name.
[[noreturn]] void raiseScriptError(duk_context* ctx, int32_t type);

// Puts properties and member tables on one object (by absolute index).
class PropertyBuilder {
 public:
  PropertyBuilder(duk_context* ctx, duk_idx_t obj) : ctx_(ctx), obj_(duk_require_normalize_index(ctx, obj)) {}
  // Methods of variable argument count; the list ends with a null name.
  void functions(const duk_function_list_entry* list);
  void numbers(const duk_number_list_entry* list);
  void string(const char* name, const char* value, bool readOnly);
  void integer(const char* name, int32_t value, bool readOnly);
  void boolean(const char* name, bool value, bool readOnly);
  void emptyArray(const char* name, bool readOnly);
  // An accessor (128 without a setter, 384 with one).
  void accessor(const char* name, duk_c_function getter, duk_c_function setter);

 private:
  // Defines the value on the stack top under name and pops it.
  void put(const char* name, bool readOnly);
  duk_context* ctx_;
  duk_idx_t obj_;
};

}  // namespace vex
