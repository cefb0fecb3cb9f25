/*
 * Decodes symbol dictionary segments into lists of small bitmaps that later segments refer to.
 * decodeSymbolDictSegment reads the flags, picks Huffman tables, gathers the input symbols and
 * allocates the coding contexts; decodeSymbolDictionary then sets up a SymbolDecoder, which
 * decodes the new symbols by height class and picks the exported ones. Symbols are coded directly,
 * cut from a collective bitmap, or refined and aggregated from earlier symbols. Reader positions
 * and adaptive contexts carry over from one symbol to the next, so decoding must follow stream
 * order. Bitmaps are shared between lists by retaining them once per list.
 */
#include "filters/jbig2/jbig2_symbol.h"

#include <cstring>

#include "base/mem.h"
#include "filters/jbig2/jbig2_generic.h"
#include "filters/jbig2/jbig2_mmr.h"
#include "filters/jbig2/jbig2_refine.h"
#include "filters/jbig2/jbig2_text.h"

namespace vex {

namespace {

const int64_t kMax32 = 0xFFFFFFFFll;

// Working state for one dictionary. It has no destructor: decodeSymbolDictionary zeroes it first
// and frees what it allocated at the end, on success and failure alike.
struct SymbolDecoder {
  const SymbolDictParams* p;
  uint32_t numIn;
  // Kept in 64 bits because the sum of two 32-bit counts may not fit in 32.
  uint64_t total;  // input plus new symbols
  uint32_t codeLen;
  uint8_t* genericContexts;
  uint8_t* refinementContexts;
  // Arithmetic coding.
  MqDecoder mq;
  ArithIntContexts* ia;
  uint8_t* iaid;
  // Huffman coding.
  HuffmanReader hr;
  const HuffmanDecodeTable* b1;
  const HuffmanDecodeTable* aggTables[TB_COUNT];  // B.6, B.8, B.11, B.15 x 4, B.1
  // Used only with Huffman coding without refinement, where a height class gives its widths first
  // and the pixels follow in one bitmap.
  uint32_t* widths;
  // New symbols, and the list of input followed by new symbols that
  // aggregation refers to (made at the first aggregation).
  Jbig2SymbolList* newSyms;
  Jbig2SymbolList* aggList;
  ArithIntContexts* aggIa;

  // Loops test this because decoding may go on yielding values after the data has run out.
  bool exhausted() const { return p->sdHuff ? huffmanExhausted(&hr) : mqExhausted(&mq); }

  // Reads one value with whichever coder is active; table matters only for Huffman and iaSet only
  // for arithmetic coding. The result is 0 for a value and 1 for the out-of-band mark that ends a
  // height class; callers treat other results as failure.
  int integer(const HuffmanDecodeTable* table, int iaSet, int64_t* v) {
    if (p->sdHuff) return huffmanDecode(&hr, table, v);
    return decodeArithInteger(ia->sets[iaSet], &mq, v);
  }

  // Input symbol id, or new symbol id - numIn when it is already decoded.
  Jbig2Bitmap* symbol(uint64_t id, uint32_t decoded) const {
    // With 10 input symbols and 3 decoded, ids 0 to 9 are inputs, 10 to 12 are new symbols and 13
    // gives null. The pointer is borrowed, so a caller that stores it must retain it.
    if (id < numIn) return p->inputSymbols->symbols[id];
    if (id - numIn < decoded) return newSyms->symbols[id - numIn];
    return nullptr;
  }

  // Huffman-coded refinement data: arithmetic-coded in the next size bytes.
  void refineFromHuffman(const RefinementRegionParams* rp, Jbig2Bitmap* bm, uint64_t size) {
    huffmanSkipToByte(&hr);
    uint64_t pos = huffmanBytePosition(&hr);
    SegmentCursor c{hr.data, hr.length, 0};
    cursorSkip(&c, pos < c.left ? pos : c.left);
    SegmentCursor part = cursorHead(&c, size);
    // Each refinement starts a fresh arithmetic decoder on its own bytes, while refinementContexts
    // keeps what earlier symbols taught it.
    MqDecoder md;
    mqInitDecoder(&md, &part);
    decodeRefinement(rp, &md, bm, refinementContexts);
    // The reader moves on by the coded size, however many of those bytes the arithmetic decoder
    // used.
    hr.bitPos += size * 8;
  }

