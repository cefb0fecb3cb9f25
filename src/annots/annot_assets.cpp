// Saving the data an annotation carries to a file: RichMedia assets (and,
// through saveStreamToFile, any embedded stream the application extracts).
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "annots/annot_media.h"
#include "base/mem_block.h"
#include "document/file/pdf_document.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

constexpr int32_t kChunk = 2048;

}  // namespace

bool saveStreamToFile(PdfDocument* doc, const PdfObject* stream, const char* path) {
  if (doc == nullptr || stream == nullptr || stream->kind != KIND_STREAM || path == nullptr || path[0] == '\0')
    return false;
  std::unique_ptr<StreamFilter> reader(doc->openStreamReader(stream->stream));
  if (reader == nullptr) return false;
  FILE* file = std::fopen(path, "wb+");
  if (file == nullptr) return false;
  uint8_t chunk[kChunk];
  bool ok = true;
  for (;;) {
    const int32_t n = reader->read(chunk, kChunk);
    if (n < 0 || n > kChunk) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (std::fwrite(chunk, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) {
      ok = false;
      break;
    }
  }
  if (std::fflush(file) != 0 || std::ferror(file) != 0) ok = false;
  if (std::fclose(file) != 0) ok = false;
  // Half a file is no copy of the asset: none is left (a device or other
  // special file the caller named is never removed).
  struct stat st;
  if (!ok && stat(path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(path);
  return ok;
}

bool AnnotRichMedia::saveAssetValue(const char* path, const PdfObject* value) {
  if (value == nullptr) return false;
  FileSpec spec;
  spec.load(doc, value);
  if (spec.kind != FILESPEC_DICT && spec.kind != FILESPEC_STREAM) return false;
  return saveStreamToFile(doc, &spec.embeddedFile, path);
}

bool AnnotRichMedia::saveAsset(const char* path, const ByteString* key) {
  if (key == nullptr) return false;
  return saveAssetValue(path, assets.lookup(key));
}

bool AnnotRichMedia::saveAssetByName(const char* path, const uint16_t* name) {
  if (name == nullptr) return false;
  return saveAssetValue(path, assets.lookupText(name));
}

}  // namespace vex
