// The one status type of engine operations. Every operation that can fail
// returns a Status, which the compiler does not let a caller drop; the
// codes the Java side sees are made from it at the API boundary only.
#pragma once

#include <cstdint>

namespace vex {

enum class [[nodiscard]] Status : int32_t {
  ok = 0,
  failed,        // the operation could not be done (bad arguments, nothing to act on)
  noMemory,      // an allocation failed; nothing was changed
  damaged,       // the file's data is broken beyond what repair can mend
  unsupported,   // valid data the engine does not handle
  notAvailable,  // the subsystem that would answer is not installed
  limit,         // a size, count or depth limit was reached
  cancelled,     // stopped on request
  refused,       // a password, certificate or permission check said no
  ioError,       // a read, write, seek or flush of a stream failed
};

constexpr bool isOk(Status s) { return s == Status::ok; }

// Readable name for logs of tests and tools.
constexpr const char* statusName(Status s) {
  switch (s) {
    case Status::ok: return "ok";
    case Status::failed: return "failed";
    case Status::noMemory: return "no memory";
    case Status::damaged: return "damaged";
    case Status::unsupported: return "unsupported";
    case Status::notAvailable: return "not available";
    case Status::limit: return "limit reached";
    case Status::cancelled: return "cancelled";
    case Status::refused: return "refused";
    case Status::ioError: return "i/o error";
  }
  return "unknown";
}

// Propagates a failure to the caller: VEX_TRY(step());
#define VEX_TRY(expr)                                 \
  do {                                                \
    ::vex::Status vexTryStatus_ = (expr);             \
    if (vexTryStatus_ != ::vex::Status::ok) return vexTryStatus_; \
  } while (0)

}  // namespace vex
