// Document.runJS: one script evaluated in a fresh engine heap with the
// script objects installed, within its processor time, an uncaught error
// reported to the host, and nothing of the run left behind. Runs share
// nothing, so runs on different threads need no lock.
#pragma once

#include <duktape.h>

#include <cstddef>
#include <cstdint>

#include "script/script_budget.h"

namespace vex {

class DocHandle;
class ScriptAllocObserver;
class ScriptHost;
struct EngineContext;

enum class ScriptRunResult {
  ok,        // ran to its end
  notRun,    // no document, text or host, or a document not open for writing
  uncaught,  // an error the script did not catch (reported to the host)
  fatal,     // the engine stopped; its heap was abandoned (reported to the host)
  outOfTime, // stopped when its time ran out, caught or not (reported to the host)
};

struct ScriptRunOptions {
  // Asked before each allocation of the run's heap (tests refuse chosen ones).
  ScriptAllocObserver* allocObserver = nullptr;
  // Objects a caller adds to the standard ones, inside the same protected
  // call (tests' probe objects).
  void (*installExtra)(duk_context* ctx, void* data) = nullptr;
  void* extraData = nullptr;
  // The processor time the run may take (tests give less).
  int64_t cpuBudgetMs = kScriptCpuBudgetMs;
};

// The name uncaught errors and stack traces give the script.
inline constexpr const char* kScriptFileName = "jni/Android.old";
// The code reported with every uncaught error.
inline constexpr int kScriptErrorCode = DUK_EXEC_ERROR;

// text is standard UTF-8 of length bytes (a NUL inside is part of the text).
// engine is handed to the documents scripts make or open.
ScriptRunResult runDocumentScript(DocHandle* doc, const char* text, size_t length, ScriptHost* host,
                                  const EngineContext* engine, const ScriptRunOptions& options = {});

}  // namespace vex
