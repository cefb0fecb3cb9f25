#include "filters/dct_filter.h"

#include <cstring>

#include <jerror.h>

#include "base/mem.h"

namespace vex {

DctFilter::DctFilter(const uint8_t* in, int32_t length, int32_t borrowedFlag)
    : StreamFilter(in, length, borrowedFlag, FILTER_DCT) {
  sizeHint = scaledSizeHint(length, 4);
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&errorManager, 0, sizeof errorManager);
  std::memset(&progress, 0, sizeof progress);
}

DctFilter::~DctFilter() { destroyDecoder(); }

void DctFilter::destroyDecoder() {
  memFree(scanline);
  scanline = nullptr;
  bufferSize = 0;
  if (decoderLive) jpeg_destroy_decompress(&cinfo);
  decoderLive = false;
}

void DctFilter::close() {
  destroyDecoder();
  StreamFilter::close();
}

// libjpeg's fatal errors must not return into the decoder: the filter gives
// up (width and height 0) and unwinds to the entry point that called libjpeg.
void DctFilter::onFatalError(j_common_ptr info) {
  DctFilter* self = static_cast<DctFilter*>(info->client_data);
  self->width = 0;
  self->height = 0;
  std::longjmp(self->fatalJump, 1);
}

// Warnings and traces are not printed.
void DctFilter::onMessage(j_common_ptr) {}

// Warnings are counted as libjpeg's own handler does; the two that mark the
// end of the data are noted.
void DctFilter::onWarning(j_common_ptr info, int level) {
  if (level >= 0) return;
  info->err->num_warnings++;
  DctFilter* self = static_cast<DctFilter*>(info->client_data);
  if (info->err->msg_code == JWRN_JPEG_EOF) {
    self->sourceEnded_ = true;
  } else if (info->err->msg_code == JWRN_HIT_MARKER && self->sourceEnded_ && !self->codedDataEnded_) {
    self->codedDataEnded_ = true;
    self->endedAtLine_ = self->linesRead;
  }
}

bool DctFilter::restIsRepeat() {
  if (repeatRow_) return true;
  if (!codedDataEnded_ || jpeg_has_multiple_scans(&cinfo)) return false;
  // The decoder works up to two block rows ahead of its output and smooths
  // across one more: past those every sample comes from zero blocks.
  const int64_t margin = static_cast<int64_t>(5) * 8 * (cinfo.max_v_samp_factor > 0 ? cinfo.max_v_samp_factor : 1);
  if (linesRead < static_cast<int64_t>(endedAtLine_) + margin) return false;
  for (int32_t i = bytesPerPixel; i < rowBytes; ++i)
    if (scanline[i] != scanline[i % bytesPerPixel]) return false;
  repeatRow_ = true;
  return true;
}

// A progressive image with an absurd number of scans would take unbounded
// time; it is treated as damaged.
void DctFilter::onProgress(j_common_ptr info) {
  if (info->is_decompressor) {
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans) onFatalError(info);
  }
}

int32_t DctFilter::restartScaled(int32_t denom) {
  if (!decoderLive || !scanline || linesRead != 1 || readPos != 0 || (denom != 2 && denom != 4 && denom != 8))
    return 0;
  // Back to the state before the header: the memory source reads the same
  // bytes again from the start.
  jpeg_abort_decompress(&cinfo);
  memFree(scanline);
  scanline = nullptr;
  bufferSize = 0;
  scaleDenom_ = denom;
  return start(colorTransform_);
}

