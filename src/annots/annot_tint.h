// The library-wide tint laid over Link annotations with an action and over
// widgets when they are drawn (0xAARRGGBB; an alpha of 0 draws none), set
// by the application through its Global settings.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/geometry.h"

namespace vex {

class RenderDevice;

constexpr uint32_t ANNOT_TINT_DEFAULT = 0x200040FFu;

extern std::atomic<uint32_t> annotTintColor;

// Fills target (user space under the device's current CTM) with the tint.
void tintAnnotRect(RenderDevice* device, const FixedRect& target);

}  // namespace vex
