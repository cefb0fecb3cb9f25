// Decoding an image into a 32-bit bitmap (bottom row first) at full, half or
// quarter size: colour tables for one-component images of 1, 2, 4 and 8
// bits, the colour space's row converters for 8-bit images of three or four
// components, and a scaling bit reader for everything else; then JPEG 2000
// alpha and the colour-key Mask. JPEG images drawn far smaller than their
// size may instead be decoded smaller by the JPEG decoder itself.
#include <cstring>

#include "color/color_space.h"
#include "color/images/image_rows.h"
#include "color/images/pdf_image.h"
#include "raster/fed_draw.h"
#include "filters/dct_filter.h"
#include "filters/jpx_filter.h"

namespace vex {

namespace {

// How a row of samples becomes pixels. Chosen by bits per component and
// component count together: a table indexed by one sample only fits images
// of one component.
enum class Converter { table, rgb8, cmyk8, generic };

Converter chooseConverter(int32_t bpc, int32_t components) {
  if (components == 1 && (bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8)) return Converter::table;
  if (bpc == 8 && components == 3) return Converter::rgb8;
  if (bpc == 8 && components == 4) return Converter::cmyk8;
  return Converter::generic;
}

uint32_t colourWord(const ColorSpace* cs, const ColorValue& c) {
  uint8_t out[4] = {0, 0, 0, 255};
  cs->toBgra(c, out);
  out[3] = 255;
  return bgraWord(out);
}

uint32_t sampleWord(const ColorSpace* cs, int32_t v) {
  ColorValue c;
  c.c[0] = v;
  return colourWord(cs, c);
}

bool colourKeyed(const PdfImage* image) {
  return (image->flags & HAS_MASK) != 0 && image->maskImage == nullptr && image->colorSpace != nullptr;
}

// The 2, 4, 16 or 256 colours of a one-component image, with the entries of
// a colour-key range cleared for 4 and 8 bits.
void fillColourTable(const PdfImage* image, uint32_t* table) {
  const ColorSpace* cs = image->colorSpace;
  const bool indexed = cs->kind == CS_INDEXED;
  const bool decode = (image->flags & HAS_DECODE) != 0;
  switch (image->bitsPerComponent) {
    case 1:
      table[0] = sampleWord(cs, decode ? image->decodeMin[0] : 0);
      table[1] = sampleWord(cs, decode ? image->decodeMax[0] : indexed ? 1 : 255);
      return;
    case 2:
      for (int32_t s = 0; s < 4; ++s) table[s] = sampleWord(cs, indexed ? s : s * 64);
      return;
    case 4:
      for (int32_t s = 0; s < 16; ++s) table[s] = sampleWord(cs, indexed ? s : s * 16);
      break;
    default: {
      const bool inverted = decode && image->decodeMax[0] < image->decodeMin[0];
      for (int32_t s = 0; s < 256; ++s) table[s] = sampleWord(cs, inverted ? 255 - s : s);
      break;
    }
  }
  if (!colourKeyed(image)) return;
  const int32_t size = 1 << image->bitsPerComponent;
  const int32_t lo = image->colorKeyMin[0] < 0 ? 0 : image->colorKeyMin[0];
  const int32_t hi = image->colorKeyMax[0] >= size ? size - 1 : image->colorKeyMax[0];
  if (image->colorKeyMax[0] >= image->colorKeyMin[0])
    for (int32_t s = lo; s <= hi; ++s) table[s] = 0;
}

struct RowJob {
  const PdfImage* image;
  const ColorSpace* cs;
  Converter converter;
  int32_t step;
  int32_t srcWidth;  // samples in a data row
  int32_t outWidth;
  int32_t components;
  uint32_t table[256];
  int32_t keyLo, keyHi;  // 8-bit samples in [keyLo, keyHi] are keyed; empty when keyLo > keyHi
  uint8_t* packed;       // generic path: the sampled pixels scaled to 8 bits
};

void convertRow(RowJob* job, const uint8_t* row, uint32_t* dst) {
  const PdfImage* image = job->image;
  const int32_t step = job->step, outWidth = job->outWidth, bpc = image->bitsPerComponent;
  switch (job->converter) {
    case Converter::table:
      for (int32_t x = 0; x < outWidth; ++x) {
        const uint32_t s = packedSample(row, bpc, static_cast<int64_t>(x) * step);
        dst[x] = bpc == 8 && static_cast<int32_t>(s) >= job->keyLo && static_cast<int32_t>(s) <= job->keyHi
                     ? 0
                     : job->table[s];
      }
      return;
    case Converter::rgb8:
      job->cs->convertRow(dst, row, job->srcWidth * 3, step);
      return;
    case Converter::cmyk8:
      if ((image->flags & HAS_DECODE) == 0) {
        job->cs->convertRow(dst, row, job->srcWidth * 4, step);
        return;
      }
      for (int32_t x = 0; x < outWidth; ++x) {
        const uint8_t* p = row + static_cast<int64_t>(x) * step * 4;
        ColorValue c;
        for (int32_t k = 0; k < 4; ++k) c.c[k] = image->decodeMax[k] < image->decodeMin[k] ? 255 - p[k] : p[k];
        dst[x] = colourWord(job->cs, c);
      }
      return;
    case Converter::generic: {
      const int32_t n = job->components;
      if (bpc == 8) {
        job->cs->convertRow(dst, row, job->srcWidth * n, step);
        return;
      }
      // The sampled pixels' components scaled to 8 bits, converted as one
      // 8-bit row (the row converters know each space's byte scale).
      const uint32_t maxValue = (1u << bpc) - 1;
      for (int32_t x = 0; x < outWidth; ++x) {
        const int64_t first = static_cast<int64_t>(x) * step * n;
        for (int32_t k = 0; k < n; ++k)
          job->packed[static_cast<int64_t>(x) * n + k] =
              static_cast<uint8_t>(packedSample(row, bpc, first + k) * 255 / maxValue);
      }
      job->cs->convertRow(dst, job->packed, outWidth * n, 1);
      return;
    }
  }
}

// Reads the rows the step keeps (data rows of srcWidth samples) and converts
// them into out; false when a buffer could not be allocated.
// Reads and converts an image's data rows one at a time.
class RowConverter {
 public:
  bool init(PdfImage* image, int32_t srcWidth, int32_t rowBytes, int32_t step, int32_t outWidth) {
    image_ = image;
    rowBytes_ = rowBytes;
    job_.image = image;
    job_.srcWidth = srcWidth;
    job_.cs = image->colorSpace;
    job_.components = imageRowComponents(image);
    if (job_.components < 1) return false;
    job_.converter = chooseConverter(image->bitsPerComponent, job_.components);
    job_.step = step;
    job_.outWidth = outWidth;
    job_.keyLo = 1;
    job_.keyHi = 0;
    if (job_.converter == Converter::table) {
      fillColourTable(image, job_.table);
      if (image->bitsPerComponent == 8 && colourKeyed(image)) {
        const int32_t a = image->colorKeyMin[0], b = image->colorKeyMax[0];
        job_.keyLo = a < b ? a : b;
        job_.keyHi = a < b ? b : a;
      }
    } else if (job_.converter == Converter::generic && image->bitsPerComponent != 8) {
      if (!packed_.allocate(static_cast<size_t>(outWidth) * job_.components)) return false;
    }
    job_.packed = packed_.get();
    // A Decode array that turns 8-bit components of several around (1 0) is
    // applied to the samples before the space's row converter sees them;
    // CMYK rows apply theirs as they convert.
    inverted_ = false;
    if ((image->flags & HAS_DECODE) != 0 && image->bitsPerComponent == 8 && job_.components > 1 &&
        job_.components <= kImageMaxComponents && job_.converter != Converter::cmyk8) {
      for (int32_t k = 0; k < job_.components; ++k) {
        invert_[k] = image->decodeMax[k] < image->decodeMin[k];
        inverted_ = inverted_ || invert_[k];
      }
    }
    return row_.allocate(static_cast<size_t>(rowBytes));
  }
  // The next output row; then skips the rows the step leaves out when more
  // rows follow.
  void next(uint32_t* dst, bool more) {
    if (readImageRow(image_->reader.get(), row_.get(), rowBytes_) <= 0) {
      std::memset(dst, 0, static_cast<size_t>(job_.outWidth) * 4);
    } else {
      if (inverted_) invertSamples();
      convertRow(&job_, row_.get(), dst);
    }
    if (more) skipImageRows(image_->reader.get(), row_.get(), rowBytes_, job_.step - 1);
  }

