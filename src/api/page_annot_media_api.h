// The media of annotations handed to the application: the names of the 3D
// model, movie, sound or attached file, their data written to a file the
// application names, and the items and assets of RichMedia annotations.
// Every writer goes through the safe file writer: a file already at the
// path stays until a complete copy replaces it, and a failure is reported.
// The writers take the document mutex; the getters read the loaded
// annotation without it.
#pragma once

#include <cstdint>

namespace vex {

class DocHandle;
class PdfAnnot;
class Utf8Text;
struct ByteString;

// The fixed name a Sound annotation's data is offered under.
constexpr const char* kSoundFileName = "vxsnd.dat";

// The names: true with text in out, false (out empty) when the annotation
// has none of that kind.
bool apiGetAnnot3D(DocHandle* doc, PdfAnnot* annot, Utf8Text* out);
bool apiGetAnnotMovie(DocHandle* doc, PdfAnnot* annot, Utf8Text* out);
bool apiGetAnnotSound(DocHandle* doc, PdfAnnot* annot, Utf8Text* out);
bool apiGetAnnotAttachment(DocHandle* doc, PdfAnnot* annot, Utf8Text* out);

// The writers: true only when the whole data reached path.
bool apiGetAnnot3DData(DocHandle* doc, PdfAnnot* annot, const char* path);
bool apiGetAnnotMovieData(DocHandle* doc, PdfAnnot* annot, const char* path);
bool apiGetAnnotAttachmentData(DocHandle* doc, PdfAnnot* annot, const char* path);
// A Sound annotation fills params (R, C, B, E; params must not be null
// then) before its data is written; a RichMedia sound leaves it untouched.
bool apiGetAnnotSoundData(DocHandle* doc, PdfAnnot* annot, int32_t params[4], const char* path);

// RichMedia items: -1 / false for another kind or an index out of range.
int32_t apiGetAnnotRichMediaItemCount(DocHandle* doc, PdfAnnot* annot);
int32_t apiGetAnnotRichMediaItemActived(DocHandle* doc, PdfAnnot* annot);
int32_t apiGetAnnotRichMediaItemType(DocHandle* doc, PdfAnnot* annot, int32_t index);
bool apiGetAnnotRichMediaItemAsset(DocHandle* doc, PdfAnnot* annot, int32_t index, Utf8Text* out);
bool apiGetAnnotRichMediaItemPara(DocHandle* doc, PdfAnnot* annot, int32_t index, Utf8Text* out);
bool apiGetAnnotRichMediaItemSource(DocHandle* doc, PdfAnnot* annot, int32_t index, Utf8Text* out);
bool apiGetAnnotRichMediaItemSourceData(DocHandle* doc, PdfAnnot* annot, int32_t index, const char* path);
// The asset of that name (UTF-8, compared as UTF-16 with the decoded keys).
bool apiGetAnnotRichMediaData(DocHandle* doc, PdfAnnot* annot, const char* asset, const char* path);

// The source of item index: the value of "source=" in its Params text
// (white space around '=' allowed, up to '&' or the end, trailing white
// space dropped, %XX escapes decoded), else the name of its asset; the bytes
// into out (which must not own bytes; the caller frees them). False when the
// item has neither.
bool richMediaItemSource(PdfAnnot* annot, int32_t index, ByteString* out);

// The source value of a Params text alone (the part above); false when the
// text holds none.
bool paramsSource(const uint8_t* text, int32_t length, ByteString* out);

}  // namespace vex
