// Fuzz target over filter chains as a document builds them from a stream's
// Filter and DecodeParms entries. The input's leading bytes choose the
// entries, the rest is the stream data; the target writes a small PDF around
// them, opens it from memory and decodes the stream.
//   byte 0: bits 0-1 filter count - 1; bit 2: a lone filter as a name, not an
//   array; bit 3: DecodeParms as an array (else one dictionary); bit 4: that
//   dictionary (or the first array element) as an indirect object.
//   then 5 bytes per filter: name, predictor, columns (2 bytes), misc.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/io_stream.h"
#include "base/mem.h"
#include "api/document_file.h"
#include "filter_fuzz.h"

using namespace vex;

namespace {

const char* const kNames[] = {"FlateDecode", "Fl",  "LZWDecode",   "LZW",        "ASCIIHexDecode", "AHx",
                              "ASCII85Decode", "A85", "RunLengthDecode", "RL",   "CCITTFaxDecode", "CCF",
                              "DCTDecode",   "DCT", "JBIG2Decode", "JPXDecode",  "Crypt",          "Bogus"};
const char* const kPredictors[] = {"1", "2", "10", "11", "12", "13", "14", "15", "12.0"};
const int kBits[] = {1, 2, 4, 8, 16};
const char* const kK[] = {"-1", "0", "1"};

std::string parmsFor(uint8_t predictor, uint16_t columns, uint8_t misc) {
  if (predictor >= 0xF0) return "null";
  std::string d = "<< /Predictor " + std::string(kPredictors[predictor % 9]);
  d += " /Columns " + std::to_string(columns);
  d += " /Colors " + std::to_string(1 + (misc & 3));
  d += " /BitsPerComponent " + std::to_string(kBits[(misc >> 2) % 5]);
  d += " /EarlyChange " + std::to_string((misc >> 5) & 1);
  d += " /K " + std::string(kK[(misc >> 6) % 3]);
  if (misc & 0x1F) d += " /Rows " + std::to_string(misc & 0x1F);
  if (misc & 0x80) d += " /BlackIs1 true";
  return d + " >>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  uint8_t flags = p.take();
  int count = 1 + (flags & 3);
  std::string names, parms, indirect;
  for (int i = 0; i < count; ++i) {
    uint8_t name = p.take(), predictor = p.take();
    uint16_t columns = p.take16();
    uint8_t misc = p.take();
    names += std::string(i ? " /" : "/") + kNames[name % (sizeof kNames / sizeof kNames[0])];
    std::string d = parmsFor(predictor, columns, misc);
    if (i == 0 && (flags & 16)) {
      indirect = d;
      d = "2 0 R";
    }
    if (i == 0 || (flags & 8)) parms += (i ? " " : "") + d;
  }
  std::string filter = count == 1 && (flags & 4) ? names : "[" + names + "]";
  if (flags & 8) parms = "[" + parms + "]";

  std::string pdf = "%PDF-1.7\n";
  std::string offsets[4];
  offsets[0] = std::to_string(pdf.size());
  pdf += "1 0 obj\n<< /Length " + std::to_string(p.size) + " /Filter " + filter + " /DecodeParms " + parms +
         " >>\nstream\n";
  pdf.append(reinterpret_cast<const char*>(p.data), p.size);
  pdf += "\nendstream\nendobj\n";
  offsets[1] = std::to_string(pdf.size());
  pdf += "2 0 obj\n" + (indirect.empty() ? std::string("null") : indirect) + "\nendobj\n";
  offsets[2] = std::to_string(pdf.size());
  pdf += "3 0 obj\n<< /Type /Catalog /Pages 4 0 R >>\nendobj\n";
  offsets[3] = std::to_string(pdf.size());
  pdf += "4 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  std::string xref = std::to_string(pdf.size());
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (const std::string& o : offsets) pdf += std::string(10 - o.size(), '0') + o + " 00000 n \n";
  pdf += "trailer\n<< /Size 5 /Root 3 0 R >>\nstartxref\n" + xref + "\n%%EOF\n";

  MemoryStream stream(pdf.data(), static_cast<int64_t>(pdf.size()));
  DocumentFile file;
  if (file.open(&stream) == OPEN_CODE_OK) {
    PdfObject v;
    file.doc()->getIndirectObject(&v, 1, 0);
    if (v.kind == KIND_STREAM && v.stream) {
      int32_t n = 0;
      memFree(decodeStreamData(file.doc(), v.stream, 1 << 22, &n));
    }
    clearValue(&v);
  }
  return 0;
}
