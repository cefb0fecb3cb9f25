/*
 * Reads image sizes through libjpeg and OpenJPEG without decoding pixels. The JPEG probe works on
 * bytes in memory and leaves a libjpeg error by longjmp, while the JPEG 2000 probe opens the file
 * by path and checks return values. Both zero the header first and fill it only on success.
 */
#include "document/create/image_probe.h"

#include <openjpeg.h>

#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

namespace vex {

namespace {

// pub must stay the first member: onJpegError casts the jpeg_error_mgr pointer back to the whole
// struct to reach jump.
struct ProbeError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// A libjpeg error ends the probe: no return into libjpeg.
void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<ProbeError*>(info->err)->jump, 1); }
// Replaces libjpeg's default, which prints to stderr.
void onJpegMessage(j_common_ptr) {}

void onOpjMessage(const char*, void*) {}

}  // namespace

bool probeJpegHeader(const uint8_t* data, int64_t length, ImageHeader* header) {
  *header = ImageHeader{0, 0, 0};
  // jpeg_mem_src counts in unsigned long, which is 32 bits on some platforms.
  if (data == nullptr || length <= 0 || static_cast<uint64_t>(length) > static_cast<unsigned long>(-1)) return false;
  jpeg_decompress_struct cinfo;
  ProbeError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = onJpegError;
  err.pub.output_message = onJpegMessage;
  // volatile: read after a longjmp back here.
  volatile bool created = false;
  // Set before the first libjpeg call that can fail. It returns 0 now and 1 after onJpegError;
  // created then tells whether there is a decompressor to destroy.
  if (setjmp(err.jump)) {
    if (created) jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  created = true;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
  // TRUE demands an image, so a stream holding only tables ends in onJpegError.
  int rc = jpeg_read_header(&cinfo, TRUE);
  bool ok = rc == JPEG_HEADER_OK && cinfo.image_width > 0 && cinfo.image_height > 0 &&
            cinfo.image_width <= INT32_MAX && cinfo.image_height <= INT32_MAX;
  if (ok) {
    header->width = static_cast<int32_t>(cinfo.image_width);
    header->height = static_cast<int32_t>(cinfo.image_height);
    header->colorSpace = static_cast<int32_t>(cinfo.jpeg_color_space);
  }
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

bool probeJpxFile(const char* path, const uint8_t* first2, int64_t length, ImageHeader* header) {
  *header = ImageHeader{0, 0, 0};
  if (path == nullptr) return false;
  // The length test comes first, so a shorter file is never indexed and is tried as JP2.
  const bool rawCodestream = length >= 2 && first2[0] == 0xFF && first2[1] == 0x4F;
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  opj_codec_t* codec = opj_create_decompress(rawCodestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (codec == nullptr) return false;
  opj_set_error_handler(codec, onOpjMessage, nullptr);
  opj_set_warning_handler(codec, onOpjMessage, nullptr);
  opj_set_info_handler(codec, onOpjMessage, nullptr);
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  bool ok = false;
  if (opj_setup_decoder(codec, &params)) {
    stream = opj_stream_create_default_file_stream(path, OPJ_TRUE);
    if (stream != nullptr && opj_read_header(stream, codec, &image) && image != nullptr) {
      // The corners are unsigned 32-bit values. Widened, 10 to 110 gives 100, and reversed corners
      // give a negative size that is refused.
      int64_t w = static_cast<int64_t>(image->x1) - image->x0;
      int64_t h = static_cast<int64_t>(image->y1) - image->y0;
      if (w >= 1 && h >= 1 && w <= INT32_MAX && h <= INT32_MAX) {
        header->width = static_cast<int32_t>(w);
        header->height = static_cast<int32_t>(h);
        ok = true;
      }
    }
  }
  // Reached on success and failure alike, so whatever was made before a failed step is released
  // here.
  if (image != nullptr) opj_image_destroy(image);
  if (stream != nullptr) opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  return ok;
}

}  // namespace vex
