/*
 * Prepares an EngineContext with the services, the global font registry and the resource files
 * found relative to the running executable. An empty resource path means the location is unknown,
 * and the steps that need files are then skipped.
 */
#include "page_engine.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "fonts/outline/std_font_files.h"
#include "fonts/outline/std_outlines.h"
#include "fonts/registry/global_instance.h"
#include "forms/form_services_impl.h"

namespace vex {

namespace {

// build/<tree>/resources beside build/<tree>/tools/vexdoc, or "".
std::string resourceDir() {
  char exe[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<size_t>(n));
  // Drops the file name and its folder: "/b/x/tools/vexdoc" becomes "/b/x".
  for (int up = 0; up < 2; ++up) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    path.resize(slash);
  }
  return path + "/resources";
}

}  // namespace

void setupPageEngine(EngineContext* engine, bool withOutlines) {
  installEngineServices(&engine->services);
  GlobalResources& global = globalResources();
  const std::string dir = resourceDir();
  const std::string cmaps = dir + "/cmap_resources.bin", umaps = dir + "/unicode_maps.bin";
  // The two maps are set together or not at all.
  if (!dir.empty() && access(cmaps.c_str(), R_OK) == 0 && access(umaps.c_str(), R_OK) == 0)
    global.setCMapsPath(cmaps.c_str(), umaps.c_str());
  engine->registry = &global;
  if (withOutlines && !dir.empty()) deferStdFontOutlineDir((dir + "/stdfonts").c_str());
}

bool loadStdFontOutline(int32_t index) {
  const std::string dir = resourceDir();
  // The range check must come before index is used in the file table.
  if (dir.empty() || index < 0 || index >= kStdFontFileCount) return false;
  const std::string path = dir + "/stdfonts/" + stdFontFiles()[index].fileName;
  return loadStdFontOutlines(index, path.c_str()) != 0;
}

}  // namespace vex
