// The document's embedded files (the EmbeddedFiles name tree) and
// document-level scripts (the JavaScript name tree), indexed in tree order.
// Every operation loads the trees on first use and takes the document mutex.
#pragma once

#include <cstdint>

namespace vex {

class DocHandle;
class Utf8Text;

int32_t apiGetEFCount(DocHandle* doc);
// The file name (F, with UF in its place when there is one, then the DOS,
// Mac and Unix names, else UF alone) and the
// description of entry index, as UTF-8; false when there is none.
bool apiGetEFName(DocHandle* doc, int32_t index, Utf8Text* out);
bool apiGetEFDesc(DocHandle* doc, int32_t index, Utf8Text* out);
// The decoded data of entry index written whole to path (through a
// temporary file renamed over it): false when the entry has no embedded
// stream, the data cannot be decoded or passes the decode limits, or the
// file cannot be written (then nothing is left at path).
bool apiGetEFData(DocHandle* doc, int32_t index, const char* path);

int32_t apiGetJSCount(DocHandle* doc);
// The name of script entry index, as UTF-8; false when it is empty.
bool apiGetJSName(DocHandle* doc, int32_t index, Utf8Text* out);
// The script text (a JS stream decoded, at most 8 MiB, or a JS string), as
// UTF-8; false when there is no script dictionary, no JS or the text is empty.
bool apiGetJS(DocHandle* doc, int32_t index, Utf8Text* out);

}  // namespace vex
