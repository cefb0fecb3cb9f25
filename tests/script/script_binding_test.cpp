// The binding rules under test objects: members refuse a `this` of another
// kind, finalizers give back what they hold once (never for an object that
// only inherits the keys), colour arrays, the run's registry of page
// references and documents, and the engine's text form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "api/page_handle.h"
#include "base/io_stream.h"
#include "color/spaces/device_spaces.h"
#include "script/script_binding.h"
#include "script/script_color.h"
#include "script/script_registry.h"
#include "script/script_run_state.h"
#include "script/script_text.h"
#include "script_test_support.h"
#include "test_support.h"

namespace vex {
namespace {

struct ProbeCounters {
  int touched = 0;
  int released = 0;
  DocHandle* doc = nullptr;  // pages of it for page probes
};

duk_ret_t probeTouch(duk_context* ctx) {
  auto* c = static_cast<ProbeCounters*>(thisSlot(ctx, ScriptKind::probe, 0));
  c->touched++;
  return pushNoOwnResult(ctx);
}

duk_ret_t probeFinalize(duk_context* ctx) {
  if (auto* c = static_cast<ProbeCounters*>(objectSlot(ctx, 0, ScriptKind::probe, 0))) {
    c->released++;
    if (auto* page = static_cast<PdfPage*>(objectSlot(ctx, 0, ScriptKind::probe, 2))) {
      EXPECT_TRUE(runStateOf(ctx)->registry.releasePage(c->doc, page));
    }
    clearObjectKind(ctx, 0);
  }
  return 0;
}

// makeProbe(withPage): an object of the probe kind with a finalizer; with a
// page, one reference and content load of page 0 recorded in the run.
duk_ret_t makeProbe(duk_context* ctx) {
  const bool withPage = duk_to_boolean(ctx, 0);
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, "\xFF\xFF" "counters");
  auto* c = static_cast<ProbeCounters*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  PdfPage* page = nullptr;
  if (withPage) {
    page = c->doc->getPage(0);
    loadPageContent(c->doc, page, nullptr);
    if (runStateOf(ctx)->registry.holdPage(c->doc, page) != Status::ok) {
      releasePageContent(c->doc, page);
      c->doc->releasePage(page);
      page = nullptr;
    }
  }
  const duk_idx_t obj = duk_push_object(ctx);
  static const duk_function_list_entry kMethods[] = {{"touch", probeTouch, DUK_VARARGS}, {nullptr, nullptr, 0}};
  duk_put_function_list(ctx, obj, kMethods);
  setObjectKind(ctx, obj, ScriptKind::probe);
  putSlot(ctx, obj, 0, c);
  putSlot(ctx, obj, 2, page);
  duk_push_c_function(ctx, probeFinalize, 1);
  duk_set_finalizer(ctx, obj);
  return 1;
}

duk_ret_t probeColor(duk_context* ctx) {
  duk_push_uint(ctx, colorFromArray(ctx, 0x12345678u));
  return 1;
}

void installProbes(duk_context* ctx, void* data) {
  duk_push_c_function(ctx, makeProbe, DUK_VARARGS);
  duk_push_pointer(ctx, data);
  duk_put_prop_string(ctx, -2, "\xFF\xFF" "counters");
  duk_put_global_string(ctx, "makeProbe");
  duk_eval_string_noresult(ctx, "var probe = makeProbe(false);");
  // An object of another kind with a pointer where the probe keeps its own.
  duk_push_object(ctx);
  setObjectKind(ctx, -1, ScriptKind::app);
  static int otherTarget;
  putSlot(ctx, -1, 0, &otherTarget);
  duk_put_global_string(ctx, "other");
  duk_push_c_function(ctx, probeColor, DUK_VARARGS);
  duk_put_global_string(ctx, "color");
}

struct ProbeRun {
  ScriptDoc doc;
  ProbeCounters counters;
  RecordingHost host;
  ScriptRunResult run(const std::string& script) {
    host.calls.clear();
    counters = ProbeCounters{};
    counters.doc = doc.get();
    ScriptRunOptions options;
    options.installExtra = installProbes;
    options.extraData = &counters;
    return runScript(doc.get(), script, host, options);
  }
  std::string reported() const { return host.calls.empty() ? "" : host.calls[0].text; }
};

TEST(ScriptBinding, MembersRefuseAThisOfAnotherKind) {
  ProbeRun r;
  ASSERT_EQ(r.run(R"JS(
    if (probe.touch() !== probe) throw "result";
    var refused = 0;
    function refuses(f) {
      try { f(); } catch (e) {
        if (e.name === "TypeError" && e.message === "ERR:Wrong type of argument value") { refused++; return; }
        throw e;
      }
    }
    refuses(function () { probe.touch.call(other); });
    refuses(function () { probe.touch.apply(other, [1]); });
    refuses(function () { probe.touch.call({}); });
    refuses(function () { probe.touch.call(undefined); });
    refuses(function () { probe.touch.call(5); });
    refuses(function () { var t = probe.touch; t(); });
    refuses(function () { Object.create(probe).touch(); });
    if (refused !== 7) throw "refused " + refused;
  )JS"),
            ScriptRunResult::ok)
      << r.reported();
  EXPECT_EQ(r.counters.touched, 1);
  EXPECT_EQ(r.counters.released, 1);  // probe, at the end of the run
}

TEST(ScriptBinding, FinalizersReleaseOnceAndOnlyTheirOwn) {
  ProbeRun r;
  ASSERT_EQ(r.run("makeProbe(false); makeProbe(false);"), ScriptRunResult::ok) << r.reported();
  EXPECT_EQ(r.counters.released, 3);
  // Called by hand (the engine hands finalizers out), twice, on another
  // object, and inherited by an object made from one.
  ASSERT_EQ(r.run(R"JS(
    var p = makeProbe(false), fin = Duktape.fin(p);
    fin(p); fin(p); fin({}); fin(other); fin();
    var refused = false; try { p.touch(); } catch (e) { refused = e.name === "TypeError"; }
    if (!refused) throw "touch after release";
    var q = Object.create(makeProbe(false)); q = null;
    Duktape.gc();
  )JS"),
            ScriptRunResult::ok)
      << r.reported();
  EXPECT_EQ(r.counters.released, 3);  // p, the prototype of q, probe
}

TEST(ScriptBinding, PageReferencesGoBackWithTheirObjectsOrTheRun) {
  ProbeRun r;
  ASSERT_EQ(r.run("var a = makeProbe(true); makeProbe(true); a = null; Duktape.gc(); makeProbe(true);"),
            ScriptRunResult::ok)
      << r.reported();
  EXPECT_EQ(r.counters.released, 4);
  // The fatal exit gives them back through the registry (allocations
  // refused from some point on, which ends some runs fatally).
  int fatal = 0;
  for (int64_t n = 1; n < 100000; n += 11) {
    FailingAllocations fail(n, FailingAllocations::kEveryLater);
    ScriptRunOptions options;
    options.allocObserver = &fail;
    options.installExtra = [](duk_context* ctx, void* data) {
      installProbes(ctx, data);
      duk_eval_string_noresult(ctx, "var held = makeProbe(true);");
    };
    options.extraData = &r.counters;
    RecordingHost host;
    const ScriptRunResult result = runScript(r.doc.get(), "makeProbe(true); 'x'.repeat(100)", host, options);
    fatal += result == ScriptRunResult::fatal;
    if (!fail.refused()) break;
  }
  EXPECT_GT(fatal, 0);
}

TEST(ScriptBinding, ColourArrays) {
  uint8_t white[4], cyan[4], black[4];
  cmykToBgra(0, 0, 0, 0, white);
  cmykToBgra(255, 0, 0, 0, cyan);
  cmykToBgra(0, 0, 0, 255, black);
  auto word = [](const uint8_t* b) {
    return (uint32_t{b[3]} << 24) | (uint32_t{b[2]} << 16) | (uint32_t{b[1]} << 8) | b[0];
  };
  const struct {
    const char* array;
    uint32_t word;
  } kCases[] = {
      {"['RGB', 1, 0.5, 0]", 0xFFFF7F00u},
      {"['g', 1]", 0xFFFFFFFFu},
      {"['T']", 0},
      {"['t', 1]", 0},
      {"['rGb', 0, 0, 1]", 0xFF0000FFu},
      {"['G', 0.5]", 0xFF7F7F7Fu},
      {"['G', 1.5]", 0xFFFFFFFFu},  // clamped, not the low byte of 382
      {"['G', -0.5]", 0xFF000000u},
      {"['G', NaN]", 0xFF000000u},
      {"['G']", 0xFF000000u},
      {"['RGB', 2, NaN, -1]", 0xFFFF0000u},
      {"['RGB', '1', '0.2', null]", 0xFFFF3300u},
      {"['Lab', 1, 1, 1]", 0x12345678u},
      {"['RGBA', 1, 1, 1]", 0x12345678u},
      {"[]", 0x12345678u},
      {"'RGB'", 0x12345678u},
      {"({0: 'RGB', 1: 1, length: 4})", 0x12345678u},
      {"undefined", 0x12345678u},
      {"['CMYK', 0, 0, 0, 0]", word(white)},
      {"['cmyk', 2, 0, 0, 0]", word(cyan)},
      {"['CMYK', 0, 0, 0, 1]", word(black)},
  };
  ProbeRun r;
  for (const auto& c : kCases) {
    char script[200];
    std::snprintf(script, sizeof script, "var w = color(%s); if (w !== %u) throw 'word ' + w.toString(16);",
                  c.array, c.word);
    EXPECT_EQ(r.run(script), ScriptRunResult::ok) << c.array << ": " << r.reported();
  }
  // The engine's own coercion errors pass through.
  EXPECT_EQ(r.run("color([Symbol()])"), ScriptRunResult::uncaught);
  EXPECT_EQ(r.reported().rfind("TypeError: ", 0), 0u) << r.reported();
}

// A document of the registry's own, freed by it.
DocHandle* ownedDocument(const std::string& bytes, IoStream** stream) {
  auto* s = new MemoryStream(const_cast<char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
  auto* d = new DocHandle;
  EXPECT_EQ(openDocumentCode(d, s, nullptr, nullptr, 1), OPEN_CODE_OK);
  *stream = s;
  return d;
}

TEST(ScriptBinding, RegistryKeepsDocumentsUntilTheirPagesGo) {
  std::vector<uint8_t> raw;
  ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("sample.pdf"), raw));
  const std::string bytes(raw.begin(), raw.end());
  auto holdPages = [](ScriptRegistry& reg, DocHandle* d, int n) {
    for (int i = 0; i < n; i++) {
      PdfPage* page = d->getPage(0);
      ASSERT_NE(page, nullptr);
      ASSERT_EQ(loadPageContent(d, page, nullptr), 1);
      ASSERT_EQ(reg.holdPage(d, page), Status::ok);
    }
  };
  // The document first, then its pages: it goes with the last page.
  {
    ScriptRegistry reg;
    IoStream* s;
    DocHandle* d = ownedDocument(bytes, &s);
    ASSERT_EQ(reg.holdDocument(d, s), Status::ok);
    EXPECT_EQ(reg.holdDocument(d, s), Status::failed);
    holdPages(reg, d, 2);
    PdfPage* page = d->getPage(0);
    EXPECT_TRUE(reg.releaseDocument(d));
    EXPECT_FALSE(reg.releaseDocument(d));
    EXPECT_EQ(reg.documentCount(), 1);
    EXPECT_TRUE(reg.releasePage(d, page));
    EXPECT_EQ(reg.documentCount(), 1);
    EXPECT_TRUE(reg.releasePage(d, page));
    EXPECT_EQ(reg.documentCount(), 0);  // under ASan: no page outlived it
    EXPECT_FALSE(reg.releasePage(d, page));
  }
  // Left for the end: pages first, whatever the order of holding.
  {
    ScriptRegistry reg;
    IoStream* s;
    DocHandle* d = ownedDocument(bytes, &s);
    holdPages(reg, d, 1);
    ASSERT_EQ(reg.holdDocument(d, s), Status::ok);
    holdPages(reg, d, 1);
    EXPECT_EQ(reg.pageCount(), 2);
  }
}