  bool setUpAggregation(uint32_t decoded) {
    aggList = newJbig2SymbolList(total);
    if (!aggList) return false;
    // Only symbols decoded so far are entered; decodeNewSymbols adds each later one at numIn +
    // decoded. The bitmaps are retained because this list is released separately from the input
    // and new lists.
    for (uint64_t i = 0; i < numIn + (uint64_t)decoded; i++) {
      Jbig2Bitmap* b = symbol(i, decoded);
      retainJbig2Bitmap(b);
      aggList->symbols[i] = b;
    }
    if (p->sdHuff) {
      const int numbers[TB_COUNT] = {6, 8, 11, 15, 15, 15, 15, 1};
      for (int i = 0; i < TB_COUNT; i++) {
        aggTables[i] = standardDecodeTable(numbers[i]);
        if (!aggTables[i]) return false;
      }
    } else {
      // Aggregation has its own integer contexts, apart from ia, and they stay in use for all
      // later aggregated symbols of the dictionary.
      aggIa = static_cast<ArithIntContexts*>(memCalloc(1, sizeof(ArithIntContexts)));
      if (!aggIa) return false;
    }
    return true;
  }

  // A refined or aggregated symbol of width x height; null on failure.
  Jbig2Bitmap* refAggSymbol(uint64_t width, uint64_t height, uint32_t decoded) {
    int64_t nInst;
    if (integer(p->aggInst, IA_AI, &nInst) != 0 || nInst < 1 || nInst > kMax32) return nullptr;
    RefinementRegionParams rp;
    std::memset(&rp, 0, sizeof(rp));
    rp.grTemplate = p->sdrTemplate;
    std::memcpy(rp.at, p->sdrAt, 4);
    // A single instance is not coded as a text region: the stream holds just a symbol id and an
    // offset, and that symbol is refined straight into the new bitmap.
    if (nInst == 1) {
      uint64_t id;
      int64_t rdx, rdy, size = 0;
      if (p->sdHuff) {
        // An id takes at least one bit in Huffman mode, even when the code length works out as 0.
        id = huffmanReadBits(&hr, (int)(codeLen ? codeLen : 1));
        if (huffmanDecode(&hr, standardDecodeTable(15), &rdx) != 0 ||
            huffmanDecode(&hr, standardDecodeTable(15), &rdy) != 0 || huffmanDecode(&hr, b1, &size) != 0 ||
            size < 0) {
          return nullptr;
        }
      } else {
        id = decodeArithId(iaid, codeLen, &mq);
        decodeArithInteger(ia->sets[IA_RDX], &mq, &rdx);
        decodeArithInteger(ia->sets[IA_RDY], &mq, &rdy);
      }
      // An id at or beyond the symbols decoded so far gives null, so a symbol can refine only an
      // earlier one.
      const Jbig2Bitmap* reference = symbol(id, decoded);
      if (!reference) return nullptr;
      Jbig2Bitmap* bm = newJbig2Bitmap(width, height);
      if (!bm) return nullptr;
      rp.reference = reference;
      rp.dx = rdx;
      rp.dy = rdy;
      if (p->sdHuff) refineFromHuffman(&rp, bm, (uint64_t)size);
      else decodeRefinement(&rp, &mq, bm, refinementContexts);
      return bm;
    }
    // Several instances are drawn as a small text region with the new symbol as its canvas. The
    // symbol list is built at the first such symbol and then reused.
    if (!aggList && !setUpAggregation(decoded)) return nullptr;
    Jbig2Bitmap* bm = newJbig2Bitmap(width, height);
    if (!bm) return nullptr;
    TextRegionParams tp;
    std::memset(&tp, 0, sizeof(tp));
    tp.sbHuff = p->sdHuff;
    tp.sbRefine = 1;
    tp.sbCombOp = COMBOP_OR;
    tp.refCorner = REFCORNER_TOPLEFT;
    tp.sbNumInstances = (uint32_t)nInst;
    for (int i = 0; i < TB_COUNT; i++) tp.tables[i] = aggTables[i];
    tp.ia = aggIa;
    tp.iaid = iaid;
    tp.sbSymCodeLen = p->sdHuff && codeLen == 0 ? 1 : codeLen;
    tp.sbrTemplate = p->sdrTemplate;
    std::memcpy(tp.sbrAt, p->sdrAt, 4);
    tp.refinementContexts = refinementContexts;
    // The text decoder gets pointers to this decoder's own readers, so the next symbol carries on
    // from where the text region stopped.
    TextRegionInput in{&mq, &hr};
    Jbig2SymbolList* lists[1] = {aggList};
    decodeTextRegion(&tp, lists, 1, bm, &in);
    return bm;
  }


