// Writes the RGB output-intent profile the engine embeds for PDF/A output:
// an ICC version 2.1 display profile (matrix/TRC) of the Adobe RGB (1998)
// colour space, built from its published primaries, white point and gamma.
//
//   make_icc_profile --icc FILE      the profile itself
//   make_icc_profile --cpp FILE      a C++ source with the zlib-compressed
//                                    profile (src/writer/output_intent_profile.cpp)
//
// Colorants are adapted from the D65 white point to the D50 profile
// connection space with the Bradford transform, as ICC v2 requires.
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <array>
#include <string>
#include <vector>

namespace {

struct Bytes {
  std::vector<uint8_t> v;
  void u8(uint8_t x) { v.push_back(x); }
  void u16(uint16_t x) {
    u8(static_cast<uint8_t>(x >> 8));
    u8(static_cast<uint8_t>(x));
  }
  void u32(uint32_t x) {
    u16(static_cast<uint16_t>(x >> 16));
    u16(static_cast<uint16_t>(x));
  }
  void sig(const char* s) {
    for (int i = 0; i < 4; i++) u8(static_cast<uint8_t>(s[i]));
  }
  void s15f16(double d) { u32(static_cast<uint32_t>(static_cast<int32_t>(std::lround(d * 65536.0)))); }
  void pad4() {
    while (v.size() % 4) u8(0);
  }
  void put32At(size_t at, uint32_t x) {
    for (int i = 0; i < 4; i++) v[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
  }
};

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 mul(const Mat3& m, const Vec3& x) {
  return {m[0][0] * x[0] + m[0][1] * x[1] + m[0][2] * x[2], m[1][0] * x[0] + m[1][1] * x[1] + m[1][2] * x[2],
          m[2][0] * x[0] + m[2][1] * x[1] + m[2][2] * x[2]};
}

Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 r{};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

Mat3 inverse(const Mat3& m) {
  double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Mat3 r{};
  r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return r;
}

Vec3 xyToXYZ(double x, double y) { return {x / y, 1.0, (1.0 - x - y) / y}; }

// The colorant matrix (columns R, G, B) of an RGB space under its own white,
// adapted to D50 with the Bradford cone response.
Mat3 colorantsD50(const Vec3 primaries[3], const Vec3& white) {
  Mat3 p{};
  for (int c = 0; c < 3; c++)
    for (int r = 0; r < 3; r++) p[r][c] = primaries[c][r];
  Vec3 s = mul(inverse(p), white);
  Mat3 m{};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) m[r][c] = p[r][c] * s[c];
  const Mat3 bradford = {Vec3{0.8951, 0.2664, -0.1614}, Vec3{-0.7502, 1.7135, 0.0367}, Vec3{0.0389, -0.0685, 1.0296}};
  const Vec3 d50 = {0.9642, 1.0, 0.8249};
  Vec3 src = mul(bradford, white), dst = mul(bradford, d50);
  Mat3 scale = {Vec3{dst[0] / src[0], 0, 0}, Vec3{0, dst[1] / src[1], 0}, Vec3{0, 0, dst[2] / src[2]}};
  Mat3 adapt = mul(inverse(bradford), mul(scale, bradford));
  return mul(adapt, m);
}

void xyzTag(Bytes* b, const Vec3& v) {
  b->sig("XYZ ");
  b->u32(0);
  for (double d : v) b->s15f16(d);
}

void textDescTag(Bytes* b, const char* text) {
  const uint32_t n = static_cast<uint32_t>(strlen(text)) + 1;
  b->sig("desc");
  b->u32(0);
  b->u32(n);
  for (uint32_t i = 0; i < n; i++) b->u8(static_cast<uint8_t>(text[i]));
  b->u32(0);  // Unicode language code
  b->u32(0);  // Unicode count
  b->u16(0);  // ScriptCode code
  b->u8(0);   // ScriptCode count
  for (int i = 0; i < 67; i++) b->u8(0);
}

void textTag(Bytes* b, const char* text) {
  b->sig("text");
  b->u32(0);
  for (const char* p = text; *p; p++) b->u8(static_cast<uint8_t>(*p));
  b->u8(0);
}

void gammaTag(Bytes* b, double gamma) {
  b->sig("curv");
  b->u32(0);
  b->u32(1);
  b->u16(static_cast<uint16_t>(std::lround(gamma * 256.0)));  // u8Fixed8
}

std::vector<uint8_t> buildProfile() {
  // Adobe RGB (1998): primaries, D65 white, gamma 2 51/256 (563/256).
  const Vec3 primaries[3] = {xyToXYZ(0.64, 0.33), xyToXYZ(0.21, 0.71), xyToXYZ(0.15, 0.06)};
  const Vec3 white = xyToXYZ(0.3127, 0.3290);
  const double gamma = 563.0 / 256.0;
  Mat3 m = colorantsD50(primaries, white);

  struct Tag {
    const char* sig;
    Bytes data;
  };
  std::vector<Tag> tags(9);
  tags[0].sig = "desc";
  textDescTag(&tags[0].data, "Adobe RGB (1998)");
  tags[1].sig = "cprt";
  textTag(&tags[1].data, "No copyright, use freely");
  tags[2].sig = "wtpt";
  xyzTag(&tags[2].data, Vec3{0.9642, 1.0, 0.8249});
  const char* xyzSigs[3] = {"rXYZ", "gXYZ", "bXYZ"};
  for (int c = 0; c < 3; c++) {
    tags[3 + c].sig = xyzSigs[c];
    xyzTag(&tags[3 + c].data, Vec3{m[0][c], m[1][c], m[2][c]});
  }
  const char* trcSigs[3] = {"rTRC", "gTRC", "bTRC"};
  for (int c = 0; c < 3; c++) {
    tags[6 + c].sig = trcSigs[c];
    gammaTag(&tags[6 + c].data, gamma);
  }

  Bytes out;
  out.v.assign(128, 0);
  out.u32(static_cast<uint32_t>(tags.size()));
  const size_t tableAt = out.v.size();
  out.v.resize(tableAt + 12 * tags.size());
  out.pad4();
  // The three TRC tags share one data block, as their curves are equal.
  uint32_t trcOffset = 0, trcSize = 0;
  for (size_t i = 0; i < tags.size(); i++) {
    uint32_t offset, size;
    if (i >= 6 && trcOffset != 0) {
      offset = trcOffset;
      size = trcSize;
    } else {
      out.pad4();
      offset = static_cast<uint32_t>(out.v.size());
      size = static_cast<uint32_t>(tags[i].data.v.size());
      out.v.insert(out.v.end(), tags[i].data.v.begin(), tags[i].data.v.end());
      if (i == 6) {
        trcOffset = offset;
        trcSize = size;
      }
    }
    const size_t at = tableAt + 12 * i;
    for (int k = 0; k < 4; k++) out.v[at + k] = static_cast<uint8_t>(tags[i].sig[k]);
    out.put32At(at + 4, offset);
    out.put32At(at + 8, size);
  }
  out.pad4();

  // Header.
  Bytes h;
  h.u32(static_cast<uint32_t>(out.v.size()));
  h.u32(0);           // preferred CMM: none
  h.u32(0x02100000);  // version 2.1.0
  h.sig("mntr");
  h.sig("RGB ");
  h.sig("XYZ ");
  for (int i = 0; i < 6; i++) h.u16(0);  // date: none
  h.sig("acsp");
  h.u32(0);  // platform
  h.u32(0);  // flags
  h.u32(0);  // manufacturer
  h.u32(0);  // model
  h.u32(0);  // attributes
  h.u32(0);
  h.u32(0);  // rendering intent: perceptual
  h.s15f16(0.9642);
  h.s15f16(1.0);
  h.s15f16(0.8249);
  h.u32(0);  // creator
  std::memcpy(out.v.data(), h.v.data(), h.v.size());
  return out.v;
}

std::vector<uint8_t> compress(const std::vector<uint8_t>& in) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 14, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 16);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(out.size() - zs.avail_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) out.clear();
  return out;
}

