// The global resource registry: names harvested from every installed TrueType file
// equal fontTools' reading, lookups ignore ASCII case, defaults per ordering,
// aliases, and a document's copy that later settings do not reach.
#include "fonts/registry/global_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "font_files.h"
#include "fonts/cmap/cmap_store.h"
#include "fonts/face/font_face.h"
#include "fonts/registry/font_file_list.h"

namespace vex {
namespace {

std::vector<std::string> truetypeFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts/truetype", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string e = it->path().extension().string();
    if (it->is_regular_file() && (e == ".ttf" || e == ".ttc" || e == ".otf")) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

std::string unhex(const std::string& h) {
  std::string out;
  for (size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

GlobalResources* registryOf(const std::vector<std::string>& files) {
  GlobalResources* r = new GlobalResources();
  EXPECT_EQ(r->fontfileListStart(), 0);
  for (const std::string& f : files) r->fontfileListAdd(f.c_str());
  r->fontfileListEnd();
  return r;
}

TEST(GlobalResources, NamesOfEveryInstalledFileEqualFontTools) {
  const std::vector<std::string> files = truetypeFiles();
  if (files.empty()) GTEST_SKIP() << "no fonts under /usr/share/fonts/truetype";
  std::string text;
  ASSERT_TRUE(testfonts::runOracle("registry_names.py", files, &text));
  // Case-folded name -> the (path, face) pairs that carry it.
  std::map<std::string, std::set<std::pair<std::string, int>>> expected;
  std::istringstream in(text);
  std::string h, path;
  int face;
  while (in >> h >> face >> path) expected[upper(unhex(h))].insert({path, face});
  ASSERT_GT(expected.size(), files.size());

  std::unique_ptr<GlobalResources> r(registryOf(files));
  const FontFileList* list = r->fonts;
  std::set<std::string> seen;
  for (const FaceNameEntry& n : list->names) {
    const std::string key = upper(n.name.get());
    auto it = expected.find(key);
    ASSERT_NE(it, expected.end()) << "unexpected name " << n.name.get();
    const FontFileEntry* f = list->fileOf(n);
    EXPECT_TRUE(it->second.count({f->path.get(), f->faceIndex})) << n.name.get() << " -> " << f->path.get();
    EXPECT_TRUE(seen.insert(key).second) << "twice: " << n.name.get();
  }
  EXPECT_EQ(seen.size(), expected.size());
  // Every file and face is registered, sorted.
  for (int32_t i = 1; i < list->files.size(); ++i) {
    const int c = compareNoCase(list->files[i - 1].path.get(), list->files[i].path.get());
    EXPECT_TRUE(c < 0 || (c == 0 && list->files[i - 1].faceIndex < list->files[i].faceIndex));
  }
}

TEST(GlobalResources, LookupsDefaultsAndAliases) {
  const std::string sans = testfonts::fontFile("DejaVuSans.ttf");
  const std::string mono = testfonts::fontFile("DejaVuSansMono.ttf");
  const std::string ipa = testfonts::fontFile("ipag.ttf");
  const std::string wqy = testfonts::fontFile("wqy-zenhei.ttc");
  if (sans.empty() || mono.empty() || ipa.empty() || wqy.empty()) GTEST_SKIP() << "font packages missing";
  std::unique_ptr<GlobalResources> r(registryOf({sans, mono, ipa, wqy}));
  FontFileList* list = r->fonts;

  // A collection adds one file entry per face, by index.
  int wqyFaces = 0;
  for (const FontFileEntry& f : list->files) {
    if (wqy == f.path.get()) EXPECT_EQ(f.faceIndex, wqyFaces++);
  }
  EXPECT_EQ(wqyFaces, 3);

  FontFace* a = r->acquireFontFace("DejaVu Sans");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->ftFace, nullptr);
  EXPECT_EQ(r->acquireFontFace("DEJAVU SANS"), a);
  EXPECT_EQ(r->acquireFontFace("dejavusans"), a);  // the PostScript name, same file
  EXPECT_EQ(a->refCount, 3);
  EXPECT_EQ(r->acquireFontFace("No Such Font"), nullptr);
  const int32_t count = r->getFaceCount();
  EXPECT_EQ(list->addName("DEJAVU SANS", mono.c_str(), 0, 1), [&] {
    int32_t i = 0;
    list->findName("DejaVu Sans", &i);
    return i;
  }());
  EXPECT_EQ(r->getFaceCount(), count);  // an existing name keeps its file
  for (int k = 0; k < 3; ++k) r->releaseFontFace("DejaVu Sans");
  int32_t i = 0;
  ASSERT_TRUE(list->findName("DejaVu Sans", &i));
  EXPECT_EQ(list->fileOf(list->names[i])->face, nullptr);

  // " Regular" names are also found without the ending.
  EXPECT_NE(r->acquireFontFace("IPAGothic"), nullptr);

  // Aliases: hidden, mapped to the existing name's file; unknown targets refused.
  EXPECT_EQ(r->fontfileMapping("MS Gothic", "IPAGothic"), 1);
  EXPECT_EQ(r->fontfileMapping("Other", "Unknown Face"), 0);
  EXPECT_EQ(r->fontfileMapping("", "IPAGothic"), 0);
  ASSERT_TRUE(list->findName("ms gothic", &i));
  EXPECT_EQ(r->getFaceName(i), nullptr);
  EXPECT_EQ(r->acquireFontFace("MS Gothic"), r->acquireFontFace("IPAGothic"));
  EXPECT_FALSE(list->findName("Other", &i));
  EXPECT_EQ(r->getFaceName(-1), nullptr);
  EXPECT_EQ(r->getFaceName(r->getFaceCount()), nullptr);
  char found[512];
  int32_t index = 0;
  r->findFontFile("ms gothic", found, sizeof found, &index);
  EXPECT_EQ(ipa, found);
  EXPECT_EQ(index, 0);
  r->findFontFile("ms gothic", found, 4, &index);  // too small: nothing, not a cut path
  EXPECT_STREQ(found, "");
  EXPECT_EQ(index, -1);

  // Defaults per ordering and pitch.
  EXPECT_EQ(r->setDefaultFont(nullptr, "DejaVu Sans", 0), 1);
  EXPECT_EQ(r->setDefaultFont(nullptr, "DejaVu Sans Mono", 1), 1);
  EXPECT_EQ(r->setDefaultFont("japan1", "IPAGothic", 0), 1);
  EXPECT_EQ(r->setDefaultFont("Latin9", "IPAGothic", 0), 1);  // stored nowhere
  EXPECT_EQ(r->setDefaultFont("GB1", "Unknown", 0), 0);
  FontFace* sansFace = r->acquireFontFace("DejaVu Sans");
  FontFace* monoFace = r->acquireFontFace("DejaVu Sans Mono");
  FontFace* ipaFace = r->acquireFontFace("IPAGothic");
  EXPECT_EQ(r->defaultFont("Japan1", 0), ipaFace);
  EXPECT_EQ(r->defaultFont("Japan1", 1), monoFace);
  EXPECT_EQ(r->defaultFont("GB1", 0), sansFace);
  EXPECT_EQ(r->defaultFont("Latin9", 0), sansFace);
  EXPECT_EQ(r->defaultFont(nullptr, 1), monoFace);

  EXPECT_EQ(r->setAnnotFont("Unknown"), 0);
  EXPECT_EQ(r->setAnnotFont("dejavu sans"), 1);
  EXPECT_STREQ(r->annotFontName(), "dejavu sans");
}

// A default slot opens its file only when a font first falls back to it (a
// page without such fonts never maps the large CJK defaults), keeps naming the
// right file when files are registered before it, and a copy opens its own.
TEST(GlobalResources, DefaultFacesOpenOnFirstUse) {
  const std::string sans = testfonts::fontFile("DejaVuSans.ttf");
  const std::string ipa = testfonts::fontFile("ipag.ttf");
  const std::string wqy = testfonts::fontFile("wqy-zenhei.ttc");
  if (sans.empty() || ipa.empty() || wqy.empty()) GTEST_SKIP() << "font packages missing";
  std::unique_ptr<GlobalResources> r(registryOf({ipa, wqy}));
  FontFileList* list = r->fonts;
  ASSERT_EQ(r->setDefaultFont("Japan1", "IPAGothic", 0), 1);
  ASSERT_EQ(r->setDefaultFont(nullptr, "WenQuanYi Zen Hei", 0), 1);
  for (const FontFileEntry& f : list->files) EXPECT_EQ(f.face, nullptr) << f.path.get();
  std::unique_ptr<GlobalResources> copy(static_cast<GlobalResources*>(r->makeCopy()));
  ASSERT_NE(copy, nullptr);

  // A file sorted before both moves their entries up.
  ASSERT_GE(list->addName("DejaVu Sans", sans.c_str(), 0, 1), 0);
  FontFace* japan = r->defaultFont("JAPAN1", 0);
  ASSERT_NE(japan, nullptr);
  EXPECT_NE(japan->ftFace, nullptr);
  EXPECT_EQ(japan, r->acquireFontFace("IPAGothic"));
  EXPECT_EQ(japan->refCount, 2);  // the slot's use and ours
  EXPECT_EQ(r->defaultFont("Japan1", 0), japan);  // opened once
  FontFace* general = r->defaultFont("GB1", 0);  // no GB1 slot: the general one
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(general, r->acquireFontFace("WenQuanYi Zen Hei"));
  EXPECT_EQ(r->defaultFont(nullptr, 1), nullptr);  // no fixed-pitch default
  FontFace* sansFace = r->acquireFontFace("DejaVu Sans");
  EXPECT_NE(sansFace, japan);
  EXPECT_NE(sansFace, general);

  // The original's face is freed below and its address may then hold the
  // copy's face: what tells them apart is the FreeType library each opens in.
  ASSERT_NE(japan->ftFace, nullptr);
  const FT_Library originalLibrary = japan->ftFace->glyph->library;
  EXPECT_EQ(originalLibrary, list->library);

  // Replacing a slot gives back the old face's use; the new file opens later.
  r->releaseFontFace("IPAGothic");
  ASSERT_EQ(r->setDefaultFont("Japan1", "DejaVu Sans", 0), 1);
  EXPECT_EQ(r->defaultFont("Japan1", 0), sansFace);

  // The copy's defaults open in its own library, unaffected by the above.
  for (const FontFileEntry& f : copy->fonts->files) EXPECT_EQ(f.face, nullptr);
  FontFace* copied = copy->defaultFont("Japan1", 0);
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied->ftFace, nullptr);
  EXPECT_NE(copied->ftFace->glyph->library, originalLibrary);
  EXPECT_EQ(copied->ftFace->glyph->library, copy->fonts->library);
  EXPECT_EQ(copied, copy->acquireFontFace("IPAGothic"));
}

TEST(GlobalResources, DocumentCopyIsIsolated) {
  const std::string sans = testfonts::fontFile("DejaVuSans.ttf");
  const std::string ipa = testfonts::fontFile("ipag.ttf");
  if (sans.empty() || ipa.empty()) GTEST_SKIP() << "font packages missing";
  std::unique_ptr<GlobalResources> global(registryOf({sans, ipa}));
  ASSERT_EQ(global->setDefaultFont("Japan1", "IPAGothic", 0), 1);
  global->setCMapsPath((std::string(VEX_RESOURCE_DIR) + "/cmap_resources.bin").c_str(),
                       (std::string(VEX_RESOURCE_DIR) + "/unicode_maps.bin").c_str());
  std::unique_ptr<GlobalResources> copy(static_cast<GlobalResources*>(global->makeCopy()));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->fonts, nullptr);
  EXPECT_NE(copy->fonts->library, global->fonts->library);
  FontFace* d = copy->defaultFont("Japan1", 0);
  ASSERT_NE(d, nullptr);
  EXPECT_NE(d, global->defaultFont("Japan1", 0));  // reopened in the copy's library
  EXPECT_NE(d->ftFace, nullptr);

