/*
 * Gives filter tests their input buffers, collects what a filter produces, and parses image files
 * into plain structs that tests can compare. The TIFF and PNG readers load a whole file and then
 * walk its directory or chunks by offset, while the PNM reader takes bytes already in memory.
 * Parsing failures come back as false, and the output struct may be partly filled by then.
 */
#include "filter_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "base/mem.h"
#include "filters/stream_filter.h"
#include "test_support.h"

namespace vex {

namespace filtertest {

uint8_t* memCopy(const Bytes& data) {
  // The extra byte keeps the request above zero for empty data. The copy is skipped then, because
  // an empty vector may hand memcpy a null pointer.
  uint8_t* p = static_cast<uint8_t*>(memAlloc(data.size() + 1));
  if (!data.empty()) std::memcpy(p, data.data(), data.size());
  return p;
}

uint8_t* memCopy(const std::string& text) { return memCopy(fromString(text)); }

Bytes fromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A short read does not end the loop; only zero or a negative count does. The limit is tested
// before each read, so the result can pass it: chunk 1000 and limit 2500 can return 3000 bytes.
Bytes drain(StreamFilter* filter, int32_t chunk, size_t limit) {
  Bytes out;
  std::vector<uint8_t> buf(static_cast<size_t>(chunk));
  while (out.size() < limit) {
    int32_t got = filter->read(buf.data(), chunk);
    if (got <= 0) break;
    out.insert(out.end(), buf.begin(), buf.begin() + got);
  }
  return out;
}

namespace {

// Holds a reference, so the bytes must outlive the cursor. Reads past the end give 0, which lets
// bad offsets through without touching memory outside the file.
struct TiffCursor {
  const Bytes& d;
  bool little;
  uint32_t u16(size_t at) const {
    if (at + 2 > d.size()) return 0;
    return little ? d[at] | d[at + 1] << 8 : d[at] << 8 | d[at + 1];
  }
  uint32_t u32(size_t at) const {
    if (at + 4 > d.size()) return 0;
    // The top byte is widened to unsigned first, since shifting a promoted int of 128 or more by
    // 24 would overflow the sign bit.
    return little ? d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24
                  : static_cast<uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
  }
  // Values of an IFD entry (SHORT or LONG, inline or at an offset).
  std::vector<uint32_t> values(size_t entry) const {
    uint32_t type = u16(entry + 2), count = u32(entry + 4);
    size_t size = type == 3 ? 2 : 4;
    // Values totalling four bytes or less sit in the entry itself: two SHORTs are inline, three (6
    // bytes) are reached through an offset.
    size_t at = count * size <= 4 ? entry + 8 : u32(entry + 8);
    std::vector<uint32_t> v;
    // The cap bounds the work when a damaged count is huge.
    for (uint32_t i = 0; i < count && i < (1u << 20); ++i) v.push_back(size == 2 ? u16(at + 2 * i) : u32(at + 4 * i));
    return v;
  }
};

}  // namespace

bool readTiff(const std::string& path, TiffImage& out) {
  Bytes d;
  if (!testsupport::readFile(path, d) || d.size() < 8) return false;
  TiffCursor c{d, d[0] == 'I'};
  size_t ifd = c.u32(4);
  uint32_t n = c.u16(ifd);
  std::vector<uint32_t> offsets, counts;
  for (uint32_t i = 0; i < n; ++i) {
    // Entries are 12 bytes each after a 2-byte count, so with the directory at 8, entry 2 starts
    // at 34.
    size_t e = ifd + 2 + 12 * i;
    uint32_t tag = c.u16(e);
    std::vector<uint32_t> v = c.values(e);
    uint32_t first = v.empty() ? 0 : v[0];
    switch (tag) {
      case 256: out.width = first; break;
      case 257: out.height = first; break;
      case 258: out.bitsPerSample = first; break;
      case 259: out.compression = first; break;
      case 262: out.photometric = first; break;
      case 266: out.fillOrder = first; break;
      case 273: offsets = v; break;
      case 277: out.samplesPerPixel = first; break;
      case 278: out.rowsPerStrip = first; break;
      case 279: counts = v; break;
      case 292: out.t4Options = first; break;
      case 293: out.t6Options = first; break;
      case 317: out.predictor = first; break;
      default: break;
    }
  }
  if (offsets.size() != counts.size() || offsets.empty()) return false;
  // Waits until all entries are read, because it needs the final height.
  if (out.rowsPerStrip == 0 || out.rowsPerStrip > out.height) out.rowsPerStrip = out.height;
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (static_cast<size_t>(offsets[i]) + counts[i] > d.size()) return false;
    out.strips.emplace_back(d.begin() + offsets[i], d.begin() + offsets[i] + counts[i]);
  }
  return true;
}

bool readPng(const std::string& path, PngImage& out) {
  Bytes d;
  if (!testsupport::readFile(path, d) || d.size() < 8) return false;
  size_t at = 8;
  while (at + 8 <= d.size()) {
    uint32_t len = static_cast<uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
    std::string type(d.begin() + at + 4, d.begin() + at + 8);
    // A chunk takes 12 bytes besides its data: length, type and a checksum, which is skipped
    // unverified.
    if (at + 12 + len > d.size()) return false;
    const uint8_t* p = d.data() + at + 8;
    if (type == "IHDR") {
      out.width = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
      out.height = static_cast<uint32_t>(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7];
      out.bitDepth = p[8];
      out.colorType = p[9];
    } else if (type == "IDAT") {
      // Image data may be split over several chunks that form one zlib stream, so they are joined
      // in file order.
      out.idat.insert(out.idat.end(), p, p + len);
    }
    at += 12 + len;
  }
  return out.width != 0;
}

bool readPnm(const Bytes& f, PnmImage& out) {
  size_t at = 0;
  auto token = [&]() -> long {
    while (at < f.size()) {
      if (f[at] == '#') {
        while (at < f.size() && f[at] != '\n') ++at;
      } else if (isspace(f[at])) {
        ++at;
      } else {
        break;
      }
    }
    long v = 0;
    bool any = false;
    while (at < f.size() && isdigit(f[at])) {
      v = v * 10 + (f[at++] - '0');
      any = true;
    }
    // Without a digit the result is -1, which the range check after the header turns into a
    // failure.
    return any ? v : -1;
  };
  if (f.size() < 3 || f[0] != 'P') return false;
  char kind = static_cast<char>(f[1]);
  if (kind != '5' && kind != '6') return false;
  at = 2;
  out.width = static_cast<int>(token());
  out.height = static_cast<int>(token());
  out.maxval = static_cast<int>(token());
  ++at;  // the single white space after the header
  out.channels = kind == '5' ? 1 : 3;
  if (out.width <= 0 || out.height <= 0 || out.maxval <= 0) return false;
  out.pixels.assign(f.begin() + static_cast<long>(at), f.end());
  return true;
}

Bytes commandOutput(const std::string& cmd, bool* ok) {
  std::string s;
  int rc = testsupport::runCommand(cmd, &s);
  if (ok) *ok = rc == 0;
  return Bytes(s.begin(), s.end());
}

Bytes fixtureBytes(const std::string& path) {
  // EXPECT is used because ASSERT returns without a value, which a function returning Bytes cannot
  // do.
  Bytes b;
  EXPECT_TRUE(testsupport::readFile(testsupport::fixturePath(path), b)) << path;
  return b;
}

}  // namespace filtertest

}  // namespace vex
