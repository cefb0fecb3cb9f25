/*
 * Feeds a memory buffer to OpenJPEG, decodes the image in one go on rewind and hands out its
 * samples as bytes. Before decoding, rewind weighs the declared tile count against the data length
 * and then the plane sizes from the header against a limit. read and readJpxAlpha walk the decoded
 * planes with separate positions, so their calls may be interleaved freely. Both return 0 while
 * there is no image.
 */
#include "filters/jpx_filter.h"

#include <cstring>

namespace vex {

namespace {

// The input buffer as an OpenJPEG stream.
struct MemorySource {
  const uint8_t* data;
  uint64_t size;
  uint64_t pos;
};

// OpenJPEG takes -1 as the end of the stream, so 0 is not used for that. The last read may be
// short: with 10 bytes left, a request for 64 gives 10.
OPJ_SIZE_T sourceRead(void* buffer, OPJ_SIZE_T count, void* user) {
  MemorySource* s = static_cast<MemorySource*>(user);
  if (s->pos >= s->size) return static_cast<OPJ_SIZE_T>(-1);
  uint64_t left = s->size - s->pos;
  if (count > left) count = static_cast<OPJ_SIZE_T>(left);
  std::memcpy(buffer, s->data + s->pos, count);
  s->pos += count;
  return count;
}

// Moves are clipped to the buffer and the distance really moved is returned: at position 5, a skip
// of -8 goes to 0 and returns -5.
OPJ_OFF_T sourceSkip(OPJ_OFF_T count, void* user) {
  MemorySource* s = static_cast<MemorySource*>(user);
  if (count < 0) {
    uint64_t back = static_cast<uint64_t>(-count);
    if (back > s->pos) back = s->pos;
    s->pos -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  uint64_t left = s->size - s->pos;
  uint64_t step = static_cast<uint64_t>(count) > left ? left : static_cast<uint64_t>(count);
  s->pos += step;
  return static_cast<OPJ_OFF_T>(step);
}

// Seeking to exactly the end is allowed, and the next read then reports the end. A refused seek
// leaves the position alone.
OPJ_BOOL sourceSeek(OPJ_OFF_T offset, void* user) {
  MemorySource* s = static_cast<MemorySource*>(user);
  if (offset < 0 || static_cast<uint64_t>(offset) > s->size) return OPJ_FALSE;
  s->pos = static_cast<uint64_t>(offset);
  return OPJ_TRUE;
}

// The bytes are widened to unsigned before shifting, since a top byte of 0x80 or more shifted by
// 24 would overflow an int. The caller makes sure that four bytes are there.
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The number of tiles the codestream's size segment declares (for a JP2
// file, the codestream of its first jp2c box); 0 when it cannot be read.
uint64_t declaredTiles(const uint8_t* d, uint64_t n) {
  uint64_t at = 0;
  if (!(n >= 2 && d[0] == 0xFF && d[1] == 0x4F)) {
    // Boxes: a 32-bit length (1: a 64-bit length follows the type; 0: to
    // the end of the data), then the type.
    for (;;) {
      if (n - at < 8) return 0;
      uint64_t length = be32(d + at);
      const uint32_t type = be32(d + at + 4);
      uint64_t header = 8;
      if (length == 1) {
        if (n - at < 16) return 0;
        length = static_cast<uint64_t>(be32(d + at + 8)) << 32 | be32(d + at + 12);
        header = 16;
      } else if (length == 0) {
        length = n - at;
      }
      // Tested before the box length is checked, so a codestream box with a wrong or cut-off
      // length is still examined.
      if (type == 0x6A703263) {  // 'jp2c'
        at += header;
        break;
      }
      // Keeps at within n, so that n - at cannot wrap, and makes each step at least a header long,
      // so that the loop ends.
      if (length < header || length > n - at) return 0;
      at += length;
    }
  }
  // SOC, then SIZ: marker, length, capabilities, then the image size, the
  // image offset, the tile size and the tile offset (32 bits each).
  if (n - at < 40 || d[at] != 0xFF || d[at + 1] != 0x4F || d[at + 2] != 0xFF || d[at + 3] != 0x51) return 0;
  // Passes SOC, the SIZ marker, its length and the capabilities, 2 bytes each. The eight 32-bit
  // fields after them complete the 40 bytes checked above.
  const uint8_t* siz = d + at + 8;
  const uint64_t width = be32(siz), height = be32(siz + 4);
  const uint64_t tileWidth = be32(siz + 16), tileHeight = be32(siz + 20);
  const uint64_t tileX = be32(siz + 24), tileY = be32(siz + 28);
  if (tileWidth == 0 || tileHeight == 0 || width <= tileX || height <= tileY) return 0;
  // Both divisions round up: a 1000 by 600 image with 256 by 256 tiles and no offset gives 4 * 3 =
  // 12. Each factor fits 32 bits, so the product cannot overflow.
  return ((width - tileX + tileWidth - 1) / tileWidth) * ((height - tileY + tileHeight - 1) / tileHeight);
}

}  // namespace

JpxFilter::JpxFilter(const uint8_t* in, int32_t length, int32_t borrowedFlag)
    : StreamFilter(in, length, borrowedFlag, FILTER_JPX) {
  opj_set_default_decoder_parameters(&parameters);
}

JpxFilter::~JpxFilter() { releaseImage(); }

// Clearing the pointer lets rewind, close and the destructor each call this without destroying an
// image twice.
void JpxFilter::releaseImage() {
  if (image) opj_image_destroy(image);
  image = nullptr;
}

void JpxFilter::close() {
  releaseImage();
  StreamFilter::close();
}

// The context is the filter that rewind registered. The -1 makes rewind drop the image even if the
// decoding calls report success.
void JpxFilter::onError(const char*, void* context) { static_cast<JpxFilter*>(context)->componentCount = -1; }

void JpxFilter::onWarning(const char*, void*) {}

void JpxFilter::rewind() {
  releaseImage();
  componentCount = 0;
  alphaComponent = -1;
  componentIndex = pixelIndex = alphaPixelIndex = 0;
  if (!data || remaining <= 0) return;
  const uint64_t tiles = declaredTiles(cursor, static_cast<uint64_t>(remaining));
  // Up to 64 tiles pass whatever the length. Beyond that, 1400 bytes have room for 100 tile-parts,
  // so 6463 tiles pass (6463 / 64 = 100) and 6464 are refused. Dividing instead of multiplying
  // avoids overflow.
  if (tiles > kMaxAbsentShare && tiles / kMaxAbsentShare > static_cast<uint64_t>(remaining) / kTilePartBytes) {
    componentCount = -1;
    return;
  }

  // A bare codestream starts with the SOC marker; anything else is a JP2 file.
  bool bare = remaining >= 2 && cursor[0] == 0xFF && cursor[1] == 0x4F;
  opj_codec_t* codec = opj_create_decompress(bare ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!codec) return;
  opj_set_error_handler(codec, onError, this);
  opj_set_warning_handler(codec, onWarning, this);
  opj_set_info_handler(codec, nullptr, nullptr);
  MemorySource source = {cursor, static_cast<uint64_t>(remaining), 0};
  opj_stream_t* stream = nullptr;
  bool ok = opj_setup_decoder(codec, &parameters);
  if (ok) {
    OPJ_SIZE_T chunk = remaining < 0x100000 ? static_cast<OPJ_SIZE_T>(remaining) : 0x100000;
    stream = opj_stream_create(chunk, OPJ_TRUE);
    ok = stream != nullptr;
  }
  if (ok) {
    opj_stream_set_read_function(stream, sourceRead);
    opj_stream_set_skip_function(stream, sourceSkip);
    opj_stream_set_seek_function(stream, sourceSeek);
    // source lives on this stack frame, so there is no free function to pass, and the stream must
    // be destroyed before rewind returns.
    opj_stream_set_user_data(stream, &source, nullptr);
    opj_stream_set_user_data_length(stream, source.size);
    ok = opj_read_header(stream, codec, &image) && image;
  }
  if (ok) {
    // The planes OpenJPEG will allocate follow the header's sizes: bound
    // them (64-bit arithmetic) before decoding.
    uint64_t samples = 0;
    for (OPJ_UINT32 c = 0; c < image->numcomps && ok; ++c) {
      const opj_image_comp_t& comp = image->comps[c];
      // A component without a size of its own yet is counted with the extent of the whole image.
      uint64_t w = comp.w ? comp.w : (static_cast<uint64_t>(image->x1) - image->x0);
      uint64_t h = comp.h ? comp.h : (static_cast<uint64_t>(image->y1) - image->y0);
      samples += w * h;
      // Four planes of 8192 by 8192 reach the limit of 2^28 exactly and pass; one more sample
      // fails. Testing after each component stops the sum early.
      if (samples > kMaxSamples) ok = false;
    }
    if (image->numcomps == 0) ok = false;
    if (!ok) componentCount = 0;
  }
  if (ok) {
    ok = opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
    if (!ok) componentCount = -1;
  }
  if (stream) opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  if (!ok || componentCount < 0 || !image) {
    releaseImage();
    return;
  }

  int32_t n = static_cast<int32_t>(image->numcomps);
  componentCount = n;
  alphaComponent = -1;
  OPJ_COLOR_SPACE space = image->color_space;
  bool rgbLike = space == OPJ_CLRSPC_SRGB || space == OPJ_CLRSPC_SYCC;
  // Picks the alpha plane by colour space and count. Four components are three colours and alpha
  // for sRGB or sYCC, but four colours when the space is unspecified. Without a known space, 2
  // means gray and alpha, and 5 or more means four colours and alpha. Components beyond those
  // chosen are not delivered.
  if (rgbLike && n >= 4) {
    alphaComponent = 3;
    componentCount = 3;
  } else if (space == OPJ_CLRSPC_GRAY) {
    if (n >= 2) {
      alphaComponent = 1;
      componentCount = 1;
    }
  } else if (n == 2) {
    alphaComponent = 1;
    componentCount = 1;
  } else if (n >= 5) {
    alphaComponent = 4;
    componentCount = 4;
  }
  // The depth and sign of component 0 are applied to every component.
  precision = static_cast<int32_t>(image->comps[0].prec);
  signedOffset = image->comps[0].sgnd && precision >= 1 && precision <= 32
                     ? static_cast<int32_t>(static_cast<uint32_t>(1u << (precision - 1)))
                     : 0;
  // All planes are checked, so that sample never meets a null one. close destroys the image, so
  // the loop must stop right after it.
  for (int32_t c = 0; c < n; ++c) {
    if (!image->comps[c].data) {
      close();
      componentCount = 0;
      alphaComponent = -1;
      break;
    }
  }
  componentIndex = pixelIndex = alphaPixelIndex = 0;
}

uint32_t JpxFilter::planeSize(int32_t c) const {
  // The product is formed in 64 bits and capped rather than wrapped, since a wrapped size would
  // make a huge plane look small.
  uint64_t size = static_cast<uint64_t>(image->comps[c].w) * image->comps[c].h;
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

uint8_t JpxFilter::sample(int32_t c, uint32_t p) const {
  // A subsampled component has a smaller plane: past its end the sample is 0.
  if (p >= planeSize(c)) return static_cast<uint8_t>(signedOffset);
  int32_t v = image->comps[c].data[p];
  // Keeps the top 8 bits: an unsigned 12-bit 4095 shifts by 4 to 255. The cap of 31 is there
  // because shifting a 32-bit value by its full width is undefined.
  if (precision > 8) v >>= (precision - 8 > 31 ? 31 : precision - 8);
  return static_cast<uint8_t>(static_cast<uint32_t>(signedOffset) + static_cast<uint32_t>(v));
}

int32_t JpxFilter::read(uint8_t* dst, int32_t n) {
  if (componentCount < 1 || !image || n <= 0) return 0;
  const int32_t c = componentCount;
  // Reads stop at the last pixel of component 0 rather than run off a plane.
  const uint32_t total = planeSize(0);
  // Rounded down to whole pixels: 10 bytes at 3 components gives 9. Each call therefore starts and
  // ends at component 0.
  int32_t want = n - n % c;
  int32_t done = 0;
  while (done < want && static_cast<uint32_t>(pixelIndex) < total) {
    dst[done++] = sample(componentIndex, static_cast<uint32_t>(pixelIndex));
    if (++componentIndex >= c) {
      componentIndex = 0;
      ++pixelIndex;
    }
  }
  return done - done % c;
}

// Unlike read, this stops at the end of the alpha plane, which may differ in size from component
// 0.
int32_t readJpxAlpha(JpxFilter* filter, uint8_t* dst, int32_t n) {
  if (!filter || filter->alphaComponent < 0 || !filter->image || n <= 0) return 0;
  const uint32_t total = filter->planeSize(filter->alphaComponent);
  int32_t done = 0;
  while (done < n && static_cast<uint32_t>(filter->alphaPixelIndex) < total) {
    dst[done++] = filter->sample(filter->alphaComponent, static_cast<uint32_t>(filter->alphaPixelIndex));
    ++filter->alphaPixelIndex;
  }
  return done;
}

}  // namespace vex
