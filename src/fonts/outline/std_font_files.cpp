/*
 * Names the outline file of each standard font and loads them all from one folder. The position in
 * the table is also the slot index given to loadStdFontOutlines, which ties the two functions
 * together.
 */
#include "fonts/outline/std_font_files.h"

#include <string>

#include "fonts/outline/std_outlines.h"

namespace vex {

const StdFontFile* stdFontFiles() {
  // Reordering rows would load a font's outlines into another font's slot.
  static const StdFontFile kFiles[kStdFontFileCount] = {
      {"Courier.stdfont", "NimbusMonoPS-Regular"},
      {"Courier-Bold.stdfont", "NimbusMonoPS-Bold"},
      {"Courier-BoldOblique.stdfont", "NimbusMonoPS-BoldItalic"},
      {"Courier-Oblique.stdfont", "NimbusMonoPS-Italic"},
      {"Helvetica.stdfont", "NimbusSans-Regular"},
      {"Helvetica-Bold.stdfont", "NimbusSans-Bold"},
      {"Helvetica-BoldOblique.stdfont", "NimbusSans-BoldItalic"},
      {"Helvetica-Oblique.stdfont", "NimbusSans-Italic"},
      {"Symbol.stdfont", "StandardSymbolsPS"},
      {"Times-Roman.stdfont", "NimbusRoman-Regular"},
      {"Times-Bold.stdfont", "NimbusRoman-Bold"},
      {"Times-BoldItalic.stdfont", "NimbusRoman-BoldItalic"},
      {"Times-Italic.stdfont", "NimbusRoman-Italic"},
      {"ZapfDingbats.stdfont", "D050000L"},
  };
  return kFiles;
}

int32_t loadStdFontOutlineDir(const char* dir) {
  if (dir == nullptr) return 0;
  int32_t loaded = 0;
  for (int32_t i = 0; i < kStdFontFileCount; ++i) {
    const std::string path = std::string(dir) + "/" + stdFontFiles()[i].fileName;
    // Adds 1 for a slot filled now or earlier and 0 for a failed file, which does not stop the
    // others.
    loaded += loadStdFontOutlines(i, path.c_str());
  }
  return loaded;
}

}  // namespace vex
