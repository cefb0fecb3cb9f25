#include "png_out.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "api/safe_file_writer.h"

namespace vex {

namespace {

// A rendered page is mostly paper: whole rows equal to the row above, runs of
// one colour, and a little anti-aliased ink. A general deflate (even its
// fastest level) hashes every byte and spent about half of a text page's
// render time; this encoder only looks for the two repeats such pictures are
// made of (the row above, the pixel before) and codes them with the fixed
// Huffman codes. The file is a little larger; the pixels are the same.

constexpr int32_t kMinMatch = 4;
constexpr int32_t kMaxMatch = 258;
constexpr int32_t kWindow = 32768;

// Bit-reversed fixed Huffman codes of the literal/length alphabet.
struct FixedCodes {
  uint16_t code[288];
  uint8_t bits[288];
  uint16_t distCode[30];
  FixedCodes() {
    for (int v = 0; v < 288; ++v) {
      uint32_t c;
      int n;
      if (v < 144) c = 0x30 + v, n = 8;
      else if (v < 256) c = 0x190 + (v - 144), n = 9;
      else if (v < 280) c = v - 256, n = 7;
      else c = 0xC0 + (v - 280), n = 8;
      code[v] = static_cast<uint16_t>(reverse(c, n));
      bits[v] = static_cast<uint8_t>(n);
    }
    for (int d = 0; d < 30; ++d) distCode[d] = static_cast<uint16_t>(reverse(static_cast<uint32_t>(d), 5));
  }
  static uint32_t reverse(uint32_t c, int n) {
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((c >> i) & 1u) << (n - 1 - i);
    return r;
  }
};

const FixedCodes& fixedCodes() {
  static const FixedCodes codes;
  return codes;
}

const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class DeflateWriter {
 public:
  explicit DeflateWriter(std::vector<uint8_t>* out) : out_(out), codes_(fixedCodes()) {
    out_->push_back(0x78);  // zlib header: deflate, 32 KiB window
    out_->push_back(0x01);
    put(1, 1);  // the one and final block
    put(1, 2);  // fixed codes
  }

  void literal(uint8_t v) { put(codes_.code[v], codes_.bits[v]); }

  // A repeat of `len` bytes (any length) from `dist` bytes back.
  void match(int32_t len, int32_t dist) {
    int dc = 0;
    while (dc < 29 && kDistBase[dc + 1] <= dist) ++dc;
    while (len > 0) {
      int32_t piece = std::min(len, kMaxMatch);
      // A piece leaves at least a whole match (three bytes) or nothing.
      if (len - piece > 0 && len - piece < 3) piece = len - 3;
      int lc = 0;
      while (lc < 28 && kLengthBase[lc + 1] <= piece) ++lc;
      put(codes_.code[257 + lc], codes_.bits[257 + lc]);
      if (kLengthExtra[lc] != 0) put(static_cast<uint32_t>(piece - kLengthBase[lc]), kLengthExtra[lc]);
      put(codes_.distCode[dc], 5);
      if (kDistExtra[dc] != 0) put(static_cast<uint32_t>(dist - kDistBase[dc]), kDistExtra[dc]);
      len -= piece;
    }
  }

  void finish(uint32_t adler) {
    put(codes_.code[256], codes_.bits[256]);
    while (count_ > 0) {
      out_->push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      count_ = count_ > 8 ? count_ - 8 : 0;
    }
    for (int s = 24; s >= 0; s -= 8) out_->push_back(static_cast<uint8_t>(adler >> s));
  }

 private:
  void put(uint32_t bits, int n) {
    acc_ |= static_cast<uint64_t>(bits) << count_;
    count_ += n;
    if (count_ >= 32) {
      const size_t at = out_->size();
      out_->resize(at + 4);
      for (int i = 0; i < 4; ++i) (*out_)[at + i] = static_cast<uint8_t>(acc_ >> (8 * i));
      acc_ >>= 32;
      count_ -= 32;
    }
  }

  std::vector<uint8_t>* out_;
  const FixedCodes& codes_;
  uint64_t acc_ = 0;
  int count_ = 0;
};

// Length of the common start of a and b, at most n bytes (the two may overlap).
int32_t commonLength(const uint8_t* a, const uint8_t* b, int32_t n) {
  int32_t k = 0;
  while (k + 8 <= n) {
    uint64_t x, y;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x != y) return k + (__builtin_ctzll(x ^ y) >> 3);
    k += 8;
  }
  while (k < n && a[k] == b[k]) ++k;
  return k;
}

// Codes one filtered row (filter byte 0, then n bytes of bpp-byte pixels)
// given the row before it, or none.
void codeRow(DeflateWriter& z, const uint8_t* row, const uint8_t* prev, int32_t n, int32_t bpp) {
  const int32_t above = n + 1;  // the same byte of the row before
  if (prev != nullptr && above > kWindow) prev = nullptr;
  if (prev != nullptr && above >= 3 && std::memcmp(row, prev, static_cast<size_t>(n)) == 0) {
    z.match(above, above);
    return;
  }
  z.literal(0);
  int32_t i = 0;
  while (i < n) {
    const int32_t left = n - i;
    // Most bytes of ink start no repeat: a four-byte look at each source
    // settles them before any longer comparison.
    if (left >= kMinMatch) {
      uint32_t c, a = 0, b = 0;
      std::memcpy(&c, row + i, 4);
      if (prev != nullptr) std::memcpy(&a, prev + i, 4);
      if (i >= bpp) std::memcpy(&b, row + i - bpp, 4);
      if ((prev == nullptr || a != c) && (i < bpp || b != c)) {
        z.literal(row[i]);
        ++i;
        continue;
      }
    }
    int32_t v = prev != nullptr ? commonLength(row + i, prev + i, left) : 0;
    int32_t h = i >= bpp ? commonLength(row + i, row + i - bpp, left) : 0;
    if (v >= kMinMatch && v >= h) {
      z.match(v, above);
      i += v;
    } else if (h >= kMinMatch) {
      z.match(h, bpp);
      i += h;
    } else {
      z.literal(row[i]);
      ++i;
    }
  }
}

void putChunk(std::FILE* f, const char* type, const uint8_t* data, size_t n, bool* ok) {
  uint8_t head[8] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                     static_cast<uint8_t>(n)};
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (n > 0) crc = crc32(crc, data, static_cast<uInt>(n));
  const uint8_t tail[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                           static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
  if (std::fwrite(head, 1, 8, f) != 8 || (n > 0 && std::fwrite(data, 1, n, f) != n) ||
      std::fwrite(tail, 1, 4, f) != 4)
    *ok = false;
}

}  // namespace

