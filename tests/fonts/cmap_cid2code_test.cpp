// The stored CMaps against Adobe's cid2code columns, as Adobe publishes them
// in the CID-to-code CMaps of each collection (Adobe-Japan1-90ms-RKSJ and
// the like, installed by poppler-data): every (CID, code) pair of a column is
// found by the lookup of one of the CMaps of that encoding, or the column
// gives that code to several CIDs (a proportional or vertical variant, say)
// and the CMaps choose another of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/parse_buffer.h"
#include "fonts/cmap/cmap_store.h"
#include "test_support.h"

namespace vex {
namespace {

struct Column {
  const char* file;  // below poppler-data's cMap folder
  int32_t cidCount;
  std::vector<const char*> cmaps;
};

TEST(CMapCid2Code, EveryColumnPairMatchesTheLookup) {
  const std::string dir = "/usr/share/poppler/cMap/";
  const std::string cmapFile = std::string(VEX_RESOURCE_DIR) + "/cmap_resources.bin";
  if (!std::filesystem::exists(dir) || !std::filesystem::exists(cmapFile)) GTEST_SKIP() << "no CMap data";
  const Column columns[] = {
      {"Adobe-Japan1/Adobe-Japan1-90ms-RKSJ", 23060,
       {"90ms-RKSJ-H", "90ms-RKSJ-V", "90msp-RKSJ-H", "90msp-RKSJ-V"}},
      {"Adobe-Japan1/Adobe-Japan1-90pv-RKSJ", 23060, {"90pv-RKSJ-H", "83pv-RKSJ-H"}},
      {"Adobe-GB1/Adobe-GB1-GBK-EUC", 30284, {"GBK-EUC-H", "GBK-EUC-V", "GBKp-EUC-H", "GBKp-EUC-V"}},
      {"Adobe-GB1/Adobe-GB1-GBpc-EUC", 30284, {"GBpc-EUC-H", "GBpc-EUC-V"}},
      {"Adobe-CNS1/Adobe-CNS1-B5pc", 19179, {"B5pc-H", "B5pc-V"}},
      {"Adobe-CNS1/Adobe-CNS1-ETen-B5", 19179, {"ETen-B5-H", "ETen-B5-V", "ETenms-B5-H", "ETenms-B5-V"}},
      {"Adobe-Korea1/Adobe-Korea1-KSCms-UHC", 18352,
       {"KSCms-UHC-H", "KSCms-UHC-V", "KSCms-UHC-HW-H", "KSCms-UHC-HW-V"}},
      {"Adobe-Korea1/Adobe-Korea1-KSCpc-EUC", 18352, {"KSCpc-EUC-H"}},
  };
  CMapStore store;
  store.openFiles(cmapFile.c_str(), nullptr);
  for (const Column& c : columns) {
    std::vector<uint8_t> text;
    ASSERT_TRUE(testsupport::readFile(dir + c.file, text)) << c.file;
    ToUnicodeMap column;  // CID -> code, read as a code-to-text map
    column.init();
    MemoryInput in(text.data(), static_cast<int64_t>(text.size()));
    parseToUnicode(&column, &in);
    std::vector<CMap*> maps;
    for (const char* name : c.cmaps) {
      maps.push_back(store.acquireCMap(name));
      ASSERT_NE(maps.back(), nullptr) << name;
    }
    int pairs = 0, missed = 0;
    for (int32_t cid = 1; cid < c.cidCount; ++cid) {
      uint16_t code[4];
      int32_t n = 0;
      if (!column.lookup(static_cast<uint32_t>(cid), code, &n) || n != 1) continue;
      ++pairs;
      bool found = false;
      for (CMap* m : maps) {
        const int32_t mapped = m->lookup(code[0]);
        uint16_t back[4];
        int32_t k = 0;
        found = found || mapped == cid ||
                (mapped != 0 && column.lookup(static_cast<uint32_t>(mapped), back, &k) && back[0] == code[0]);
      }
      if (!found && ++missed <= 5) ADD_FAILURE() << c.file << ": CID " << cid << " code " << std::hex << code[0];
    }
    EXPECT_GT(pairs, 5000) << c.file;
    EXPECT_EQ(missed, 0) << c.file << " of " << pairs;
    for (CMap* m : maps) store.releaseCMap(m);
  }
}

}  // namespace
}  // namespace vex
