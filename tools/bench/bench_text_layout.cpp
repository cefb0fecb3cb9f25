// Line layout of text without breaks: one word of N characters set in a box
// a few dozen characters wide (a FreeText of one long word, a multi-line
// field filled with one long value). Ten times the text should take about
// ten times the time; the reported complexity says so.
// Usage: bench_text_layout [benchmark options]
#include <benchmark/benchmark.h>

#include <vector>

#include "fonts/layout/page_content.h"
#include "layout_stub_font.h"

using namespace vex;

namespace {

void layOutOneWord(benchmark::State& state, int32_t wrap) {
  const int64_t n = state.range(0);
  std::vector<uint16_t> text(static_cast<size_t>(n) + 1, u'x');
  text[static_cast<size_t>(n)] = 0;
  LayoutStubFont font;
  StubFontEntry entry(&font);
  for (auto _ : state) {
    PageContent pc;
    pc.font = &entry.entry;
    pc.fontSize = 1;
    font.writtenLengths.clear();
    font.singleLineFlags.clear();
    benchmark::DoNotOptimize(pc.drawTextLines(0, text.data(), 300 * FIXED26_ONE, wrap));
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}

void oneLongWordWrapped(benchmark::State& state) { layOutOneWord(state, 1); }

}  // namespace

BENCHMARK(oneLongWordWrapped)->RangeMultiplier(10)->Range(2000, 200000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
