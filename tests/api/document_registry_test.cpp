// A document opened with the font registry gets its own copy: faces, CMaps
// and Unicode maps come through the document's caches, and the registry's
// later settings do not reach it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "api/document_file.h"
#include "document/services/services.h"
#include "fonts/cmap/cmap.h"
#include "fonts/cmap/to_unicode_map.h"
#include "fonts/face/font_face.h"
#include "fonts/registry/global_resources.h"
#include "fonts/registry/global_instance.h"
#include "test_support.h"

namespace vex {
namespace {

TEST(DocumentRegistry, OpenedDocumentWorksOnItsOwnCopy) {
  const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(sans)) GTEST_SKIP() << "DejaVu not installed";
  GlobalResources global;
  ASSERT_EQ(global.fontfileListStart(), 0);
  global.fontfileListAdd(sans.c_str());
  global.fontfileListEnd();
  global.setCMapsPath((std::string(VEX_RESOURCE_DIR) + "/cmap_resources.bin").c_str(),
                      (std::string(VEX_RESOURCE_DIR) + "/unicode_maps.bin").c_str());

  EngineContext engine;
  engine.registry = &global;
  DocumentFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath("sample.pdf").c_str(), nullptr, &engine), 0);
  PdfDocument* doc = file.doc();
  ASSERT_NE(doc, nullptr);

  // Later settings of the registry: a new empty list, no CMap files.
  ASSERT_EQ(global.fontfileListStart(), 0);
  global.setCMapsPath(nullptr, nullptr);

  FontFace* face = doc->acquireFace("DejaVu Sans");
  ASSERT_NE(face, nullptr);
  EXPECT_NE(face->ftFace, nullptr);
  EXPECT_EQ(doc->acquireFace("DejaVu Sans"), face);  // cached by name
  EXPECT_EQ(doc->acquireFace("Unknown"), nullptr);

  CMap* cmap = doc->getCMap("90ms-RKSJ-H");
  ASSERT_NE(cmap, nullptr);
  EXPECT_EQ(cmap->lookup(0x8140), 633);
  EXPECT_EQ(doc->getCMap("90ms-RKSJ-H"), cmap);
  EXPECT_EQ(cmap->refCount, 3);  // the cache's use and the two callers'
  ToUnicodeMap* umap = doc->getUnicodeMap("Adobe-GB1-UCS2");
  ASSERT_NE(umap, nullptr);
  EXPECT_EQ(doc->getCMap("Identity-H"), nullptr);

  // The callers give their uses back; the cache's go at close.
  doc->resources->releaseCMap(cmap);
  doc->resources->releaseCMap(cmap);
  doc->resources->releaseUnicodeMap(umap);
  EXPECT_EQ(cmap->refCount, 1);
}

TEST(DocumentRegistry, TheGlobalRegistryTakesTheResourceFiles) {
  GlobalResources& global = globalResources();
  EXPECT_EQ(&global, &globalResources());
  global.setCMapsPath((std::string(VEX_RESOURCE_DIR) + "/cmap_resources.bin").c_str(),
                      (std::string(VEX_RESOURCE_DIR) + "/unicode_maps.bin").c_str());
  EngineContext engine;
  engine.registry = &global;
  DocumentFile file;
  ASSERT_EQ(file.open(testsupport::fixturePath("sample.pdf").c_str(), nullptr, &engine), 0);
  CMap* cmap = file.doc()->getCMap("UniKS-UCS2-H");
  ASSERT_NE(cmap, nullptr);
  EXPECT_NE(cmap->lookup(0xAC00), 0);  // HANGUL SYLLABLE GA
  file.doc()->resources->releaseCMap(cmap);
  global.setCMapsPath(nullptr, nullptr);
}

}  // namespace
}  // namespace vex