 private:
  void invertSamples() {
    uint8_t* p = row_.get();
    const int32_t n = job_.components;
    for (int32_t i = 0; i < rowBytes_; ++i)
      if (invert_[i % n]) p[i] = static_cast<uint8_t>(255 - p[i]);
  }

  PdfImage* image_ = nullptr;
  int32_t rowBytes_ = 0;
  bool inverted_ = false;
  bool invert_[kImageMaxComponents] = {};
  RowJob job_;
  MemBlock<uint8_t> packed_, row_;
};

bool convertImageRows(PdfImage* image, int32_t srcWidth, int32_t rowBytes, int32_t step, Raster32* out) {
  RowConverter rows;
  if (!rows.init(image, srcWidth, rowBytes, step, out->width)) return false;
  for (int32_t k = 0; k < out->height; ++k)
    rows.next(reinterpret_cast<uint32_t*>(out->rowAt(rasterRowOf(out->height, k))), k + 1 < out->height);
  return true;
}

// The rows of a full-size decode, fed to a draw instead of kept: the last
// raster row (the first data row) first, as a decode would write them.
class ImageRowFeed final : public RowFeed {
 public:
  bool init(PdfImage* image, int32_t rowBytes) {
    left_ = image->height;
    return rows_.init(image, image->width, rowBytes, 1, image->width);
  }
  void nextRow(uint8_t* dst) override {
    if (left_ <= 0) return;
    --left_;
    rows_.next(reinterpret_cast<uint32_t*>(dst), left_ > 0);
  }

