/*
 * Finds installed fonts by walking a fixed list of folders, and runs the Python oracle scripts
 * through the shell. Folder order, then path order within a folder, decides which file fontFile
 * returns first. Missing folders add nothing, so callers get an empty list or name and can skip.
 */
#include "font_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "test_support.h"

namespace vex::testfonts {

namespace {

const char* const kDirs[] = {
    "/usr/share/fonts/truetype/dejavu",      "/usr/share/fonts/truetype/wqy",
    "/usr/share/fonts/opentype/ipafont-gothic", "/usr/share/fonts/opentype/fonts-hosny-amiri",
    "/usr/share/fonts/truetype/noto",
};

bool isFontFile(const std::filesystem::path& p) {
  const std::string e = p.extension().string();
  return e == ".ttf" || e == ".ttc" || e == ".otf";
}

}  // namespace

std::vector<std::string> systemFontFiles(bool sample) {
  const bool full = std::getenv("VEX_FULL_FONTS") != nullptr;
  std::vector<std::string> files;
  for (const char* dir : kDirs) {
    std::error_code ec;
    std::vector<std::string> here;
    // With ec, a missing folder or a failed step ends the loop instead of throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file() && isFontFile(it->path())) here.push_back(it->path().string());
    }
    std::sort(here.begin(), here.end());
    const bool thin = sample && !full && std::string(dir).find("noto") != std::string::npos;
    // Thinning counts within one folder: of 20 files, those at 0, 8 and 16 stay.
    for (size_t i = 0; i < here.size(); ++i) {
      if (!thin || i % 8 == 0) files.push_back(here[i]);
    }
  }
  return files;
}

std::string fontFile(const std::string& name) {
  for (const std::string& f : systemFontFiles(false)) {
    // The ending is compared on the whole path, so "Sans.ttf" would also match DejaVuSans.ttf. The
    // size test keeps the subtraction from wrapping.
    if (f.size() >= name.size() && f.compare(f.size() - name.size(), name.size(), name) == 0) return f;
  }
  return "";
}

bool runOracle(const std::string& script, const std::vector<std::string>& args, std::string* out) {
  std::string cmd = "/usr/bin/python3 " + testsupport::shellQuote(testsupport::fixturePath("fonts/" + script));
  for (const std::string& a : args) cmd += " " + testsupport::shellQuote(a);
  return testsupport::runCommand(cmd, out) == 0;
}

}  // namespace vex::testfonts
