#include "document/create/deflate_buffer.h"

#include <zlib.h>

#include "base/mem.h"

namespace vex {

namespace {

// One compressor per thread, reset for each buffer: a page that generates
// thousands of small appearance streams would otherwise set up and free the
// compressor's 200 KB of tables for each of them. A reset stream writes the
// same bytes as a new one.
struct ThreadDeflater {
  z_stream zs{};
  bool ready = false;
  ~ThreadDeflater() {
    if (ready) deflateEnd(&zs);
  }
  z_stream* take() {
    if (ready) return deflateReset(&zs) == Z_OK ? &zs : nullptr;
    zs = z_stream{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 14, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    ready = true;
    return &zs;
  }
};

thread_local ThreadDeflater threadDeflater;

}  // namespace

uint8_t* deflateBuffer(const uint8_t* data, int64_t length, int64_t* outLength) {
  *outLength = 0;
  if (length < 0) return nullptr;
  if (data == nullptr) length = 0;
  z_stream* stream = threadDeflater.take();
  if (stream == nullptr) return nullptr;
  z_stream& zs = *stream;
  // A reset keeps whatever input an earlier call left unread.
  zs.next_in = nullptr;
  zs.avail_in = 0;
  // deflateBound takes a uLong; inputs past it are fed in pieces, so the bound
  // is computed on the whole length in 64 bits and a margin for the pieces.
  const uint64_t pieces = static_cast<uint64_t>(length) / 0x40000000u + 1;
  const uint64_t bound = static_cast<uint64_t>(length) + static_cast<uint64_t>(length) / 1000 * 2 +
                         pieces * 64 + 16 + 1;
  uint8_t* out = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(bound)));
  if (out == nullptr) return nullptr;
  uint64_t produced = 0;
  int64_t consumed = 0;
  bool failed = false;
  // Sync-flush the input piece by piece, then finish; the output room is
  // checked on every call instead of trusted.
  for (int pass = 0; pass < 2 && !failed; ++pass) {
    const int flushMode = pass == 0 ? Z_SYNC_FLUSH : Z_FINISH;
    for (;;) {
      if (pass == 0 && consumed >= length && zs.avail_in == 0) break;
      if (zs.avail_in == 0 && consumed < length) {
        const int64_t piece = length - consumed > 0x40000000 ? 0x40000000 : length - consumed;
        zs.next_in = const_cast<Bytef*>(data + consumed);
        zs.avail_in = static_cast<uInt>(piece);
        consumed += piece;
      }
      const uint64_t room = bound - 1 - produced;
      if (room == 0) {
        failed = true;
        break;
      }
      zs.next_out = out + produced;
      zs.avail_out = static_cast<uInt>(room > 0x40000000u ? 0x40000000u : room);
      const uInt before = zs.avail_out;
      const int rc = deflate(&zs, flushMode);
      produced += before - zs.avail_out;
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        failed = true;
        break;
      }
      if (pass == 0 && zs.avail_in == 0 && consumed >= length && zs.avail_out != 0) break;
    }
  }
  if (failed) {
    memFree(out);
    return nullptr;
  }
  out[produced] = 0;
  uint8_t* shrunk = static_cast<uint8_t*>(memRealloc(out, static_cast<size_t>(produced + 1)));
  if (shrunk != nullptr) out = shrunk;
  *outLength = static_cast<int64_t>(produced);
  return out;
}

}  // namespace vex
