#include "script/script_run.h"

#include <csetjmp>
#include <cstring>

#include "api/doc_handle.h"
#include "script/inert_objects.h"
#include "script/script_app.h"
#include "script/script_builtin_guards.h"
#include "script/script_console.h"
#include "script/script_doc.h"
#include "script/script_engine_hooks.h"
#include "script/script_host.h"
#include "script/script_run_state.h"
#include "script/script_text.h"

namespace vex {

namespace {

// What a script sees when memory runs out (the engine's own words).
constexpr const char* kNoMemoryText = "Error: alloc failed";

// More than the engine's own retries of one allocation (it collects
// garbage between them) and the few its error path makes.
constexpr int32_t kMaxRefusalsInARow = 64;

void* granted(ScriptRunState* run, void* block) {
  if (block != nullptr) {
    run->refusalsInARow = 0;
    return block;
  }
  if (run->creatingHeap || ++run->refusalsInARow > kMaxRefusalsInARow) leaveRunFatally(run, kNoMemoryText);
  return nullptr;
}

void* heapAlloc(void* udata, duk_size_t size) {
  auto* run = static_cast<ScriptRunState*>(udata);
  chargeAllocation(run, size);
  return granted(run, run->memory.allocate(size));
}
void* heapRealloc(void* udata, void* block, duk_size_t size) {
  auto* run = static_cast<ScriptRunState*>(udata);
  if (size == 0) return run->memory.reallocate(block, 0);
  chargeAllocation(run, size);
  return granted(run, run->memory.reallocate(block, size));
}
void heapFree(void* udata, void* block) { static_cast<ScriptRunState*>(udata)->memory.release(block); }

// The engine's text of an error, given to the host as standard UTF-8.
void reportEngineText(ScriptHost* host, const char* text, size_t length) {
  MemBlock<char> utf8;
  host->OnUncaughtException(kScriptErrorCode, engineTextToUtf8(text, length, utf8) ? utf8.get() : kNoMemoryText);
}

// The global objects, in the order scripts have always met them.
// The Doc object is the global object itself.
void (*const kInstallers[])(duk_context*) = {
    installAdbcObject,     installAppObject,      installCatalogObject,   installCollabObject,
    installColorObject,    installConsoleObject,  installDbgObject,       installDocObject,
    installGlobalObject,   installSearchObject,   installSecurityObject,  installSoapObject,
    installSpellObject,    installStatementObject, installUtilObject,     installXmlDataObject,
};

// Runs inside a protected call: running out of memory here is an ordinary error.
duk_ret_t installAll(duk_context* ctx, void* data) {
  const auto* options = static_cast<const ScriptRunOptions*>(data);
  installBuiltinGuards(ctx);
  for (auto install : kInstallers) install(ctx);
  if (options->installExtra != nullptr) options->installExtra(ctx, options->extraData);
  return 0;
}

// The part of the run inside the engine. Nothing with a destructor lives in
// this frame: a fatal error comes back here by longjmp.
[[gnu::noinline]] ScriptRunResult evaluate(ScriptRunState& run, const char* source, size_t length,
                                           const ScriptRunOptions& options) {
  if (setjmp(run.fatalExit) != 0) {
    // The heap stays where the engine stopped; its blocks go without it.
    run.memory.freeAll();
    run.registry.releaseAll();
    if (run.ended) return run.endedAs;
    const bool outOfTime = run.budget.spent();
    run.host->OnUncaughtException(kScriptErrorCode, outOfTime ? kScriptOutOfTimeText : run.fatalMessage);
    return outOfTime ? ScriptRunResult::outOfTime : ScriptRunResult::fatal;
  }
  run.creatingHeap = true;
  duk_context* ctx = duk_create_heap(heapAlloc, heapRealloc, heapFree, &run, leaveRunFatally);
  run.creatingHeap = false;
  if (ctx == nullptr) {
    run.memory.freeAll();
    run.host->OnUncaughtException(kScriptErrorCode, kNoMemoryText);
    return ScriptRunResult::uncaught;
  }
  duk_int_t rc = duk_safe_call(ctx, installAll, const_cast<ScriptRunOptions*>(&options), 0, 1);
  if (rc == DUK_EXEC_SUCCESS) {
    duk_pop(ctx);
    duk_push_string(ctx, kScriptFileName);
    rc = duk_eval_raw(ctx, source, length, 1 | DUK_COMPILE_EVAL | DUK_COMPILE_SAFE | DUK_COMPILE_NOSOURCE);
  }
  // Once the time is out, whatever error leaves the script is the timeout's.
  if (rc == DUK_EXEC_SUCCESS) {
    run.endedAs = ScriptRunResult::ok;
  } else if (run.budget.spent()) {
    run.endedAs = ScriptRunResult::outOfTime;
    run.host->OnUncaughtException(kScriptErrorCode, kScriptOutOfTimeText);
  } else {
    run.endedAs = ScriptRunResult::uncaught;
    duk_size_t n = 0;
    const char* text = duk_safe_to_lstring(ctx, -1, &n);
    reportEngineText(run.host, text, n);
  }
  run.ended = true;
  // Finalizers give back what their objects hold; the registry the rest.
  duk_destroy_heap(ctx);
  run.registry.releaseAll();
  // The script's own finalizers, run as the heap goes, may use the time up.
  if (run.endedAs == ScriptRunResult::ok && run.budget.spent()) {
    run.endedAs = ScriptRunResult::outOfTime;
    run.host->OnUncaughtException(kScriptErrorCode, kScriptOutOfTimeText);
  }
  return run.endedAs;
}

}  // namespace

ScriptRunResult runDocumentScript(DocHandle* doc, const char* text, size_t length, ScriptHost* host,
                                  const EngineContext* engine, const ScriptRunOptions& options) {
  if (doc == nullptr || text == nullptr || host == nullptr || doc->writable == 0) return ScriptRunResult::notRun;
  MemBlock<char> source;
  size_t sourceLength = 0;
  if (!utf8ToEngineText(text, length, source, &sourceLength)) {
    host->OnUncaughtException(kScriptErrorCode, kNoMemoryText);
    return ScriptRunResult::uncaught;
  }
  ScriptRunState run(options.allocObserver, options.cpuBudgetMs);
  const CurrentScriptRun current(&run);
  run.host = host;
  run.doc = doc;
  run.engine = engine;
  return evaluate(run, source.get(), sourceLength, options);
}

}  // namespace vex