bool writePngRows(const std::string& path, int32_t w, int32_t h, int channels,
                  const std::function<const uint8_t*(int32_t y)>& row, int inBytesPerPixel) {
  if (w <= 0 || h <= 0 || (channels != 1 && channels != 3)) return false;
  if (inBytesPerPixel == 0) inBytesPerPixel = channels;
  if (inBytesPerPixel < channels) return false;
  const size_t inBytes = static_cast<size_t>(w) * static_cast<size_t>(inBytesPerPixel);
  const size_t n64 = static_cast<size_t>(w) * static_cast<size_t>(channels);
  if (n64 > 0x7FFFFFFF - 1) return false;
  const int32_t n = static_cast<int32_t>(n64);
  std::vector<uint8_t> cur(n64), prev(n64), lastIn(inBytes);
  // Written beside path and renamed over it once whole: a picture that
  // fails half way leaves a file already at path as it was.
  SafeFileWriter out;
  if (!out.begin(path.c_str())) return false;
  std::FILE* f = out.stream()->file;
  bool ok = true;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::fwrite(kSignature, 1, 8, f) != 8) ok = false;
  uint8_t ihdr[13] = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                      static_cast<uint8_t>(w),       static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                      static_cast<uint8_t>(h >> 8),  static_cast<uint8_t>(h),       8,
                      static_cast<uint8_t>(channels == 1 ? 0 : 2), 0, 0, 0};
  putChunk(f, "IHDR", ihdr, sizeof ihdr, &ok);
  // The coded data leaves in chunks as it comes: one small buffer, used
  // again and again, where a buffer for the whole picture cost a fault of
  // the kernel's for every page of it when first written.
  constexpr size_t kChunk = size_t{64} << 10;
  std::vector<uint8_t> data;
  data.reserve(kChunk + 2 * n64 + 1024);
  DeflateWriter z(&data);
  auto fail = [] { return false; };  // the writer removes its file
  // The checksum of a row equal to the row before is that row's again.
  uLong adler = adler32(0, nullptr, 0), rowAdler = 0;
  const uint8_t zero = 0;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* in = row(y);
    if (in == nullptr) return fail();
    const bool same = y > 0 && std::memcmp(in, lastIn.data(), inBytes) == 0;
    if (!same) {
      std::memcpy(lastIn.data(), in, inBytes);
      if (inBytesPerPixel == channels) {
        std::memcpy(cur.data(), in, n64);
      } else if (inBytesPerPixel == 4 && channels == 3) {
        uint8_t* q = cur.data();
        for (int32_t x = 0; x < w; ++x, in += 4, q += 3) q[0] = in[0], q[1] = in[1], q[2] = in[2];
      } else if (inBytesPerPixel == 2 && channels == 1) {
        uint8_t* q = cur.data();
        for (int32_t x = 0; x < w; ++x, in += 2) q[x] = in[0];
      } else {
        uint8_t* q = cur.data();
        for (int32_t x = 0; x < w; ++x, in += inBytesPerPixel, q += channels)
          for (int c = 0; c < channels; ++c) q[c] = in[c];
      }
      codeRow(z, cur.data(), y > 0 ? prev.data() : nullptr, n, channels);
      rowAdler = adler32(adler32(1, &zero, 1), cur.data(), static_cast<uInt>(n));
      std::swap(cur, prev);
    } else {
      codeRow(z, prev.data(), prev.data(), n, channels);
    }
    adler = adler32_combine(adler, rowAdler, static_cast<z_off_t>(n) + 1);
    if (data.size() >= kChunk) {
      putChunk(f, "IDAT", data.data(), data.size(), &ok);
      data.clear();
    }
  }
  z.finish(static_cast<uint32_t>(adler));
  if (!data.empty()) putChunk(f, "IDAT", data.data(), data.size(), &ok);
  putChunk(f, "IEND", nullptr, 0, &ok);
  return ok && out.commit();
}

bool writePng(const std::string& path, int32_t w, int32_t h, int channels, const std::vector<uint8_t>& pixels) {
  return writePngRows(path, w, h, channels,
                      [&](int32_t y) { return &pixels[static_cast<size_t>(y) * w * channels]; });
}

}  // namespace vex
