// Writes the CMYK table the engine loads for DeviceCMYK: 17^4 grid points of
// R, G, B as 16-bit little-endian numbers (501126 bytes, K varying fastest,
// then Y, M, C), converted from a CMYK ICC profile to sRGB through lcms2
// with the relative colorimetric intent and black point compensation.
//
//   make_cmyk_table PROFILE.icc OUT
//
// Grid point i of an axis stands for the component value 16i - 1 on the
// 0-255 scale (point 0 for 0), as the engine's lookup places it.
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_cmyk_table PROFILE.icc OUT\n");
    return 2;
  }
  cmsHPROFILE cmyk = cmsOpenProfileFromFile(argv[1], "r");
  if (cmyk == nullptr || cmsGetColorSpace(cmyk) != cmsSigCmykData) {
    std::fprintf(stderr, "make_cmyk_table: %s is not a CMYK profile\n", argv[1]);
    return 1;
  }
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // Floating point throughout, as transicc computes: a 16-bit transform
  // would go through a device link of its own coarser grid.
  cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_FLT, srgb, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
  if (t == nullptr) {
    std::fprintf(stderr, "make_cmyk_table: no transform\n");
    return 1;
  }
  constexpr int kPoints = 17;
  // Ink in percent for the float transform.
  auto level = [](int i) { return static_cast<float>((i == 0 ? 0 : 16 * i - 1) * 100.0 / 255.0); };
  std::vector<uint8_t> table;
  table.reserve(static_cast<size_t>(kPoints) * kPoints * kPoints * kPoints * 6);
  for (int c = 0; c < kPoints; ++c) {
    for (int m = 0; m < kPoints; ++m) {
      for (int y = 0; y < kPoints; ++y) {
        for (int k = 0; k < kPoints; ++k) {
          const float in[4] = {level(c), level(m), level(y), level(k)};
          float rgb[3];
          cmsDoTransform(t, in, rgb, 1);
          for (float f : rgb) {
            // Outside the sRGB gamut the channel is clipped.
            const double x = f < 0 ? 0 : f > 1 ? 1 : f;
            const uint16_t v = static_cast<uint16_t>(std::lround(x * 65535.0));
            table.push_back(static_cast<uint8_t>(v));
            table.push_back(static_cast<uint8_t>(v >> 8));
          }
        }
      }
    }
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(srgb);
  cmsCloseProfile(cmyk);
  FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr || std::fwrite(table.data(), 1, table.size(), f) != table.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_cmyk_table: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
