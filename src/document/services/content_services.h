// What pages and Form XObjects need of the content interpreter: compiling
// content streams once, replaying them onto a render device, stripping
// operators from content text, and the RGBA device for drawing one
// annotation. The render subsystem derives its RenderDevice from
// RenderDeviceBase and installs its ContentServices (see services.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "base/geometry.h"

namespace vex {

class PdfResources;
class Raster32;
class StreamFilter;
struct CompiledContent;  // defined by the content interpreter

// Bits of the device's text-flags word set by the page run.
enum : uint32_t {
  DEVICE_FLAG_CMYK_INTENT = 4,   // the blending colour space is CMYK (the page's output intent)
  DEVICE_FLAG_PAGE_CONTENT = 8,  // the page's own content is being replayed
};

// The part of a render device the document drives: the run brackets, the
// state reset and the text-collecting question, plus the flag word the page
// run sets. No fields, so the full device keeps its own field order.
class RenderDeviceBase {
 public:
  RenderDeviceBase() = default;
  RenderDeviceBase(const RenderDeviceBase&) = delete;
  RenderDeviceBase& operator=(const RenderDeviceBase&) = delete;
  virtual ~RenderDeviceBase() = default;
  virtual void beginRun() {}
  virtual void endRun() {}
  // Drops saved states and starts again from the default state.
  virtual void resetGState() {}
  // True for devices that collect text (extraction, reflow).
  virtual bool collectsText() const { return false; }
  // Clears the bits of clear, then sets the bits of set, in the device's
  // text-flags word.
  virtual void changeTextFlags(uint32_t clear, uint32_t set) { (void)clear, (void)set; }
};

// Replay results besides 0 (ran to the end) and the handlers' own values.
constexpr int32_t kReplayCancelled = -1;
constexpr int32_t kReplayNotAvailable = -2;

struct ReplayRecord {
  int32_t nested;
  Matrix matrix;
  CompiledContent* content;
  PdfResources* resources;
  RenderDeviceBase* device;
  std::atomic<int32_t>* status;  // render status word (bit value 2: cancelled), or null
};

// The base answers every request with "not available": no compiled content,
// a replay result of kReplayNotAvailable, no device.
class ContentServices {
 public:
  virtual ~ContentServices() = default;
  // A new empty compiled-content record, or null when compiling is not available.
  virtual CompiledContent* newCompiledContent() { return nullptr; }
  // Frees the record's operations and deletes it; null does nothing.
  virtual void deleteCompiledContent(CompiledContent* content) { (void)content; }
  // Parses the readers one after another (null entries allowed) into content;
  // non-zero on success.
  virtual int32_t compileContentStreams(StreamFilter** readers, int32_t count, CompiledContent* content,
                                        std::atomic<int32_t>* status) {
    (void)readers, (void)count, (void)content, (void)status;
    return 0;
  }
  // Runs compiled content on a device; 0 when it ran to its end.
  virtual int32_t replayContent(ReplayRecord* record) {
    (void)record;
    return kReplayNotAvailable;
  }
  // The operator-table index of an operator name, -1 when unknown.
  virtual int32_t operatorIndex(const char* name) {
    (void)name;
    return -1;
  }
  // Deletes every occurrence of the listed operators (indices ending with -1)
  // with their operands in place; returns the new length.
  virtual int32_t removeContentOperators(char* text, int32_t length, const int32_t* operators) {
    (void)text, (void)operators;
    return length;
  }
  // An RGBA render device over a bitmap device on target (swapRB: the target
  // holds R, G, B, A), opaque black colours, clip box the whole target; the
  // caller deletes it, which writes the pixels. Null when not available.
  virtual RenderDeviceBase* newRgbaDevice(Raster32* target, bool swapRB) {
    (void)target, (void)swapRB;
    return nullptr;
  }
};

}  // namespace vex