  // Cuts the symbols first..end-1 of a height class out of its collective
  // bitmap. False on failure.
  bool collectiveBitmap(uint32_t first, uint32_t end, uint64_t totWidth, uint64_t height) {
    int64_t bmSize;
    if (huffmanDecode(&hr, p->bmSize, &bmSize) != 0 || bmSize < 0) return false;
    huffmanSkipToByte(&hr);
    uint64_t pos = huffmanBytePosition(&hr);
    // This must come before the subtractions of pos from hr.length below, which are unsigned and
    // would wrap.
    if (pos > hr.length) return false;
    Jbig2Bitmap* coll = newJbig2Bitmap(totWidth, height);
    if (!coll) return false;
    uint64_t used;
    // Size 0 means the rows are stored uncompressed, so the byte count comes from the bitmap's
    // stride and height. Any other size is the length of MMR data.
    if (bmSize == 0) {
      used = (uint64_t)coll->stride * height;
      if (used > hr.length - pos) {
        releaseJbig2Bitmap(coll);
        return false;
      }
      if (used) std::memcpy(coll->rows, hr.data + pos, (size_t)used);
      if (totWidth & 7) {
        // Clears the bits beyond the width in the last byte of each row. For a total width of 13,
        // 13 & 7 is 5 and the mask is 0xF8, which keeps five pixels.
        uint8_t mask = (uint8_t)(0xFF00 >> (totWidth & 7));
        for (uint64_t y = 0; y < height; y++) coll->rows[y * coll->stride + coll->stride - 1] &= mask;
      }
    } else {
      used = (uint64_t)bmSize;
      SegmentCursor c{hr.data + pos, hr.length - (uint32_t)pos, 0};
      SegmentCursor part = cursorHead(&c, used);
      decodeMmrBitmap(&part, coll);
    }
    hr.bitPos = (pos + used) * 8;
    uint64_t x = 0;
    bool ok = true;
    for (uint32_t i = first; i < end && ok; i++) {
      // Symbols lie side by side: widths 5 and 8 are cut at x = 0 and x = 5.
      Jbig2Bitmap* s = cropJbig2Bitmap(coll, (uint32_t)x, 0, widths[i], (uint32_t)height);
      if (!s) ok = false;
      newSyms->symbols[i] = s;
      x += widths[i];
    }
    releaseJbig2Bitmap(coll);
    return ok;
  }

