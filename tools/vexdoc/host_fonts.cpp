/*
 * Registers font files from fixed system folders in the global registry, names the faces to fall
 * back on, and sets the annotation face. chooseAnnotFont only stores a name; setUpHostFonts reads
 * it during its first run, so the choice has to come before that.
 */
#include "host_fonts.h"

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fonts/outline/std_outlines.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"

namespace vex {

namespace {

// Font folders of the Debian packages tools/setup.sh installs.
const char* const kFontDirs[] = {
    "/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/wqy",        "/usr/share/fonts/opentype/ipafont-gothic",
};

// The match is case-sensitive and looks at the last dot only: "a.b.ttf" passes, "A.TTF" does not.
bool fontFile(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = name.substr(dot + 1);
  return ext == "ttf" || ext == "otf" || ext == "ttc";
}

bool hostFontsDone = false;

std::string& annotFontChoice() {
  static std::string name = kDefaultAnnotFont;
  return name;
}

// Registers this machine's font files; false when the font list cannot be
// started.
bool registerHostFonts() {
  GlobalResources& g = globalResources();
  deferStdFontOutlineDir(VEX_RESOURCE_DIR "/stdfonts");
  g.setCMapsPath(VEX_RESOURCE_DIR "/cmap_resources.bin", VEX_RESOURCE_DIR "/unicode_maps.bin");
  if (g.fontfileListStart() != 0) return false;
  for (const char* dir : kFontDirs) {
    DIR* d = opendir(dir);
    // A folder that is not there is passed over, so a machine with only some of the fonts still
    // registers those.
    if (d == nullptr) continue;
    std::vector<std::string> files;
    while (const dirent* e = readdir(d))
      if (fontFile(e->d_name)) files.push_back(std::string(dir) + "/" + e->d_name);
    closedir(d);
    // readdir gives names in no fixed order; sorting makes the registration order the same on
    // every run.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) g.fontfileListAdd(f.c_str());
  }
  g.fontfileListEnd();
  // Fonts neither embedded nor registered nor standard draw in these.
  g.setDefaultFont(nullptr, "Nimbus Sans", 0);
  g.setDefaultFont(nullptr, "Nimbus Mono PS", 1);
  for (const char* ordering : {"GB1", "CNS1", "Korea1"}) {
    g.setDefaultFont(ordering, "WenQuanYi Zen Hei", 0);
    g.setDefaultFont(ordering, "WenQuanYi Zen Hei Mono", 1);
  }
  // Both Japanese defaults name the same face, unlike the orderings above, which have a separate
  // one for the last argument 1.
  g.setDefaultFont("Japan1", "IPAGothic", 0);
  g.setDefaultFont("Japan1", "IPAGothic", 1);
  return true;
}

}  // namespace

void chooseAnnotFont(const std::string& name) { annotFontChoice() = name; }

bool hostFontsSetUp() { return hostFontsDone; }

bool setUpHostFonts() {
  static bool annotFontSet = false;
  if (hostFontsDone) return annotFontSet;
  // Set before the work, so a failed first run is not tried again: later calls return the stored
  // false.
  hostFontsDone = true;
  annotFontSet = registerHostFonts() && globalResources().setAnnotFont(annotFontChoice().c_str()) != 0;
  return annotFontSet;
}

}  // namespace vex
