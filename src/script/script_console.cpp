/*
 * Builds two script globals, console and color. Console calls reach the host as a command number
 * with a text, through the host pointer stored in the object at installation. The color object
 * carries named arrays in the layout colorFromArray reads: space name first, components after it.
 * The run state must be in place before the console is installed, since the host is taken from
 * there.
 */
#include "script/script_console.h"

#include "script/script_binding.h"
#include "script/script_doc_ref.h"
#include "script/script_host.h"
#include "script/script_run_state.h"

namespace vex {

namespace {

// Commands of the host's console.
enum : int32_t { kClear = 0, kHide = 1, kPrintLine = 2, kShow = 3 };

// Without a host the command is dropped silently.
void send(duk_context* ctx, int32_t command, const char* text) {
  auto* host = static_cast<ScriptHost*>(thisSlot(ctx, ScriptKind::console, 0, false));
  if (host != nullptr) host->OnConsole(command, text);
}

duk_ret_t consoleClear(duk_context* ctx) {
  send(ctx, kClear, "");
  return pushNoOwnResult(ctx);
}
duk_ret_t consoleHide(duk_context* ctx) {
  send(ctx, kHide, "");
  return pushNoOwnResult(ctx);
}
duk_ret_t consoleShow(duk_context* ctx) {
  send(ctx, kShow, "");
  return pushNoOwnResult(ctx);
}
duk_ret_t consolePrintln(duk_context* ctx) {
  const duk_idx_t top = duk_get_top(ctx);
  // Prints for exactly one argument; with none or several the call does nothing but answer.
  if (top == 1) {
    size_t n = 0;
    const char* line = pushUtf8Of(ctx, 0, &n);
    send(ctx, kPrintLine, line);
    // The converted line must stay on the stack until the host has been called, as the pointer
    // refers to it.
    duk_set_top(ctx, top);
  }
  return pushNoOwnResult(ctx);
}

// color.convert answers the color object itself; color.equal false.
duk_ret_t colorConvert(duk_context* ctx) {
  duk_push_this(ctx);
  return 1;
}
duk_ret_t colorEqual(duk_context* ctx) {
  duk_push_false(ctx);
  return 1;
}

#define VEX_FN(name, fn) {name, fn, DUK_VARARGS}

// The first `count` entries of v are used; a count of 0 gives an array holding just the space
// name.
struct NamedColor {
  const char* name;
  const char* space;
  int32_t count;
  double v[4];
};

const NamedColor kColors[] = {
    {"transparent", "T", 0, {}},         {"black", "G", 1, {0}},
    {"dkGray", "G", 1, {0.25}},          {"gray", "G", 1, {0.5}},
    {"ltGray", "G", 1, {0.75}},          {"white", "G", 1, {1}},
    {"red", "RGB", 3, {1, 0, 0}},        {"green", "RGB", 3, {0, 1, 0}},
    {"blue", "RGB", 3, {0, 0, 1}},       {"cyan", "CMYK", 4, {1, 0, 0, 0}},
    {"magenta", "CMYK", 4, {0, 1, 0, 0}}, {"yellow", "CMYK", 4, {0, 0, 1, 0}},
};

}  // namespace

void installConsoleObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {VEX_FN("clear", consoleClear), VEX_FN("hide", consoleHide),
                                                     VEX_FN("println", consolePrintln), VEX_FN("show", consoleShow),
                                                     {nullptr, nullptr, 0}};
  const duk_idx_t obj = duk_push_object(ctx);
  PropertyBuilder(ctx, obj).functions(kMethods);
  setObjectKind(ctx, obj, ScriptKind::console);
  // Slot 0 is where send looks for the host.
  putSlot(ctx, obj, 0, runStateOf(ctx)->host);
  duk_put_global_string(ctx, "console");
}

void installColorObject(duk_context* ctx) {
  static const duk_function_list_entry kMethods[] = {VEX_FN("convert", colorConvert), VEX_FN("equal", colorEqual),
                                                     {nullptr, nullptr, 0}};
  // An array serves as the object; the colours are named properties on it, so its length stays 0.
  const duk_idx_t obj = duk_push_array(ctx);
  PropertyBuilder(ctx, obj).functions(kMethods);
  for (const NamedColor& c : kColors) {
    duk_push_array(ctx);
    duk_push_string(ctx, c.space);
    duk_put_prop_index(ctx, -2, 0);
    for (int32_t i = 0; i < c.count; i++) {
      duk_push_number(ctx, c.v[i]);
      // Shifted by one because element 0 is the space name: red becomes ["RGB", 1, 0, 0].
      duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i + 1));
    }
    duk_put_prop_string(ctx, obj, c.name);
  }
  duk_put_global_string(ctx, "color");
}

}  // namespace vex
