// The assets of RichMedia annotations: the embedded file behind an asset
// name, for the application interface to write where the application asks.
#include "annots/annot_media.h"
#include "base/pdf_value.h"

namespace vex {

bool AnnotRichMedia::assetFile(const PdfObject* value, PdfObject* stream) {
  clearValue(stream);
  if (value == nullptr) return false;
  FileSpec filespec;
  filespec.load(doc, value);
  if ((filespec.kind != FILESPEC_DICT && filespec.kind != FILESPEC_STREAM) || filespec.embeddedFile.kind != KIND_STREAM)
    return false;
  // The filespec owns its resolved stream: it is handed over whole.
  PdfValue::adopt(&filespec.embeddedFile).moveTo(stream);
  return true;
}

bool AnnotRichMedia::findAsset(const ByteString* key, PdfObject* stream) {
  if (stream == nullptr) return false;
  clearValue(stream);
  if (key == nullptr) return false;
  return assetFile(assets.lookup(key), stream);
}

bool AnnotRichMedia::findAssetByName(const uint16_t* name, PdfObject* stream) {
  if (stream == nullptr) return false;
  clearValue(stream);
  if (name == nullptr) return false;
  return assetFile(assets.lookupText(name), stream);
}

}  // namespace vex
