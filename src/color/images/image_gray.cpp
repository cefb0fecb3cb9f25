// Decoding an image into gray-and-alpha pairs for the gray render device:
// full size only, gray tables for one-component images, the colour space's
// gray rows for 8-bit images, a scaling bit reader for the rest; alpha 0
// where a colour-key Mask array holds the sample, and the alpha of JPEG 2000
// data that carries its own.
#include "color/color_space.h"
#include "color/images/image_rows.h"
#include "color/images/pdf_image.h"

namespace vex {

namespace {

uint8_t sampleGray(const ColorSpace* cs, int32_t v) {
  ColorValue c;
  c.c[0] = v;
  return cs->toGray(c);
}

struct GrayJob {
  const PdfImage* image;
  const ColorSpace* cs;
  int32_t components;
  bool table;  // one component of 1, 2, 4 or 8 bits through grays[]
  bool rows;   // 8 bits through the space's gray rows
  uint8_t grays[256];
  uint8_t* packed;  // scaled 8-bit samples of the other depths
  bool keyed;       // a colour-key Mask array: samples inside its ranges get alpha 0
};

// Whether the colour-key ranges (raw sample values, one pair a component)
// hold every component of the pixel.
bool keyedOut(const GrayJob* job, const uint8_t* row, int64_t x) {
  const PdfImage* image = job->image;
  const int32_t n = job->components;
  for (int32_t k = 0; k < n && k < kImageMaxComponents; ++k) {
    const int64_t s = packedSample(row, image->bitsPerComponent, x * n + k);
    const int32_t a = image->colorKeyMin[k], b = image->colorKeyMax[k];
    if (s < (a < b ? a : b) || s > (a < b ? b : a)) return false;
  }
  return true;
}

void prepareGrayJob(GrayJob* job) {
  const PdfImage* image = job->image;
  const ColorSpace* cs = job->cs;
  const int32_t bpc = image->bitsPerComponent;
  const bool indexed = cs->kind == CS_INDEXED;
  const bool decode = (image->flags & HAS_DECODE) != 0;
  job->table = false;
  job->rows = false;
  const bool inverted = decode && image->decodeMax[0] < image->decodeMin[0];
  // A Decode array 1 0 inverts gray-family samples as well, as the colour
  // decode does: the gray rows know nothing of Decode.
  if (job->components == 1 && bpc == 8 && (!cs->isGrayFamily() || inverted)) {
    for (int32_t s = 0; s < 256; ++s) job->grays[s] = sampleGray(cs, inverted ? 255 - s : s);
    job->table = true;
  } else if (job->components == 1 && bpc == 1) {
    job->grays[0] = sampleGray(cs, decode ? image->decodeMin[0] : 0);
    job->grays[1] = sampleGray(cs, decode ? image->decodeMax[0] : indexed ? 1 : 255);
    job->table = true;
  } else if (job->components == 1 && (bpc == 2 || bpc == 4)) {
    const int32_t scale = bpc == 2 ? 64 : 16;
    for (int32_t s = 0; s < (1 << bpc); ++s) job->grays[s] = sampleGray(cs, indexed ? s : s * scale);
    job->table = true;
  } else if (bpc == 8) {
    job->rows = true;
  }
}

void convertGrayColours(GrayJob* job, const uint8_t* row, uint8_t* dst) {
  const PdfImage* image = job->image;
  const int32_t width = image->width, bpc = image->bitsPerComponent, n = job->components;
  if (job->table) {
    for (int32_t x = 0; x < width; ++x) {
      dst[2 * x] = job->grays[packedSample(row, bpc, x)];
      dst[2 * x + 1] = 255;
    }
    return;
  }
  if (job->rows && n > 1 && n <= kImageMaxComponents && (image->flags & HAS_DECODE) != 0) {
    // Components a Decode array turns around (1 0), as the colour decode
    // does for images of several components.
    for (int32_t x = 0; x < width; ++x) {
      ColorValue c;
      for (int32_t k = 0; k < n; ++k) {
        const int32_t v = row[n * static_cast<int64_t>(x) + k];
        c.c[k] = image->decodeMax[k] < image->decodeMin[k] ? 255 - v : v;
      }
      dst[2 * x] = job->cs->toGray(c);
      dst[2 * x + 1] = 255;
    }
    return;
  }
  if (job->rows) {
    job->cs->rowToGrayAlpha(dst, row, width * n);
    return;
  }
  // Other depths: components scaled to 8 bits and converted as an 8-bit row.
  const uint32_t maxValue = (1u << bpc) - 1;
  const int64_t samples = static_cast<int64_t>(width) * n;
  for (int64_t i = 0; i < samples; ++i) job->packed[i] = static_cast<uint8_t>(packedSample(row, bpc, i) * 255 / maxValue);
  job->cs->rowToGrayAlpha(dst, job->packed, static_cast<int32_t>(samples));
}

void convertGrayRow(GrayJob* job, const uint8_t* row, uint8_t* dst) {
  convertGrayColours(job, row, dst);
  if (!job->keyed) return;
  for (int32_t x = 0; x < job->image->width; ++x)
    if (keyedOut(job, row, x)) dst[2 * x + 1] = 0;
}

// The alpha component of JPEG 2000 data into the alpha bytes, as the colour
// decode takes it: the gray page shows the same transparency.
void applyJpxAlphaGray(PdfImage* image, Raster16* out) {
  readJpxAlphaRows(image, 1, out->height, [out](int32_t k, const uint8_t* samples) {
    uint8_t* dst = out->rowAt(rasterRowOf(out->height, k));
    for (int32_t x = 0; x < out->width; ++x) dst[2 * x + 1] = samples[x];
  });
}

}  // namespace

Raster16* decodeImageGray(PdfImage* image) {
  if (image == nullptr) return nullptr;
  if (!image->reader) return image->grayBitmap.get();
  if ((image->flags & (IMAGE_MASK | SMASK_IN_DATA)) != 0 || image->colorSpace == nullptr) return nullptr;
  GrayJob job;
  job.image = image;
  job.cs = image->colorSpace;
  job.components = imageRowComponents(image);
  job.keyed = (image->flags & HAS_MASK) != 0 && image->maskImage == nullptr;
  const int32_t bpc = image->bitsPerComponent;
  const int32_t rowBytes = bpc >= 1 && bpc <= 16 && job.components >= 1
                               ? packedRowBytes(image->width, static_cast<int64_t>(bpc) * job.components)
                               : -1;
  auto gray = std::make_unique<Raster16>();
  if (rowBytes <= 0 || image->height <= 0 || !gray->initZeroed(image->width, image->height) || !gray->hasPixels()) {
    image->reader.reset();
    return nullptr;
  }
  prepareGrayJob(&job);
  MemBlock<uint8_t> row, packed;
  const bool buffers = row.allocate(static_cast<size_t>(rowBytes)) &&
                       (job.table || job.rows ||
                        packed.allocate(static_cast<size_t>(image->width) * static_cast<size_t>(job.components)));
  job.packed = packed.get();
  if (buffers) {
    for (int32_t k = 0; k < gray->height; ++k) {
      // A row that cannot be read stays zero: transparent.
      if (readImageRow(image->reader.get(), row.get(), rowBytes) > 0)
        convertGrayRow(&job, row.get(), gray->rowAt(rasterRowOf(gray->height, k)));
    }
  }
  if (buffers) applyJpxAlphaGray(image, gray.get());
  image->reader.reset();
  image->grayBitmap = std::move(gray);
  image->dropOwnedColorSpace();
  return image->grayBitmap.get();
}

}  // namespace vex
