// Text regions: symbol instances placed strip by strip onto a region bitmap,
// optionally refined. The same procedure aggregates symbols in symbol
// dictionaries.
#pragma once

#include <cstdint>

#include "filters/jbig2/jbig2_arith.h"
#include "filters/jbig2/jbig2_bitmap.h"
#include "filters/jbig2/jbig2_huffman.h"
#include "filters/jbig2/jbig2_segment.h"

namespace vex {

enum : int { REFCORNER_BOTTOMLEFT = 0, REFCORNER_TOPLEFT = 1, REFCORNER_BOTTOMRIGHT = 2, REFCORNER_TOPRIGHT = 3 };

// The Huffman tables of a text region, in the order of their selections.
enum : int { TB_FS, TB_DS, TB_DT, TB_RDW, TB_RDH, TB_RDX, TB_RDY, TB_RSIZE, TB_COUNT };

struct TextRegionParams {
  int sbHuff;
  int sbRefine;
  int sbDefPixel;
  int sbCombOp;
  int transposed;
  int refCorner;
  int sbdsOffset;  // -16..15
  uint32_t sbNumInstances;
  int logSbStrips;
  // Huffman coding: the tables, and the symbol ID table (null: IDs are
  // sbSymCodeLen raw bits).
  const HuffmanDecodeTable* tables[TB_COUNT];
  const HuffmanDecodeTable* symbolIds;
  // Arithmetic coding: integer contexts and the 2^sbSymCodeLen IAID bytes.
  ArithIntContexts* ia;
  uint8_t* iaid;
  uint32_t sbSymCodeLen;
  // Refinement of instances.
  int sbrTemplate;
  int8_t sbrAt[4];
  uint8_t* refinementContexts;
};

// Where the coded data comes from: the arithmetic decoder, or the Huffman
// reader (refinement data of Huffman-coded instances is arithmetic-coded in
// its own byte range).
struct TextRegionInput {
  MqDecoder* decoder;
  HuffmanReader* reader;
};

// Places the instances onto region (which it first fills with the default
// pixel). 0 when all instances were placed, else a code >0 telling why it
// ended early; what was placed stays.
int decodeTextRegion(const TextRegionParams* params, Jbig2SymbolList* const* dictionaries, uint32_t dictionaryCount,
                     Jbig2Bitmap* region, TextRegionInput* input);

int decodeTextRegionSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);

// Smallest n with 2^n >= count.
uint32_t symbolCodeLength(uint64_t count);

}  // namespace vex
