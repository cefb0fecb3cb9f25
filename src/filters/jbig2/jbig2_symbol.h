// Symbol dictionaries: the segment and the decoding procedure that makes
// new symbols (generic, refined, aggregated or cut from a collective bitmap)
// and exports a selection of input and new symbols.
#pragma once

#include <cstdint>

#include "filters/jbig2/jbig2_arith.h"
#include "filters/jbig2/jbig2_bitmap.h"
#include "filters/jbig2/jbig2_huffman.h"
#include "filters/jbig2/jbig2_segment.h"

namespace vex {

struct SymbolDictParams {
  int sdHuff;
  int sdRefAgg;
  const Jbig2SymbolList* inputSymbols;  // may be null (no input symbols)
  uint32_t numNewSymbols;
  uint32_t numExportedSymbols;
  // Huffman tables for the height and width deltas, the collective bitmap
  // size and the aggregation instance count.
  const HuffmanDecodeTable* dh;
  const HuffmanDecodeTable* dw;
  const HuffmanDecodeTable* bmSize;
  const HuffmanDecodeTable* aggInst;
  int sdTemplate;
  int8_t sdAt[8];
  int sdrTemplate;
  int8_t sdrAt[4];
};

// The exported symbols, or null when decoding failed.
Jbig2SymbolList* decodeSymbolDictionary(const SymbolDictParams* params, const SegmentCursor* cursor,
                                        uint8_t* genericContexts, uint8_t* refinementContexts);

int decodeSymbolDictSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);

}  // namespace vex