  // Later settings of the global registry do not reach the copy.
  EXPECT_EQ(global->fontfileListStart(), 0);
  global->setCMapsPath(nullptr, nullptr);
  EXPECT_EQ(global->getFaceCount(), 0);
  EXPECT_EQ(global->acquireFontFace("DejaVu Sans"), nullptr);
  FontFace* f = copy->acquireFontFace("dejavu sans");
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->ftFace, nullptr);
  EXPECT_GT(copy->getFaceCount(), 4);
  CMap* m = copy->getCMap("UniJIS-UCS2-H");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->lookup(0x3042), 843);  // HIRAGANA LETTER A (842 is the small a)
  copy->releaseCMap(m);
  EXPECT_EQ(global->getCMap("UniJIS-UCS2-H"), nullptr);

  // A registry without a list answers nothing.
  GlobalResources empty;
  EXPECT_EQ(empty.getFaceCount(), 0);
  EXPECT_EQ(empty.acquireFontFace("DejaVu Sans"), nullptr);
  EXPECT_EQ(empty.setDefaultFont(nullptr, "DejaVu Sans", 0), 0);
  EXPECT_EQ(empty.fontfileMapping("a", "b"), 0);
  EXPECT_EQ(empty.setAnnotFont("a"), 0);
  EXPECT_EQ(empty.getCMap("H"), nullptr);
  empty.fontfileListAdd(sans.c_str());
  empty.fontfileListEnd();
  std::unique_ptr<GlobalResourcesBase> emptyCopy(empty.makeCopy());
  EXPECT_EQ(emptyCopy->acquireFontFace("DejaVu Sans"), nullptr);
}

}  // namespace
}  // namespace vex
