// Fuzz target over content compilation and replay: the input is compiled
// from memory and again from two readers split in the middle (the /Contents
// joiner), replayed onto a state-only device as a top-level run, and its
// marked-content operators are deleted from a copy.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/stream_filter.h"
#include "render/content/compiled_content.h"
#include "render/content/content_parser.h"
#include "render/content/operator_table.h"
#include "render/content/remove_operators.h"
#include "render/device/state_probe_device.h"
#include "render/replay/content_run.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  CompiledContent content;
  parseContentText(data, static_cast<int64_t>(size), &content, nullptr);
  StateProbeDevice device;
  ContentRun run;
  run.content = &content;
  run.device = &device;
  replayContent(&run);
  freeCompiledContent(&content);

  const int32_t half = static_cast<int32_t>(size / 2);
  StreamFilter first(data, half, 1);
  StreamFilter second(data + half, static_cast<int32_t>(size) - half, 1);
  StreamFilter* readers[] = {&first, nullptr, &second};
  CompiledContent joined;
  compileContentStreams(readers, 3, &joined, nullptr);
  freeCompiledContent(&joined);

  std::vector<char> text(data, data + size);
  const int32_t ops[] = {OP_BDC, OP_BMC, OP_EMC, -1};
  const int32_t n = removeContentOperators(text.data(), static_cast<uint32_t>(size), ops);
  if (n < 0 || static_cast<size_t>(n) > size) __builtin_trap();
  return 0;
}
