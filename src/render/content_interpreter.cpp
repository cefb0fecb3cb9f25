/*
 * Passes the virtual calls of ContentServices on to the free functions that compile, replay and
 * edit content. A caller gets an empty CompiledContent here, has it filled by compilation, replays
 * it through a record and hands it back for deletion.
 */
#include "render/content_interpreter.h"

#include "render/content/compiled_content.h"
#include "render/content/content_parser.h"
#include "render/content/operator_table.h"
#include "render/content/remove_operators.h"
#include "render/device/render_device.h"
#include "render/draw/standalone_device.h"
#include "render/replay/content_run.h"

namespace vex {

namespace {

class ContentInterpreter : public ContentServices {
 public:
  CompiledContent* newCompiledContent() override { return new CompiledContent(); }

  void deleteCompiledContent(CompiledContent* content) override {
    if (content == nullptr) return;
    // This must run while the object still exists; delete then matches the new in
    // newCompiledContent.
    freeCompiledContent(content);
    delete content;
  }

  int32_t compileContentStreams(StreamFilter** readers, int32_t count, CompiledContent* content,
                                std::atomic<int32_t>* status) override {
    // The vex:: prefix is needed: the bare name would find this member, which hides the free
    // function.
    return vex::compileContentStreams(readers, count, content, status);
  }

  int32_t replayContent(ReplayRecord* record) override {
    if (record == nullptr || record->device == nullptr) return 0;
    ContentRun run;
    run.nested = record->nested;
    run.matrix = record->matrix;
    run.content = record->content;
    run.resources = record->resources;
    run.device = asRenderDevice(record->device);
    run.cancel = record->status;
    return vex::replayContent(&run);
  }

  int32_t operatorIndex(const char* name) override { return findOperator(name); }

  int32_t removeContentOperators(char* text, int32_t length, const int32_t* operators) override {
    // A negative length must not reach the cast, where -1 would become 4294967295.
    if (length <= 0) return length;
    return vex::removeContentOperators(text, static_cast<uint32_t>(length), operators);
  }

  RenderDeviceBase* newRgbaDevice(Raster32* target, bool swapRB) override {
    return newStandaloneRgbaDevice(target, swapRB);
  }
};

}  // namespace

ContentServices* contentInterpreter() {
  // Built once on the first call, even when several threads call, and not the caller's to delete.
  static ContentInterpreter interpreter;
  return &interpreter;
}

}  // namespace vex
