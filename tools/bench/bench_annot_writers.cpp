// The writers and readers of large annotation data, as `vexdoc annot
// export`, `vexdoc xfdf` and `vexdoc annot import` run them: an annotation
// whose /Contents is 40 MiB written as its exported dictionary (a hex
// string) and as XFDF (escaped UTF-8), and a 300,000-key exported
// dictionary read back and placed on a page. Each should take time in
// proportion to its size (well under a second here).
//
// usage: bench_annot_writers [--dir DIR] [benchmark options]
// DIR holds what tests/fixtures/perf/make_large_annots.py makes (made there
// first when missing; default /tmp/vexdoc-large-annots).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annots/pdf_annot.h"
#include "annots/xfdf_writer.h"
#include "api/doc_handle.h"
#include "api/document_file.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/object_writer.h"
#include "document/create/file_bytes.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_import.h"
#include "fonts/registry/global_instance.h"
#include "forms/form_services_impl.h"

using namespace vex;

namespace {

std::string g_dir = "/tmp/vexdoc-large-annots";

const EngineContext* engine() {
  static EngineContext e = [] {
    EngineContext c;
    installEngineServices(&c.services);
    c.registry = &globalResources();
    return c;
  }();
  return &e;
}

// A document of the fixture folder with page 1 loaded.
struct OpenPage {
  DocumentFile file;
  PdfPage* page = nullptr;
  explicit OpenPage(const char* name) {
    const std::string path = g_dir + "/" + name;
    if (file.open(path.c_str(), nullptr, engine()) != OPEN_CODE_OK) return;
    file.handle->writable = 1;
    page = file.handle->getPage(0);
    if (page != nullptr && loadPageContent(file.handle, page, nullptr) == 0) {
      file.handle->releasePage(page);
      page = nullptr;
    }
  }
  ~OpenPage() {
    if (page == nullptr) return;
    releasePageContent(file.handle, page);
    file.handle->releasePage(page);
  }
  PdfAnnot* annot() { return page != nullptr && page->annotCount > 0 ? static_cast<PdfAnnot*>(page->annots[0]) : nullptr; }
};

void exportLargeContents(benchmark::State& state) {
  OpenPage doc("large_contents.pdf");
  if (doc.annot() == nullptr) return state.SkipWithError("large_contents.pdf cannot be read");
  int64_t bytes = 0;
  for (auto _ : state) {
    PdfDict dict;
    GrowableMemoryStream out;
    if (!doc.annot()->exportDict(&dict) || !writeDictionary(&dict, &out, nullptr))
      return state.SkipWithError("the export failed");
    bytes = out.end;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void xfdfLargeContents(benchmark::State& state) {
  OpenPage doc("large_contents.pdf");
  if (doc.annot() == nullptr) return state.SkipWithError("large_contents.pdf cannot be read");
  int64_t bytes = 0;
  for (auto _ : state) {
    GrowableMemoryStream out;
    if (writeXfdfStart(&out) != Status::ok || writeAnnotXfdf(doc.annot(), 0, &out) != Status::ok ||
        writeXfdfEnd(&out) != Status::ok)
      return state.SkipWithError("the XFDF writer failed");
    bytes = out.end;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void importWideDictionary(benchmark::State& state) {
  int64_t length = 0;
  const std::string path = g_dir + "/wide_dict.data";
  uint8_t* data = readWholeFile(path.c_str(), int64_t{64} << 20, &length);
  if (data == nullptr) return state.SkipWithError("wide_dict.data cannot be read");
  int32_t keys = 0;
  for (auto _ : state) {
    OpenPage doc("blank.pdf");
    PdfDict dict;
    if (doc.page == nullptr || !parseAnnotData(data, length, &dict) ||
        importAnnot(doc.page, &dict, {0, 0, 10 << 6, 10 << 6}).objNum == 0)
      return state.SkipWithError("the import failed");
    keys = dict.count;
  }
  memFree(data);
  state.counters["keys"] = keys;
}

BENCHMARK(exportLargeContents)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(xfdfLargeContents)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(importWideDictionary)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") != 0) continue;
    g_dir = argv[i + 1];
    for (int k = i; k + 2 <= argc; ++k) argv[k] = argv[k + 2];
    argc -= 2;
    break;
  }
  const std::string probe = g_dir + "/wide_dict.data";
  if (FILE* f = std::fopen(probe.c_str(), "rb")) {
    std::fclose(f);
  } else {
    std::string here = __FILE__;
    const std::string script = here.substr(0, here.rfind("/tools/")) + "/tests/fixtures/perf/make_large_annots.py";
    const std::string make = "/usr/bin/python3 '" + script + "' '" + g_dir + "'";
    std::fprintf(stderr, "making the fixtures: %s\n", make.c_str());
    if (std::system(make.c_str()) != 0) return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
