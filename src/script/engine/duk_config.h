/* The script engine's configuration: the one its package ships (copied
   beside the engine's source at build time as duk_config_package.h), plus
   the checks a document's script needs, which call into the run:
   - an execution time check at the engine's bytecode interrupts;
   - a native check wherever the engine recurses in C (calls, regular
     expressions, JSON, number conversion), for the stack left and the time;
   - a lower recursion limit for the compiler, which recurses in C without
     asking the native check;
   - a default fatal handler that never ends the process silently.
   Everything else is the package's engine, unchanged. C and C++ alike see
   this file through duktape.h. */
#ifndef VEX_DUK_CONFIG_H_INCLUDED
#define VEX_DUK_CONFIG_H_INCLUDED

#include "duk_config_package.h"

#ifdef __cplusplus
extern "C" {
#endif
/* Nonzero once the run whose heap has this user data is out of time; it
   stays nonzero, so every later interrupt throws again and no catch in the
   script can keep it running. */
duk_bool_t vexScriptOutOfTime(void *heap_udata);
/* Nonzero when the run on this thread is short of native stack or out of
   time: the engine throws a RangeError where it asks. */
duk_bool_t vexScriptNativeCheck(void);
/* A fatal error of a heap made without its own fatal function. */
DUK_NORETURN(void vexScriptDefaultFatal(void *udata, const char *msg));
#ifdef __cplusplus
}
#endif

#define DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) vexScriptOutOfTime((udata))
#define DUK_USE_NATIVE_STACK_CHECK() vexScriptNativeCheck()
#define DUK_USE_FATAL_HANDLER(udata, msg) vexScriptDefaultFatal((udata), (msg))

/* At the package's 2500 the compiler's deepest nesting (function
   expressions in function expressions) takes about 800 KB of native stack
   in an optimized build, as much as a Java thread has; at 600 about 200 KB,
   which the native check keeps in reserve below its floor. 600 is still
   200 nested function expressions, or 600 nested brackets. */
#undef DUK_USE_COMPILER_RECLIMIT
#define DUK_USE_COMPILER_RECLIMIT 600

#endif /* VEX_DUK_CONFIG_H_INCLUDED */