  bool decodeNewSymbols() {
    int64_t hcHeight = 0;
    uint32_t decoded = 0;
    while (decoded < p->numNewSymbols) {
      int64_t v;
      // A height class may hold no symbols and so leave decoded unchanged; the exhausted test
      // keeps such classes from repeating forever once the data is used up.
      if (exhausted() || integer(p->dh, IA_DH, &v) != 0) return false;
      hcHeight += v;
      if (hcHeight < 0 || hcHeight > kMax32) return false;
      // Height adds up across classes, but width starts again from 0 in each. Width deltas 5, 2
      // and -1 give widths 5, 7 and 6 and a total of 18.
      int64_t symWidth = 0, totWidth = 0;
      const uint32_t first = decoded;
      for (;;) {
        if (exhausted()) return false;
        int r = integer(p->dw, IA_DW, &v);
        if (r == 1) break;
        // The count is tested after the out-of-band mark, so the mark closing the last class is
        // still read when all symbols are decoded.
        if (r != 0 || decoded >= p->numNewSymbols) return false;
        symWidth += v;
        totWidth += symWidth;
        if (symWidth < 0 || symWidth > kMax32 || totWidth > kMax32) return false;
        Jbig2Bitmap* bm = nullptr;
        if (p->sdHuff && !p->sdRefAgg) {
          // Only the width is known at this point. The symbol's slot gets null below and is filled
          // by collectiveBitmap once the class has ended.
          widths[decoded] = (uint32_t)symWidth;
        } else if (!p->sdRefAgg) {
          bm = newJbig2Bitmap((uint64_t)symWidth, (uint64_t)hcHeight);
          if (!bm) return false;
          GenericRegionParams gp;
          std::memset(&gp, 0, sizeof(gp));
          gp.gbTemplate = p->sdTemplate;
          for (int i = 0; i < 8; i++) gp.at[i] = p->sdAt[i];
          decodeGenericRegion(&gp, &mq, bm, genericContexts);
        } else {
          bm = refAggSymbol((uint64_t)symWidth, (uint64_t)hcHeight, decoded);
          if (!bm) return false;
        }
        newSyms->symbols[decoded] = bm;
        // Once the aggregation list exists it has to follow newSyms, so that later aggregates can
        // use this symbol.
        if (aggList) {
          retainJbig2Bitmap(bm);
          aggList->symbols[numIn + decoded] = bm;
        }
        decoded++;
      }
      if (p->sdHuff && !p->sdRefAgg && !collectiveBitmap(first, decoded, (uint64_t)totWidth, (uint64_t)hcHeight)) {
        return false;
      }
    }
    return true;
  }