TEST(ScriptBinding, EngineTextForm) {
  const struct {
    std::string utf8;
    std::string engine;
    std::string back;  // engine form to UTF-8
  } kCases[] = {
      {"abc", "abc", "abc"},
      {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"},
      {"x\xF4\x8F\xBF\xBFy", "x\xED\xAF\xBF\xED\xBF\xBFy", "x\xF4\x8F\xBF\xBFy"},
      {"\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80"},            // a lone half stays
      {"\xF0\x9F\x98", "\xF0\x9F\x98", "\xF0\x9F\x98"},            // cut short: bytes as they are
      {"\xF5\x80\x80\x80", "\xF5\x80\x80\x80", "\xF5\x80\x80\x80"},  // past U+10FFFF
      {std::string("a\0b", 3), std::string("a\0b", 3), "a\xC0\x80" "b"},
  };
  for (const auto& c : kCases) {
    MemBlock<char> out;
    size_t n = 0;
    ASSERT_TRUE(utf8ToEngineText(c.utf8.data(), c.utf8.size(), out, &n));
    EXPECT_EQ(std::string(out.get(), n), c.engine) << c.utf8;
    MemBlock<char> back;
    ASSERT_TRUE(engineTextToUtf8(c.engine.data(), c.engine.size(), back));
    EXPECT_EQ(std::string(back.get()), c.back) << c.utf8;
  }
}

}  // namespace
}  // namespace vex
