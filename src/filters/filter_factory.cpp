#include "filters/filter_factory.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/mem.h"
#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "filters/ascii85_filter.h"
#include "filters/ascii_hex_filter.h"
#include "filters/ccitt_fax_filter.h"
#include "filters/dct_filter.h"
#include "filters/flate_filter.h"
#include "filters/jbig2/jbig2_bitmap.h"
#include "filters/jbig2/jbig2_filter.h"
#include "filters/jpx_filter.h"
#include "filters/lzw_filter.h"
#include "filters/run_length_filter.h"

namespace vex {

namespace {

// The largest JBIG2Globals stream read.
constexpr int32_t kMaxGlobalsBytes = 0x800000;

// Nearest integer of a Fixed26 real, halves upward, kept within 32 bits.
int32_t roundReal(Fixed26 v) {
  int64_t r = fixedShiftRight(fixedWrapAdd(v, FIXED26_HALF), 26);
  if (r > INT32_MAX) return INT32_MAX;
  if (r < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// Loads a reference through the resolver or copies any other value (null
// when neither gives one).
PdfValue resolve(FilterResolver* document, const PdfObject* value) {
  PdfValue out;
  if (value->kind == KIND_REF) {
    if (document && !document->loadIndirect(value->objNum, value->gen, out.get())) out.reset();
  } else if (!out.copyFrom(value)) {
    out.reset();
  }
  return out;
}

enum FilterId { ID_CRYPT, ID_FLATE, ID_AHX, ID_A85, ID_LZW, ID_RL, ID_CCITT, ID_DCT, ID_JBIG2, ID_JPX, ID_UNKNOWN };

struct FilterName {
  const char* full;
  const char* brief;  // null: no short form
  FilterId id;
};

// In the order the stream factory compares them.
constexpr FilterName kNames[] = {
    {"Crypt", nullptr, ID_CRYPT},        {"FlateDecode", "Fl", ID_FLATE},   {"ASCIIHexDecode", "AHx", ID_AHX},
    {"ASCII85Decode", "A85", ID_A85},    {"LZWDecode", "LZW", ID_LZW},      {"RunLengthDecode", "RL", ID_RL},
    {"CCITTFaxDecode", "CCF", ID_CCITT}, {"DCTDecode", "DCT", ID_DCT},      {"JBIG2Decode", nullptr, ID_JBIG2},
    {"JPXDecode", nullptr, ID_JPX},
};

FilterId streamFilterId(const char* name) {
  for (const FilterName& n : kNames) {
    if (std::strcmp(name, n.full) == 0 || (n.brief && std::strcmp(name, n.brief) == 0)) return n.id;
  }
  return ID_UNKNOWN;
}

// Inline images know no Crypt, JBIG2 or JPX filter and compare short names
// first.
FilterId inlineFilterId(const char* name) {
  for (const FilterName& n : kNames) {
    if (n.id == ID_CRYPT || n.id == ID_JBIG2 || n.id == ID_JPX) continue;
    if ((n.brief && std::strcmp(name, n.brief) == 0) || std::strcmp(name, n.full) == 0) return n.id;
  }
  return ID_UNKNOWN;
}

// The filters both factories make the same way; borrowed marks inline data.
StreamFilter* makeCommonFilter(FilterId id, FilterResolver* doc, const uint8_t* data, int32_t length, int32_t borrowed,
                               const PdfDict* parms) {
  switch (id) {
    case ID_FLATE: {
      FlateFilter* f = new FlateFilter(data, length, borrowed);
      f->init(decodeParmInt(doc, parms, "Predictor", 1), decodeParmInt(doc, parms, "Columns", 1),
              decodeParmInt(doc, parms, "Colors", 1), decodeParmInt(doc, parms, "BitsPerComponent", 8));
      return f;
    }
    case ID_AHX:
      return new AsciiHexFilter(data, length, borrowed);
    case ID_A85: {
      Ascii85Filter* f = new Ascii85Filter(data, length, borrowed);
      f->rewind();
      return f;
    }
    case ID_LZW: {
      LzwFilter* f = new LzwFilter(data, length, borrowed);
      f->init(decodeParmInt(doc, parms, "Predictor", 1), decodeParmInt(doc, parms, "Columns", 1),
              decodeParmInt(doc, parms, "Colors", 1), decodeParmInt(doc, parms, "BitsPerComponent", 8),
              decodeParmInt(doc, parms, "EarlyChange", 1));
      return f;
    }
    case ID_RL:
      return new RunLengthFilter(data, length, borrowed);
    case ID_CCITT: {
      CcittFaxFilter* f = new CcittFaxFilter(data, length, borrowed);
      int32_t k = decodeParmInt(doc, parms, "K", 0);
      decodeParmFlag(doc, parms, "EndOfLine");  // looked up, but decoding does not depend on it
      int32_t byteAlign = decodeParmFlag(doc, parms, "EncodedByteAlign");
      int32_t columns = decodeParmInt(doc, parms, "Columns", 1728);
      int32_t rows = decodeParmInt(doc, parms, "Rows", 0);
      decodeParmFlag(doc, parms, "EndOfBlock");
      int32_t blackIs1 = decodeParmFlag(doc, parms, "BlackIs1");
      f->init(k, columns, rows, byteAlign, blackIs1);
      return f;
    }
    case ID_DCT: {
      DctFilter* f = new DctFilter(data, length, borrowed);
      f->start(decodeParmInt(doc, parms, "ColorTransform", -1));
      return f;
    }
    default:
      return nullptr;
  }
}

Jbig2Filter* makeJbig2Filter(FilterResolver* doc, uint8_t* data, int32_t length, const PdfDict* parms,
                             int64_t outputBudget) {
  Jbig2Filter* f = new Jbig2Filter(data, length, 0);
  if (outputBudget > 0) {
    // The page is the output, so no bitmap may pass the budget; the work of
    // decoding and composing follows the bitmap bytes allowed. Without this
    // a few hundred bytes run through another filter first could ask for
    // pages of hundreds of megabytes, decoded and composed in full before
    // the budget refused them.
    const uint64_t budget = static_cast<uint64_t>(outputBudget);
    const Jbig2Limits usual = defaultJbig2Limits();
    f->setLimits(std::min(budget, usual.maxBitmapBytes), std::min(2 * budget, usual.maxTotalBytes));
  }
  const PdfObject* g = parms && parms->count > 0 ? dictFind(parms, "JBIG2Globals") : nullptr;
  if (!g) {
    f->decode(nullptr, 0);
    return f;
  }
  PdfValue globals = resolve(doc, g);
  std::unique_ptr<StreamFilter> reader(
      doc && globals->kind == KIND_STREAM && globals->stream ? doc->openStreamReader(globals->stream) : nullptr);
  if (!reader) {
    f->decode(nullptr, 0);
  } else {
    int32_t n = globals->stream->decodedSizeHint > 0 ? globals->stream->decodedSizeHint : 0;
    MemBlock<uint8_t> bytes(readStreamFully(reader.get(), kMaxGlobalsBytes, &n));
    reader.reset();
    // Without memory for the globals nothing is decoded: the filter then
    // delivers nothing.
    if (bytes) f->decode(bytes.get(), n);
  }
  return f;
}

}  // namespace

int32_t decodeParmInt(FilterResolver* document, const PdfDict* parms, const char* key, int32_t defaultValue) {
  if (!parms || parms->count <= 0) return defaultValue;
  const PdfObject* v = dictFind(parms, key);
  if (!v) return defaultValue;
  if (v->kind == KIND_INT) return v->intValue;
  if (v->kind == KIND_REAL) return roundReal(v->real);
  const PdfValue loaded = resolve(document, v);
  if (loaded->kind == KIND_INT) return loaded->intValue;
  if (loaded->kind == KIND_REAL) return roundReal(loaded->real);
  return defaultValue;
}

bool decodeParmFlag(FilterResolver* document, const PdfDict* parms, const char* key) {
  if (!parms || parms->count <= 0) return false;
  const PdfObject* v = dictFind(parms, key);
  if (!v) return false;
  if (v->kind == KIND_BOOL) return v->boolValue != 0;
  const PdfValue loaded = resolve(document, v);
  return loaded->kind == KIND_BOOL && loaded->boolValue != 0;
}

StreamFilter* createStreamFilter(FilterResolver* document, uint8_t* data, int32_t length, const char* name,
                                 const PdfDict* decodeParms, int64_t outputBudget) {
  if (length < 0) length = 0;
  FilterId id = name ? streamFilterId(name) : ID_UNKNOWN;
  switch (id) {
    case ID_CRYPT:
      return new StreamFilter(data, length, 0, FILTER_NONE);
    case ID_JBIG2:
      return makeJbig2Filter(document, data, length, decodeParms, outputBudget);
    case ID_JPX: {
      JpxFilter* f = new JpxFilter(data, length, 0);
      f->rewind();
      return f;
    }
    case ID_UNKNOWN:
      memFree(data);
      return nullptr;
    default:
      return makeCommonFilter(id, document, data, length, 0, decodeParms);
  }
}

StreamFilter* createInlineImageFilter(const uint8_t* data, int32_t length, const char* name,
                                      const PdfDict* decodeParms) {
  if (!data || length <= 0) return nullptr;
  if (!name) return new StreamFilter(data, length, 1, FILTER_NONE);
  FilterId id = inlineFilterId(name);
  if (id == ID_UNKNOWN) return nullptr;
  return makeCommonFilter(id, nullptr, data, length, 1, decodeParms);
}

}  // namespace vex