  // Export flags are coded as run lengths that alternate between skipping and exporting, starting
  // with skipping. With 5 symbols, runs 2 and 3 skip ids 0 and 1 and export 2 to 4. A list that
  // cannot be filled completely is dropped.
  Jbig2SymbolList* exportSymbols() {
    Jbig2SymbolList* out = newJbig2SymbolList(p->numExportedSymbols);
    if (!out) return nullptr;
    uint64_t index = 0, exported = 0;
    int exFlag = 0;
    // Runs alternate; only empty runs fail to advance, and more of them
    // than symbols only come from damaged data.
    uint64_t runsLeft = 2 * total + 4;
    while (exported < p->numExportedSymbols) {
      int64_t run;
      if (index >= total || exhausted() || runsLeft-- == 0) break;
      int r = p->sdHuff ? huffmanDecode(&hr, b1, &run) : decodeArithInteger(ia->sets[IA_EX], &mq, &run);
      // Comparing the run with the symbols left keeps index at or below total, so the ids passed
      // to symbol stay in range.
      if (r != 0 || run < 0 || (uint64_t)run > total - index) break;
      if (exFlag) {
        if ((uint64_t)run > p->numExportedSymbols - exported) break;
        for (uint64_t k = 0; k < (uint64_t)run; k++) {
          Jbig2Bitmap* b = symbol(index + k, p->numNewSymbols);
          retainJbig2Bitmap(b);
          out->symbols[exported++] = b;
        }
      }
      index += (uint64_t)run;
      exFlag ^= 1;
    }
    if (exported < p->numExportedSymbols) {
      releaseJbig2SymbolList(out);
      return nullptr;
    }
    return out;
  }
};

}  // namespace

Jbig2SymbolList* decodeSymbolDictionary(const SymbolDictParams* params, const SegmentCursor* cursor,
                                        uint8_t* genericContexts, uint8_t* refinementContexts) {
  SymbolDecoder s;
  // Zeroing makes unset pointers null, so the releases at the end cover every path, and a null
  // aggList tells refAggSymbol that aggregation is not set up yet.
  std::memset(&s, 0, sizeof(s));
  s.p = params;
  s.numIn = params->inputSymbols ? params->inputSymbols->count : 0;
  s.total = (uint64_t)s.numIn + params->numNewSymbols;
  s.codeLen = symbolCodeLength(s.total);
  s.genericContexts = genericContexts;
  s.refinementContexts = refinementContexts;
  Jbig2SymbolList* result = nullptr;
  // The code length limit bounds the 1 << codeLen allocation below. Runs pass over each symbol
  // once, so no more than total can be exported.
  bool ready = s.codeLen <= 30 && params->numExportedSymbols <= s.total;
  s.newSyms = ready ? newJbig2SymbolList(params->numNewSymbols) : nullptr;
  ready = ready && s.newSyms;
  if (ready && params->sdHuff) {
    s.hr = makeHuffmanReader(cursor);
    s.b1 = standardDecodeTable(1);
    ready = s.b1 != nullptr;
    if (ready && !params->sdRefAgg) {
      // At least one entry is requested, so that a dictionary without new symbols does not depend
      // on what a zero-byte allocation returns.
      s.widths = static_cast<uint32_t*>(memAlloc((size_t)(params->numNewSymbols ? params->numNewSymbols : 1) * 4));
      ready = s.widths != nullptr;
    }
  } else if (ready) {
    mqInitDecoder(&s.mq, cursor);
    s.ia = static_cast<ArithIntContexts*>(memCalloc(1, sizeof(ArithIntContexts)));
    ready = s.ia != nullptr;
  }
  if (ready && params->sdRefAgg) {
    s.iaid = static_cast<uint8_t*>(memCalloc(1, (size_t)1 << s.codeLen));
    ready = s.iaid != nullptr;
  }
  if (ready && s.decodeNewSymbols()) result = s.exportSymbols();
  // Exported bitmaps outlive this release because exportSymbols retained them for the result list.
  releaseJbig2SymbolList(s.newSyms);
  releaseJbig2SymbolList(s.aggList);
  memFree(s.widths);
  memFree(s.ia);
  memFree(s.aggIa);
  memFree(s.iaid);
  return result;
}

int decodeSymbolDictSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor) {
  uint16_t flags;
  if (cursor->left < 10 || !cursorReadU16(cursor, &flags)) return JB2_FAIL;
  SymbolDictParams p;
  std::memset(&p, 0, sizeof(p));
  p.sdHuff = flags & 1;
  p.sdRefAgg = (flags >> 1) & 1;
  p.sdTemplate = (flags >> 10) & 3;
  p.sdrTemplate = (flags >> 12) & 1;
  HuffmanDecodeTable* built[4] = {nullptr, nullptr, nullptr, nullptr};
  // Only tables built from table segments are freed here; the standard ones are not held in built.
  auto cleanup = [&]() {
    for (int i = 0; i < 4; i++) freeHuffmanDecodeTable(built[i]);
  };
  if (p.sdHuff) {
    // Positive entries are standard table numbers, -1 asks for a table from a referred-to segment
    // and 0 marks a selector value that is refused. Selector 1 for the height table thus gives
    // table 5, and selector 3 a user table.
    const int dhSel[4] = {4, 5, 0, -1};
    const int dwSel[4] = {2, 3, 0, -1};
    int sel[4] = {dhSel[(flags >> 2) & 3], dwSel[(flags >> 4) & 3], (flags >> 6) & 1 ? -1 : 1,
                  (flags >> 7) & 1 ? -1 : 1};
    const HuffmanTableSpec* user[4];
    uint32_t userCount = collectUserTables(segment, context, user, 4), nextUser = 0;
    for (int i = 0; i < 4; i++) {
      if (sel[i] == 0) {
        cleanup();
        return JB2_FAIL_TABLE;
      }
      const HuffmanDecodeTable* t = nullptr;
      if (sel[i] > 0) {
        t = standardDecodeTable(sel[i]);
      } else if (nextUser < userCount) {
        built[i] = buildHuffmanTable(user[nextUser++]);
        t = built[i];
      }
      if (!t) {
        cleanup();
        return JB2_FAIL_TABLE;
      }
      (i == 0 ? p.dh : i == 1 ? p.dw : i == 2 ? p.bmSize : p.aggInst) = t;
    }
  } else {
    // Template 0 has four adaptive pixels of two bytes each; the other templates have one.
    int n = p.sdTemplate == 0 ? 8 : 2;
    if (cursor->left < (uint32_t)n) return JB2_FAIL;
    for (int i = 0; i < n; i++) cursorReadS8(cursor, &p.sdAt[i]);
  }
  if (p.sdRefAgg && p.sdrTemplate == 0) {
    if (cursor->left < 4) {
      cleanup();
      return JB2_FAIL;
    }
    for (int i = 0; i < 4; i++) cursorReadS8(cursor, &p.sdrAt[i]);
  }
  if (!cursorReadU32(cursor, &p.numExportedSymbols) || !cursorReadU32(cursor, &p.numNewSymbols)) {
    cleanup();
    return JB2_FAIL;
  }
  // Every new symbol costs at least about a bit of data: larger counts only
  // come from damaged or hostile data and would drive huge allocations.
  if ((uint64_t)p.numNewSymbols > (uint64_t)cursor->left * 8 + 64) {
    cleanup();
    // Stopping, unlike failing, makes decodeSegments return ok, so what is already on the page is
    // kept.
    return JB2_STOP;
  }

  // Input symbols: the exported symbols of the referred-to dictionaries.
  uint64_t numIn = 0;
  // This counting pass and the filling pass below must apply the same conditions, or k could run
  // past the end of input.
  for (uint32_t i = 0; i < segment->referredCount; i++) {
    Jbig2Segment* s = findSegment(context, segment->referred[i]);
    if (s && s != segment && segmentType(s) == SEG_SYMBOL_DICT && s->symbols) numIn += s->symbols->count;
  }
  Jbig2SymbolList* input = numIn ? newJbig2SymbolList(numIn) : nullptr;
  if (numIn && !input) {
    cleanup();
    return JB2_FAIL;
  }
  for (uint32_t i = 0, k = 0; i < segment->referredCount && input; i++) {
    Jbig2Segment* s = findSegment(context, segment->referred[i]);
    if (!s || s == segment || segmentType(s) != SEG_SYMBOL_DICT || !s->symbols) continue;
    for (uint32_t j = 0; j < s->symbols->count; j++) {
      retainJbig2Bitmap(s->symbols->symbols[j]);
      input->symbols[k++] = s->symbols->symbols[j];
    }
  }
  p.inputSymbols = input;

  uint8_t* generic = nullptr;
  uint8_t* refinement = nullptr;
  int result = JB2_OK;
  // Generic contexts serve only directly coded arithmetic symbols. Refinement contexts are needed
  // in both coding modes, as refinement data is arithmetic-coded even in a Huffman dictionary.
  if (!p.sdHuff && !p.sdRefAgg) {
    generic = static_cast<uint8_t*>(memCalloc(1, genericContextSize(p.sdTemplate)));
    if (!generic) result = JB2_FAIL;
  }
  if (p.sdRefAgg) {
    refinement = static_cast<uint8_t*>(memCalloc(1, refinementContextSize(p.sdrTemplate)));
    if (!refinement) result = JB2_FAIL;
  }
  if (result == JB2_OK) {
    Jbig2SymbolList* exported = decodeSymbolDictionary(&p, cursor, generic, refinement);
    releaseJbig2SymbolList(segment->symbols);
    segment->symbols = exported;
    result = exported ? JB2_OK : JB2_STOP;
  }
  memFree(generic);
  memFree(refinement);
  // The input list can go now, since exported symbols taken from it hold their own reference.
  releaseJbig2SymbolList(input);
  cleanup();
  return result;
}

}  // namespace vex
