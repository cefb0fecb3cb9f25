// The text region segment: header fields, table selection, the symbol ID
// table of Huffman-coded regions, and the set-up of the decoding procedure.
#include <cstring>

#include "base/mem.h"
#include "filters/jbig2/jbig2_refine.h"
#include "filters/jbig2/jbig2_text.h"

namespace vex {

namespace {

// Symbol ID codes: 35 run-code lengths give a table that codes the
// numSyms code lengths. Null when the table is malformed.
HuffmanDecodeTable* readSymbolIdTable(HuffmanReader* r, uint64_t numSyms) {
  HuffmanLine runLines[35];
  // Line i decodes to the value i, so the finished table yields run codes 0 to 34. Each prefix
  // length is 4 bits, 0 to 15.
  for (int i = 0; i < 35; i++) runLines[i] = HuffmanLine{(int32_t)huffmanReadBits(r, 4), 0, i};
  HuffmanTableSpec runSpec{0, 35, runLines};
  HuffmanDecodeTable* runTable = buildHuffmanTable(&runSpec);
  if (!runTable) return nullptr;
  // At least one line is allocated, so a null result means failure even when there are no symbols.
  HuffmanLine* lines = static_cast<HuffmanLine*>(memAlloc((size_t)(numSyms ? numSyms : 1) * sizeof(HuffmanLine)));
  if (!lines) {
    freeHuffmanDecodeTable(runTable);
    return nullptr;
  }
  uint64_t i = 0;
  bool ok = true;
  while (i < numSyms && ok) {
    int64_t code;
    if (huffmanExhausted(r) || huffmanDecode(r, runTable, &code) != 0) {
      ok = false;
      break;
    }
    // Codes 0 to 31 are themselves the prefix length of the next symbol.
    if (code < 32) {
      lines[i] = HuffmanLine{(int32_t)code, 0, (int32_t)i};
      i++;
      continue;
    }
    uint64_t repeat;
    int32_t len = 0;
    if (code == 32) {
      // Code 32 repeats the previous length 3 to 6 times, so it cannot come first.
      if (i == 0) {
        ok = false;
        break;
      }
      len = lines[i - 1].prefLen;
      repeat = 3 + huffmanReadBits(r, 2);
    } else if (code == 33) {
      // Code 33 gives 3 to 10 symbols the length 0, and code 34 gives 11 to 138, as len stays 0
      // for both.
      repeat = 3 + huffmanReadBits(r, 3);
    } else if (code == 34) {
      repeat = 11 + huffmanReadBits(r, 7);
    } else {
      ok = false;
      break;
    }
    // A run that passes the last symbol is cut: at symbol 8 of 10, a repeat of 5 writes two lines.
    for (uint64_t k = 0; k < repeat && i < numSyms; k++, i++) lines[i] = HuffmanLine{len, 0, (int32_t)i};
  }
  freeHuffmanDecodeTable(runTable);
  // The region's own data start on the next byte boundary after this table.
  huffmanSkipToByte(r);
  HuffmanDecodeTable* table = nullptr;
  if (ok) {
    HuffmanTableSpec spec{0, (uint32_t)numSyms, lines};
    table = buildHuffmanTable(&spec);
  }
  memFree(lines);
  return table;
}

// Standard table numbers per selection value; 0 marks a reserved value and
// -1 a user table.
const int kFsTables[4] = {6, 7, 0, -1};
const int kDsTables[4] = {8, 9, 10, -1};
const int kDtTables[4] = {11, 12, 13, -1};
const int kRdTables[4] = {14, 15, 0, -1};
const int kRsizeTables[2] = {1, -1};

}  // namespace

// The flags word decides which header fields follow, so it is read first: table selections only
// for Huffman coding, and adaptive pixel bytes only for refinement template 0. Everything after
// those fields and the instance count is coded data.
int decodeTextRegionSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor) {
  RegionInfo info;
  uint16_t flags;
  if (cursor->left <= 16 || !readRegionInfo(cursor, &info) || !cursorReadU16(cursor, &flags)) return JB2_FAIL;
  TextRegionParams p;
  std::memset(&p, 0, sizeof(p));
  p.sbHuff = flags & 1;
  p.sbRefine = (flags >> 1) & 1;
  p.logSbStrips = (flags >> 2) & 3;
  p.refCorner = (flags >> 4) & 3;
  p.transposed = (flags >> 6) & 1;
  p.sbCombOp = (flags >> 7) & 3;
  p.sbDefPixel = (flags >> 9) & 1;
  p.sbdsOffset = (flags >> 10) & 0x1F;
  // Sign-extends a 5-bit field: 31 becomes -1 and 16 becomes -16.
  if (p.sbdsOffset > 15) p.sbdsOffset -= 32;
  p.sbrTemplate = (flags >> 15) & 1;

  int selection[TB_COUNT] = {0};
  if (p.sbHuff) {
    uint16_t hf;
    if (!cursorReadU16(cursor, &hf)) return JB2_FAIL;
    selection[TB_FS] = kFsTables[hf & 3];
    selection[TB_DS] = kDsTables[(hf >> 2) & 3];
    selection[TB_DT] = kDtTables[(hf >> 4) & 3];
    selection[TB_RDW] = kRdTables[(hf >> 6) & 3];
    selection[TB_RDH] = kRdTables[(hf >> 8) & 3];
    selection[TB_RDX] = kRdTables[(hf >> 10) & 3];
    selection[TB_RDY] = kRdTables[(hf >> 12) & 3];
    selection[TB_RSIZE] = kRsizeTables[(hf >> 14) & 1];
    // Reserved selections are refused before anything is allocated, so a plain return is enough. A
    // 0 here cannot be confused with a user table, which is -1.
    for (int i = 0; i < TB_COUNT; i++) {
      if (selection[i] == 0) return JB2_FAIL_TABLE;
    }
  }
  if (p.sbRefine && p.sbrTemplate == 0) {
    if (cursor->left < 4) return JB2_FAIL;
    for (int i = 0; i < 4; i++) cursorReadS8(cursor, &p.sbrAt[i]);
  }
  uint32_t numInstances;
  if (!cursorReadU32(cursor, &numInstances)) return JB2_FAIL;
  p.sbNumInstances = numInstances;

  // The symbol dictionaries among the referred-to segments.
  Jbig2SymbolList** dicts = nullptr;
  uint32_t dictCount = 0;
  bool anyDict = false;
  if (segment->referredCount) {
    dicts = static_cast<Jbig2SymbolList**>(memAlloc((size_t)segment->referredCount * sizeof(Jbig2SymbolList*)));
    if (!dicts) return JB2_FAIL;
  }
  bool ended = false;
  for (uint32_t i = 0; i < segment->referredCount; i++) {
    Jbig2Segment* s = findSegment(context, segment->referred[i]);
    if (!s || s == segment || segmentType(s) != SEG_SYMBOL_DICT) continue;
    anyDict = true;
    // Symbol IDs count through the dictionaries in order, so one without symbols ends the list:
    // leaving it out and keeping the later ones would shift their IDs. Dictionaries before it stay
    // in use.
    if (!s->symbols) ended = true;
    if (!ended) dicts[dictCount++] = s->symbols;
  }
  // A region that names no dictionary still decodes: with no symbols it
  // places no instance, and its default pixels reach the page (a blank
  // region composed with REPLACE clears it). Failing here would lose the
  // whole page for a region that draws nothing.
  if (anyDict && dictCount == 0) {  // the first dictionary has nothing: skip the region
    memFree(dicts);
    return JB2_OK;
  }
  uint64_t numSyms = 0;
  for (uint32_t i = 0; i < dictCount; i++) numSyms += dicts[i]->count;
  p.sbSymCodeLen = symbolCodeLength(numSyms);
  // The length sizes the IAID array, so 30 bits bound it at 2^30 bytes. The limit also keeps
  // numSyms within the 32-bit casts made in readSymbolIdTable.
  if (p.sbSymCodeLen > 30) {
    memFree(dicts);
    return JB2_FAIL;
  }

  // From here on, failures set result instead of returning, so that the clean-up at the end runs
  // on every path. The pointers start null for the steps that are not reached.
  int result = JB2_OK;
  HuffmanDecodeTable* built[TB_COUNT] = {nullptr};
  ArithIntContexts* ia = nullptr;
  uint8_t* iaid = nullptr;
  uint8_t* refContexts = nullptr;
  HuffmanDecodeTable* symbolIds = nullptr;
  Jbig2Bitmap* region = nullptr;
  MqDecoder decoder;
  // The reader is made only after the header fields are consumed, so that it starts at the coded
  // data.
  HuffmanReader reader = makeHuffmanReader(cursor);
  TextRegionInput input{&decoder, &reader};

  if (p.sbHuff) {
    const HuffmanTableSpec* user[TB_COUNT];
    uint32_t userCount = collectUserTables(segment, context, user, TB_COUNT);
    uint32_t nextUser = 0;
    for (int i = 0; i < TB_COUNT && result == JB2_OK; i++) {
      // User tables are handed out in TB_ order: if only TB_DS and TB_RDX ask for one, TB_DS gets
      // the first and TB_RDX the second. Too few user tables leave a null entry, which fails the
      // segment.
      if (selection[i] > 0) {
        p.tables[i] = standardDecodeTable(selection[i]);
      } else if (nextUser < userCount) {
        // built records only the tables made here, as these are the ones freed at the end;
        // standard tables are not.
        built[i] = buildHuffmanTable(user[nextUser++]);
        p.tables[i] = built[i];
      }
      if (!p.tables[i]) result = JB2_FAIL_TABLE;
    }
  } else {
    ia = static_cast<ArithIntContexts*>(memCalloc(1, sizeof(ArithIntContexts)));
    // One zeroed context byte for each of the 2^sbSymCodeLen values; a code length of 0 still
    // gives one byte.
    iaid = static_cast<uint8_t*>(memCalloc(1, (size_t)1 << p.sbSymCodeLen));
    if (!ia || !iaid) result = JB2_FAIL;
    p.ia = ia;
    p.iaid = iaid;
  }
  if (result == JB2_OK && p.sbRefine) {
    refContexts = static_cast<uint8_t*>(memCalloc(1, refinementContextSize(p.sbrTemplate)));
    if (!refContexts) result = JB2_FAIL;
    p.refinementContexts = refContexts;
  }
  if (result == JB2_OK) {
    region = newJbig2Bitmap(info.width, info.height);
    if (!region) result = JB2_FAIL;
  }
  if (result == JB2_OK) {
    if (p.sbHuff) {
      symbolIds = readSymbolIdTable(&reader, numSyms);
      p.symbolIds = symbolIds;
      // Without a usable symbol ID table no instance can be placed.
      if (symbolIds) decodeTextRegion(&p, dicts, dictCount, region, &input);
    } else {
      mqInitDecoder(&decoder, cursor);
      // The return code is not tested, so instances placed before an early end still reach
      // finishRegion and the segment counts as decoded.
      decodeTextRegion(&p, dicts, dictCount, region, &input);
    }
    finishRegion(segment, context, &info, region);
  }
  for (int i = 0; i < TB_COUNT; i++) freeHuffmanDecodeTable(built[i]);
  freeHuffmanDecodeTable(symbolIds);
  memFree(ia);
  memFree(iaid);
  memFree(refContexts);
  memFree(dicts);
  return result;
}

}  // namespace vex