int32_t DctFilter::start(int32_t colorTransform) {
  width = height = 0;
  hollow_ = sourceEnded_ = codedDataEnded_ = repeatRow_ = false;
  endedAtLine_ = 0;
  colorTransform_ = colorTransform;
  if (setjmp(fatalJump)) {
    width = height = 0;
    return 0;
  }
  if (!decoderLive) {
    cinfo.err = jpeg_std_error(&errorManager.pub);
    errorManager.pub.error_exit = onFatalError;
    errorManager.pub.output_message = onMessage;
    errorManager.pub.emit_message = onWarning;
    cinfo.client_data = this;
    jpeg_create_decompress(&cinfo);
    decoderLive = true;
    cinfo.client_data = this;
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    progress.progress_monitor = onProgress;
    cinfo.progress = &progress;
  }
  if (!data || remaining <= 0) return 0;
  jpeg_mem_src(&cinfo, cursor, static_cast<unsigned long>(remaining));
  int result = jpeg_read_header(&cinfo, TRUE);
  if (result != JPEG_HEADER_OK) return 0;
  if (!cinfo.arith_code && cinfo.src != nullptr) {
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
      blocks += static_cast<uint64_t>(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
    hollow_ = blocks / 64 > static_cast<uint64_t>(cinfo.src->bytes_in_buffer) * 8;
  }

  // ColorTransform 0 without an Adobe transform asks for the samples as they
  // are coded: no YCbCr to RGB conversion.
  if (colorTransform == 0 && (!cinfo.saw_Adobe_marker || cinfo.Adobe_transform == 0) &&
      (cinfo.jpeg_color_space == JCS_RGB || cinfo.jpeg_color_space == JCS_YCbCr) &&
      (cinfo.out_color_space == JCS_RGB || cinfo.out_color_space == JCS_YCbCr)) {
    cinfo.out_color_space = cinfo.jpeg_color_space;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned int>(scaleDenom_);
  width = static_cast<int32_t>(cinfo.image_width);
  height = static_cast<int32_t>(cinfo.image_height);
  if (!jpeg_start_decompress(&cinfo) || width == 0 || height == 0) {
    width = height = 0;
    return 0;
  }
  if (scaleDenom_ > 1) {
    width = static_cast<int32_t>(cinfo.output_width);
    height = static_cast<int32_t>(cinfo.output_height);
  }

  switch (cinfo.out_color_space) {
    case JCS_GRAYSCALE: bytesPerPixel = 1; break;
    case JCS_RGB:
    case JCS_YCbCr: bytesPerPixel = 3; break;
    case JCS_CMYK:
    case JCS_YCCK: bytesPerPixel = 4; break;
    default: bytesPerPixel = cinfo.output_components; break;
  }
  // The buffer takes what libjpeg writes (output components x output width)
  // as well as a row of bytesPerPixel x width. Both factors are bounded by
  // the JPEG format (16-bit sizes, at most 10 components per scan).
  int64_t perPixel = bytesPerPixel > cinfo.output_components ? bytesPerPixel : cinfo.output_components;
  int64_t cols = cinfo.output_width > cinfo.image_width ? cinfo.output_width : cinfo.image_width;
  int64_t size = perPixel * cols;
  if (perPixel <= 0 || size <= 0 || size > INT32_MAX) {
    width = height = 0;
    return 0;
  }
  scanline = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(size)));
  if (!scanline) {
    width = height = 0;
    return 0;
  }
  bufferSize = static_cast<int32_t>(size);
  rowBytes = static_cast<int32_t>(static_cast<int64_t>(bytesPerPixel) * width);
  JSAMPROW row = scanline;
  result = static_cast<int>(jpeg_read_scanlines(&cinfo, &row, 1));
  linesRead = 1;
  readPos = 0;
  return result;
}

int32_t DctFilter::read(uint8_t* dst, int32_t n) {
  if (width == 0 || height == 0 || !scanline || n <= 0) return 0;
  volatile int32_t done = 0;
  if (setjmp(fatalJump)) {
    // A fatal error while decoding a later line: what was delivered stands.
    return done;
  }
  while (done < n) {
    if (readPos >= rowBytes) {
      if (linesRead >= height) break;
      ++linesRead;
      readPos = 0;
      if (restIsRepeat()) continue;
      JSAMPROW row = scanline;
      if (jpeg_read_scanlines(&cinfo, &row, 1) < 1) {
        readPos = rowBytes;
        break;
      }
    }
    int32_t take = rowBytes - readPos;
    if (take > n - done) take = n - done;
    std::memcpy(dst + done, scanline + readPos, static_cast<size_t>(take));
    readPos += take;
    done = done + take;
  }
  return done;
}

}  // namespace vex