bool writeAll(const std::string& path, const void* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

bool writeSource(const std::string& path, const std::vector<uint8_t>& raw, const std::vector<uint8_t>& packed) {
  std::string s =
      "// Generated by tools/icc/make_icc_profile --cpp: the Adobe RGB (1998)\n"
      "// display profile (ICC 2.1, matrix/TRC), zlib-compressed. Do not edit.\n"
      "#include \"writer/output_intent_profile.h\"\n\n"
      "const uint8_t kOutputIntentProfile[] = {";
  for (size_t i = 0; i < packed.size(); i++) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s0x%02X", i % 12 == 0 ? "\n    " : " ", packed[i]);
    s += buf;
    if (i + 1 < packed.size()) s += ",";
  }
  s += "\n};\n\nconst int32_t kOutputIntentProfileLength = " + std::to_string(packed.size()) + ";\n";
  s += "const int32_t kOutputIntentProfileRawLength = " + std::to_string(raw.size()) + ";\n";
  return writeAll(path, s.data(), s.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "--icc") != 0 && std::strcmp(argv[1], "--cpp") != 0)) {
    std::fprintf(stderr, "usage: make_icc_profile --icc FILE | --cpp FILE\n");
    return 2;
  }
  std::vector<uint8_t> profile = buildProfile();
  bool ok;
  if (std::strcmp(argv[1], "--icc") == 0) {
    ok = writeAll(argv[2], profile.data(), profile.size());
  } else {
    std::vector<uint8_t> packed = compress(profile);
    ok = !packed.empty() && writeSource(argv[2], profile, packed);
  }
  if (!ok) {
    std::fprintf(stderr, "make_icc_profile: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