 private:
  RowConverter rows_;
  int32_t left_ = 0;
};

// The alpha component of JPEG 2000 data into the alpha bytes.
void applyJpxAlpha(PdfImage* image, int32_t step, Raster32* out) {
  readJpxAlphaRows(image, step, out->height, [out, step](int32_t k, const uint8_t* samples) {
    uint8_t* dst = out->rowAt(rasterRowOf(out->height, k));
    for (int32_t x = 0; x < out->width; ++x) dst[4 * x + 3] = samples[static_cast<int64_t>(x) * step];
  });
}

// Pixels whose B, G and R lie between the two key colours get alpha 0.
void applyColourKey(const PdfImage* image, Raster32* out) {
  ColorValue lo, hi;
  for (int32_t k = 0; k < kImageMaxComponents; ++k) {
    lo.c[k] = image->colorKeyMin[k];
    hi.c[k] = image->colorKeyMax[k];
  }
  uint8_t a[4] = {0, 0, 0, 255}, b[4] = {0, 0, 0, 255};
  image->colorSpace->toBgra(lo, a);
  image->colorSpace->toBgra(hi, b);
  uint8_t low[3], high[3];
  for (int32_t i = 0; i < 3; ++i) {
    low[i] = a[i] < b[i] ? a[i] : b[i];
    high[i] = a[i] < b[i] ? b[i] : a[i];
  }
  for (int32_t y = 0; y < out->height; ++y) {
    uint8_t* p = out->rowAt(y);
    for (int32_t x = 0; x < out->width; ++x, p += 4) {
      if (p[0] >= low[0] && p[0] <= high[0] && p[1] >= low[1] && p[1] <= high[1] && p[2] >= low[2] &&
          p[2] <= high[2])
        p[3] = 0;
    }
  }
}

}  // namespace

Raster32* decodeImage(PdfImage* image) {
  if (image == nullptr) return nullptr;
  if (!image->reader) return image->colorBitmap.get();
  if ((image->flags & (IMAGE_MASK | SMASK_IN_DATA)) != 0 || image->colorSpace == nullptr) return nullptr;
  const int32_t bpc = image->bitsPerComponent;
  const int32_t components = imageRowComponents(image);
  const int32_t step = colorDecodeStep(image);
  const int32_t rowBytes = bpc >= 1 && bpc <= 16 && components >= 1
                               ? packedRowBytes(image->width, static_cast<int64_t>(bpc) * components)
                               : -1;
  auto bitmap = std::make_unique<Raster32>();
  if (step == 0 || rowBytes <= 0 || image->height <= 0 ||
      !bitmap->init(reducedSize(image->width, step), reducedSize(image->height, step)) || !bitmap->hasPixels()) {
    image->reader.reset();
    return nullptr;
  }
  const bool converted = convertImageRows(image, image->width, rowBytes, step, bitmap.get());
  applyJpxAlpha(image, step, bitmap.get());
  image->reader.reset();
  if (!converted) return nullptr;
  const bool tableKeyed = chooseConverter(bpc, components) == Converter::table && bpc == 8;
  if (colourKeyed(image) && !tableKeyed) applyColourKey(image, bitmap.get());
  image->colorBitmap = std::move(bitmap);
  image->dropOwnedColorSpace();
  return image->colorBitmap.get();
}

Raster32* decodeImageReduced(PdfImage* image, int32_t reduce) {
  if (image == nullptr || !image->reader) return decodeImage(image);
  StreamFilter* reader = image->reader.get();
  const int32_t bpc = image->bitsPerComponent;
  // Only JPEG data whose own size is the image's, unread yet, without a
  // colour key (keyed samples are exact values, which averaging would move),
  // and only where the size rule does not reduce as much already.
  if ((reduce != 2 && reduce != 4 && reduce != 8) || reader->kind != FILTER_DCT || bpc != 8 ||
      (image->flags & (IMAGE_MASK | SMASK_IN_DATA)) != 0 || image->colorSpace == nullptr || colourKeyed(image))
    return decodeImage(image);
  const int32_t step = colorDecodeStep(image);
  if (step == 0 || reduce <= step) return decodeImage(image);
  DctFilter* dct = static_cast<DctFilter*>(reader);
  if (dct->width != image->width || dct->height != image->height || dct->linesRead != 1 || dct->readPos != 0 ||
      dct->restartScaled(reduce) == 0)
    return decodeImage(image);
  const int32_t components = imageRowComponents(image);
  const int32_t rowBytes = packedRowBytes(dct->width, static_cast<int64_t>(bpc) * components);
  auto bitmap = std::make_unique<Raster32>();
  if (rowBytes <= 0 || dct->height <= 0 || !bitmap->init(dct->width, dct->height) || !bitmap->hasPixels()) {
    image->reader.reset();
    return nullptr;
  }
  const bool converted = convertImageRows(image, dct->width, rowBytes, 1, bitmap.get());
  image->reader.reset();
  if (!converted) return nullptr;
  image->colorBitmap = std::move(bitmap);
  image->colorReduce = reduce;
  image->dropOwnedColorSpace();
  return image->colorBitmap.get();
}

std::unique_ptr<RowFeed> openImageRowFeed(PdfImage* image) {
  if (image == nullptr || !image->reader || image->colorBitmap) return nullptr;
  // What decodeImage would give in full and nothing more: no colour key,
  // alpha of its own or reduced size, which the whole raster adds.
  if ((image->flags & (IMAGE_MASK | SMASK_IN_DATA | HAS_MASK)) != 0 || image->colorSpace == nullptr ||
      image->reader->kind == FILTER_JPX || colorDecodeStep(image) != 1)
    return nullptr;
  const int32_t bpc = image->bitsPerComponent;
  const int32_t components = imageRowComponents(image);
  if (bpc < 1 || bpc > 16 || components < 1 || image->width <= 0 || image->height <= 0) return nullptr;
  const int32_t rowBytes = packedRowBytes(image->width, static_cast<int64_t>(bpc) * components);
  if (rowBytes <= 0) return nullptr;
  auto feed = std::make_unique<ImageRowFeed>();
  if (!feed->init(image, rowBytes)) return nullptr;
  return feed;
}

}  // namespace vex
