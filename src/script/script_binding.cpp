/*
 * Implements the tagging that ties script objects to native pointers, the errors scripts catch,
 * and the property builder. setObjectKind writes a kind number and the object's own heap address
 * under hidden keys, and putSlot adds the pointers. Native members read them back through
 * thisSlot, which relies on isObjectOfKind to match both marks before a slot is read. A mismatch
 * ends in raiseScriptError, which uses PropertyBuilder to assemble the object it throws.
 */
#include "script/script_binding.h"

#include "script/script_run_state.h"

namespace vex {

namespace {

struct ErrorText {
  const char* name;
  const char* message;
};

// Indexed by ScriptErrorType, so the rows must stay in the order of that enum. A new type needs
// its row at the same position; a missing last row would leave null texts.
constexpr ErrorText kErrors[kScriptErrorTypes] = {
    {"RangeError", "ERR:Argument value is out of valid range"},
    {"TypeError", "ERR:Wrong type of argument value"},
    {"ReferenceError", "ERR:Reading a variable that does not exist"},
    {"MissingArgError", "ERR:Missing required argument"},
    {"NumberOfArgsError", "ERR:Invalid number of arguments to a method"},
    {"InvalidSetError", "ERR:A property set is not valid or possible"},
    {"InvalidGetError", "ERR:A property get is not valid or possible"},
    {"OutOfMemoryError", "ERR:Out of memory condition occurred"},
    {"NotSupportedError", "ERR:Functionality not supported in this configuration (for example, Adobe Reader)"},
    {"NotSupportedHFTError", "ERR:HFT is not available (a plug-in may be missing)"},
    {"NotAllowedError", "ERR:Method or property is not allowed for security reasons"},
    {"GeneralError", "ERR:Unspecified error cause"},
    {"RaiseError", "ERR:Acrobat internal error"},
    {"DeadObjectError", "ERR:Object is dead"},
    {"HelpError", "ERR:User requested for help with a method"},
};

// toString of an error object: the message of its type (GeneralError's when
// the type is missing, as on any other `this`).
duk_ret_t errorToString(duk_context* ctx) {
  int32_t type = kGeneralError;
  duk_push_this(ctx);
  if (duk_is_object(ctx, -1)) {
    duk_get_prop_string(ctx, -1, kErrorTypeKey);
    if (duk_is_number(ctx, -1)) {
      const double t = duk_get_number(ctx, -1);
      // The range is tested on the double, before the cast, because casting NaN or a huge value to
      // an integer is undefined. NaN fails both comparisons and keeps GeneralError; 2.7 becomes 2.
      if (t >= 0 && t < static_cast<double>(kScriptErrorTypes)) type = static_cast<int32_t>(t);
    }
  }
  duk_push_string(ctx, scriptErrorMessage(type));
  return 1;
}

}  // namespace

// Any type is accepted: -1 and 15 both fall outside the table and give the GeneralError row.
const char* scriptErrorName(int32_t type) {
  return kErrors[type >= 0 && type < kScriptErrorTypes ? type : kGeneralError].name;
}

const char* scriptErrorMessage(int32_t type) {
  return kErrors[type >= 0 && type < kScriptErrorTypes ? type : kGeneralError].message;
}

// The run state travels as the user data of the heap's memory functions, so each context of one
// heap finds the same run without a global. The heap must have been created with that pointer.
ScriptRunState* runStateOf(duk_context* ctx) {
  duk_memory_functions funcs;
  duk_get_memory_functions(ctx, &funcs);
  return static_cast<ScriptRunState*>(funcs.udata);
}

void setObjectKind(duk_context* ctx, duk_idx_t obj, ScriptKind kind) {
  // Made absolute first: with -1, the push below would make the index mean the new number instead
  // of the object.
  obj = duk_require_normalize_index(ctx, obj);
  duk_push_int(ctx, static_cast<duk_int_t>(kind));
  duk_put_prop_string(ctx, obj, kKindKey);
  // The address is stored as a bare pointer, which is no reference and does not keep the object
  // alive.
  duk_push_pointer(ctx, duk_get_heapptr(ctx, obj));
  duk_put_prop_string(ctx, obj, kSelfKey);
}

void putSlot(duk_context* ctx, duk_idx_t obj, int32_t slot, void* pointer) {
  // The bounds match the four entries of kSlotKeys.
  if (pointer == nullptr || slot < 0 || slot > 3) return;
  obj = duk_require_normalize_index(ctx, obj);
  duk_push_pointer(ctx, pointer);
  duk_put_prop_string(ctx, obj, kSlotKeys[slot]);
}

void clearObjectKind(duk_context* ctx, duk_idx_t obj) {
  obj = duk_require_normalize_index(ctx, obj);
  if (!duk_is_object(ctx, obj)) return;
  // The slot keys remain, but objectSlot checks the kind first and so no longer reaches them.
  duk_del_prop_string(ctx, obj, kKindKey);
  duk_del_prop_string(ctx, obj, kSelfKey);
}

bool isObjectOfKind(duk_context* ctx, duk_idx_t obj, ScriptKind kind) {
  obj = duk_require_normalize_index(ctx, obj);
  if (!duk_is_object(ctx, obj)) return false;
  duk_get_prop_string(ctx, obj, kKindKey);
  const bool kindMatches = duk_is_number(ctx, -1) && duk_get_int(ctx, -1) == static_cast<duk_int_t>(kind);
  duk_pop(ctx);
  if (!kindMatches) return false;
  // Keys found through a prototype belong to another object.
  duk_get_prop_string(ctx, obj, kSelfKey);
  // For an object made with app as its prototype, the kind is inherited and matches, but the
  // stored address is app's and not the new object's, so the answer is false. A missing key reads
  // as a null pointer and fails too.
  const bool own = duk_get_pointer(ctx, -1) == duk_get_heapptr(ctx, obj);
  duk_pop(ctx);
  return own;
}

void* objectSlot(duk_context* ctx, duk_idx_t obj, ScriptKind kind, int32_t slot) {
  if (slot < 0 || slot > 3) return nullptr;
  obj = duk_require_normalize_index(ctx, obj);
  if (!isObjectOfKind(ctx, obj, kind)) return nullptr;
  duk_get_prop_string(ctx, obj, kSlotKeys[slot]);
  // Anything that is not a pointer, including an absent slot, reads as null.
  void* p = duk_get_pointer(ctx, -1);
  duk_pop(ctx);
  return p;
}

void* thisSlot(duk_context* ctx, ScriptKind kind, int32_t slot, bool required) {
  duk_push_this(ctx);
  // The kind is kept apart from the pointer so that an optional null slot can be told from a wrong
  // `this`; only the latter raises when required is false.
  const bool ofKind = isObjectOfKind(ctx, -1, kind);
  void* p = ofKind ? objectSlot(ctx, -1, kind, slot) : nullptr;
  duk_pop(ctx);
  if (!ofKind || (required && p == nullptr)) raiseScriptError(ctx, kTypeError);
  return p;
}

duk_ret_t pushNoOwnResult(duk_context* ctx) {
  // The stack top counts as the last argument, so call this before pushing anything else: a call
  // with (1, 2) answers 2.
  if (duk_get_top(ctx) == 0) duk_push_this(ctx);
  else duk_dup_top(ctx);
  return 1;
}

duk_ret_t answerNull(duk_context* ctx) {
  duk_push_null(ctx);
  return 1;
}
duk_ret_t answerFalse(duk_context* ctx) {
  duk_push_false(ctx);
  return 1;
}
duk_ret_t answerZero(duk_context* ctx) {
  duk_push_int(ctx, 0);
  return 1;
}
duk_ret_t answerEmptyString(duk_context* ctx) {
  duk_push_string(ctx, "");
  return 1;
}
duk_ret_t answerEmptyArray(duk_context* ctx) {
  duk_push_array(ctx);
  return 1;
}
duk_ret_t answerZeroRect(duk_context* ctx) {
  // A new array per call, so a script that changes one answer does not alter the next.
  duk_push_array(ctx);
  for (duk_uarridx_t i = 0; i < 4; i++) {
    duk_push_int(ctx, 0);
    duk_put_prop_index(ctx, -2, i);
  }
  return 1;
}
duk_ret_t answerNoOwnResult(duk_context* ctx) { return pushNoOwnResult(ctx); }

void raiseScriptError(duk_context* ctx, int32_t type) {
  // Corrected once here, so that the hidden type and the texts below agree.
  if (type < 0 || type >= kScriptErrorTypes) type = kGeneralError;
  const duk_idx_t obj = duk_push_object(ctx);
  static const duk_function_list_entry kMethods[] = {{"toString", errorToString, DUK_VARARGS}, {nullptr, nullptr, 0}};
  PropertyBuilder b(ctx, obj);
  b.functions(kMethods);
  b.integer(kErrorTypeKey, type, false);
  b.string("fileName", "null", true);
  b.string("lineNumber", "null", true);
  b.string("extMessage", scriptErrorMessage(type), true);
  b.string("message", scriptErrorMessage(type), true);
  b.string("name", scriptErrorName(type), true);
  // Throws the value on the stack top. This is still the error object because the builder calls
  // above leave the stack balanced.
  duk_throw_raw(ctx);
}

void PropertyBuilder::functions(const duk_function_list_entry* list) { duk_put_function_list(ctx_, obj_, list); }

void PropertyBuilder::numbers(const duk_number_list_entry* list) { duk_put_number_list(ctx_, obj_, list); }

void PropertyBuilder::put(const char* name, bool readOnly) {
  if (readOnly) {
    duk_push_string(ctx_, name);
    // The value was pushed first, but duk_def_prop wants the key beneath it, so value, name
    // becomes name, value. Attributes not given default to false, so these properties are also
    // hidden from enumeration and cannot be deleted.
    duk_swap_top(ctx_, -2);
    duk_def_prop(ctx_, obj_, kReadOnlyValue);
  } else {
    duk_put_prop_string(ctx_, obj_, name);
  }
}

void PropertyBuilder::string(const char* name, const char* value, bool readOnly) {
  duk_push_string(ctx_, value);
  put(name, readOnly);
}

void PropertyBuilder::integer(const char* name, int32_t value, bool readOnly) {
  duk_push_int(ctx_, value);
  put(name, readOnly);
}

void PropertyBuilder::boolean(const char* name, bool value, bool readOnly) {
  duk_push_boolean(ctx_, value);
  put(name, readOnly);
}

void PropertyBuilder::emptyArray(const char* name, bool readOnly) {
  duk_push_array(ctx_);
  put(name, readOnly);
}

void PropertyBuilder::accessor(const char* name, duk_c_function getter, duk_c_function setter) {
  duk_push_string(ctx_, name);
  duk_push_c_function(ctx_, getter, 0);
  if (setter != nullptr) duk_push_c_function(ctx_, setter, 1);
  // The flags must agree with what was pushed: a key and one function for the getter alone, a key
  // and two functions with a setter.
  duk_def_prop(ctx_, obj_, setter != nullptr ? kGetterSetter : kGetterOnly);
}

}  // namespace vex
