// Helpers shared by the JBIG2 tests: file-to-embedded conversion, decoding
// every page, page hashes, PBM reading and hand-made segments.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "filters/jbig2/jbig2_decoder.h"
#include "filters/jbig2/jbig2_file.h"
#include "test_support.h"

namespace vex {

namespace jbig2test {

using Bytes = std::vector<uint8_t>;

// Tests compare and hash rows as raw bytes, so two equal pages match only if rows holds exactly
// strideOf(width) * height bytes with the padding bits cleared.
struct Page {
  uint32_t width = 0, height = 0;
  Bytes rows;  // stride bytes per row, 1 = black, bits past the width 0
};

inline uint32_t strideOf(uint32_t width) { return (width + 7) / 8; }

// Clears the bits past the width in every row.
inline void maskPadding(Page* p) {
  uint32_t stride = strideOf(p->width);
  // Needed because a width that is a multiple of 8 has no padding: the mask below would come out
  // as 0x00 and wipe eight real pixels per row.
  if (!(p->width & 7)) return;
  // For width 25 the stride is 4 and 0xFF00 >> 1 is 0x7F80, whose low byte 0x80 keeps just the one
  // pixel in the last byte.
  for (uint32_t y = 0; y < p->height; y++) p->rows[(size_t)y * stride + stride - 1] &= (uint8_t)(0xFF00 >> (p->width & 7));
}

// FNV-1a: the XOR comes before the multiply, and the stored fixture hashes depend on that order.
// Width and height are not hashed.
inline uint64_t fnv64(const Bytes& b) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t c : b) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

inline Page pageOf(const Jbig2Bitmap* b) {
  Page p;
  p.width = b->width;
  p.height = b->height;
  // The rows are copied, so the page outlives the bitmap. The bitmap's stride must equal
  // strideOf(width), since masking and comparing step by that.
  p.rows.assign(b->rows, b->rows + (size_t)b->stride * b->height);
  maskPadding(&p);
  return p;
}

inline Bytes toEmbedded(const Bytes& file) {
  uint32_t n = 0;
  uint8_t* p = jbig2FileToEmbedded(file.data(), (uint32_t)file.size(), &n);
  Bytes out;
  if (p) out.assign(p, p + n);
  memFree(p);
  return out;
}

inline void splitGlobals(const Bytes& embedded, Bytes* globals, Bytes* page) {
  uint8_t *g = nullptr, *p = nullptr;
  uint32_t gn = 0, pn = 0;
  // When the split fails, both outputs keep what they held, so callers pass empty vectors and test
  // for an empty globals.
  if (jbig2SplitGlobals(embedded.data(), (uint32_t)embedded.size(), &g, &gn, &p, &pn)) {
    globals->assign(g, g + gn);
    page->assign(p, p + pn);
  }
  memFree(g);
  memFree(p);
}

// Every completed page; false when decoding failed.
inline bool decodePages(const Bytes& data, const Bytes& globals, std::vector<Page>* pages) {
  Jbig2Decoder d;
  bool ok = d.decode(data.data(), (uint32_t)data.size(), globals.empty() ? nullptr : globals.data(),
                     (uint32_t)globals.size());
  // Pages are appended to what the vector already holds, and nothing is added on failure.
  for (uint32_t i = 0; ok && i < d.completedPageCount(); i++) pages->push_back(pageOf(d.completedPage(i)));
  return ok;
}

// Pages of a binary PBM file with one or more images.
inline std::vector<Page> readPbm(const Bytes& d) {
  std::vector<Page> pages;
  size_t pos = 0;
  while (pos + 2 < d.size() && d[pos] == 'P' && d[pos + 1] == '4') {
    size_t p = pos + 2;
    uint32_t fields[2];
    for (int i = 0; i < 2; i++) {
      while (p < d.size() && std::strchr(" \t\r\n", d[p])) p++;
      uint32_t v = 0;
      while (p < d.size() && d[p] >= '0' && d[p] <= '9') v = v * 10 + (d[p++] - '0');
      fields[i] = v;
    }
    // Exactly one byte separates the height from the raster; skipping more could swallow pixel
    // data that looks like whitespace.
    p++;
    Page pg;
    pg.width = fields[0];
    pg.height = fields[1];
    size_t n = (size_t)strideOf(pg.width) * pg.height;
    // A cut-off image ends the reading, and the complete ones before it are still returned.
    if (p + n > d.size()) break;
    pg.rows.assign(d.begin() + p, d.begin() + p + n);
    maskPadding(&pg);
    pages.push_back(pg);
    pos = p + n;
  }
  return pages;
}

inline void put32(Bytes* b, uint32_t v) {
  for (int i = 3; i >= 0; i--) b->push_back((uint8_t)(v >> (8 * i)));
}

// One segment in the embedded organisation (short forms of the referred-to
// count and page association).
inline Bytes segment(uint32_t number, uint8_t type, const std::vector<uint8_t>& referred, uint8_t page,
                     const Bytes& data, uint32_t dataLength = 0xFFFFFFFEu) {
  Bytes b;
  put32(&b, number);
  b.push_back(type);
  // The count sits in the top three bits, so two references give 0x40; this short form holds at
  // most four.
  b.push_back((uint8_t)(referred.size() << 5));
  for (uint8_t r : referred) b.push_back(r);
  b.push_back(page);
  // 0xFFFFFFFE stands for the real size, which leaves 0xFFFFFFFF free to be written as an unknown
  // length.
  put32(&b, dataLength == 0xFFFFFFFEu ? (uint32_t)data.size() : dataLength);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

inline Bytes pageInfo(uint32_t w, uint32_t h, uint8_t flags = 0, uint16_t striping = 0) {
  Bytes d;
  put32(&d, w);
  put32(&d, h);
  put32(&d, 0);
  put32(&d, 0);
  d.push_back(flags);
  d.push_back((uint8_t)(striping >> 8));
  d.push_back((uint8_t)striping);
  return d;
}

inline Bytes regionInfo(uint32_t w, uint32_t h, int32_t x, int32_t y, uint8_t op = 0) {
  Bytes d;
  put32(&d, w);
  put32(&d, h);
  // Negative positions go out as two's complement: -6 becomes FF FF FF FA.
  put32(&d, (uint32_t)x);
  put32(&d, (uint32_t)y);
  d.push_back(op);
  return d;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace jbig2test

}  // namespace vex
