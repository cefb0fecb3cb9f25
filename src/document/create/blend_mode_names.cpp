// The blend-mode name table.
#include "document/create/blend_mode_names.h"

#include <cstring>

namespace vex {

namespace {

struct BlendModeEntry {
  const char* name;
  int32_t number;
};

// In this order: index 0 and 1 both give 1, every later index is its number.
constexpr BlendModeEntry kBlendModes[17] = {
    {"Normal", 1},      {"Compatible", 1}, {"Multiply", 2},  {"Screen", 3},      {"Overlay", 4},     {"Darken", 5},
    {"Lighten", 6},     {"ColorDodge", 7}, {"ColorBurn", 8}, {"HardLight", 9},   {"SoftLight", 10},  {"Difference", 11},
    {"Exclusion", 12},  {"Hue", 13},       {"Saturation", 14}, {"Color", 15},    {"Luminosity", 16},
};

}  // namespace

int32_t blendModeFromName(const char* name) {
  if (name == nullptr) return 0;
  for (const BlendModeEntry& e : kBlendModes) {
    if (std::strcmp(e.name, name) == 0) return e.number;
  }
  return 0;
}

const char* blendModeName(int32_t mode) { return mode >= 2 && mode <= 16 ? kBlendModes[mode].name : "Normal"; }

}  // namespace vex
