/*
 * Draws a text region by reading strip positions, instance positions, symbol IDs and optional
 * refinements in coded order, and composing one symbol bitmap per instance onto the region.
 * Decoders hides whether an integer comes from a Huffman table or the arithmetic decoder, so one
 * placement loop serves both codings. Each read moves the shared position in the coded data, so a
 * read that is skipped or reordered garbles what follows. An early end returns a nonzero code and
 * leaves the instances drawn so far on the region.
 */
#include "filters/jbig2/jbig2_text.h"

#include <cstring>

#include "base/mem.h"
#include "filters/jbig2/jbig2_refine.h"

namespace vex {

namespace {

// Coordinates are kept far inside 64 bits whatever the data says.
const int64_t kCoordLimit = (int64_t)1 << 40;

inline int64_t clampCoord(int64_t v) { return v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v); }

enum : int { END_DATA = 1, END_BAD_VALUE = 2, END_BAD_ID = 3, END_MEMORY = 4 };

struct Decoders {
  const TextRegionParams* p;
  TextRegionInput* in;

  bool exhausted() const { return p->sbHuff ? huffmanExhausted(in->reader) : mqExhausted(in->decoder); }

  // One integer: 0 value, 1 OOB, -1 invalid code.
  int integer(int table, int iaSet, int64_t* v) const {
    // table and iaSet name the same quantity for the two codings, and only the one in use is
    // looked at, so callers pass a matching pair such as TB_DT with IA_DT.
    if (p->sbHuff) return huffmanDecode(in->reader, p->tables[table], v);
    return decodeArithInteger(p->ia->sets[iaSet], in->decoder, v);
  }
};

// Treats the dictionaries as one concatenated list: with counts 3 and 5, id 4 passes the first and
// becomes index 1 of the second. The returned bitmap is not retained here.
Jbig2Bitmap* symbolById(Jbig2SymbolList* const* dicts, uint32_t count, uint64_t id) {
  for (uint32_t i = 0; i < count; i++) {
    if (id < dicts[i]->count) return dicts[i]->symbols[id];
    id -= dicts[i]->count;
  }
  return nullptr;
}

}  // namespace

// 5 symbols need 3 bits because 4 < 5 <= 8; counts 0 and 1 give 0. The bound of 63 keeps the shift
// defined.
uint32_t symbolCodeLength(uint64_t count) {
  uint32_t n = 0;
  while (n < 63 && ((uint64_t)1 << n) < count) n++;
  return n;
}

int decodeTextRegion(const TextRegionParams* p, Jbig2SymbolList* const* dicts, uint32_t dictCount, Jbig2Bitmap* region,
                     TextRegionInput* in) {
  Decoders dec{p, in};
  uint64_t numSyms = 0;
  for (uint32_t i = 0; i < dictCount; i++) numSyms += dicts[i]->count;
  fillJbig2Bitmap(region, p->sbDefPixel);
  const int64_t strips = (int64_t)1 << p->logSbStrips;
  int64_t v;
  if (dec.integer(TB_DT, IA_DT, &v) != 0) return END_BAD_VALUE;
  // The starting position is coded with its sign reversed and in whole strips: value 2 with 4 rows
  // per strip starts at -8. The deltas in the loop are then added to it.
  int64_t stripT = clampCoord(-v * strips);
  int64_t firstS = 0;
  uint64_t instances = 0;
  while (instances < p->sbNumInstances) {
    if (dec.exhausted()) return END_DATA;
    if (dec.integer(TB_DT, IA_DT, &v) != 0) return END_BAD_VALUE;
    stripT = clampCoord(stripT + v * strips);
    int64_t curS = 0;
    for (bool first = true;; first = false) {
      if (dec.exhausted()) return END_DATA;
      if (first) {
        if (dec.integer(TB_FS, IA_FS, &v) != 0) return END_BAD_VALUE;
        // firstS outlives the strip, because the first instance of a strip is coded relative to
        // the first instance of the strip before. Later instances are relative to curS.
        firstS = clampCoord(firstS + v);
        curS = firstS;
      } else {
        int r = dec.integer(TB_DS, IA_DS, &v);
        if (r == 1) break;  // OOB: the strip is done
        if (r != 0) return END_BAD_VALUE;
        // Well-formed data closes the strip of the last instance with OOB;
        // damaged data cannot place more instances than the count.
        if (instances >= p->sbNumInstances) return END_BAD_VALUE;
        curS = clampCoord(curS + v + p->sbdsOffset);
      }
      int64_t curT = 0;
      // One-row strips carry no T offset in the data, so reading one would lose the position.
      if (strips != 1) {
        if (p->sbHuff) curT = huffmanReadBits(in->reader, p->logSbStrips);
        else if (decodeArithInteger(p->ia->sets[IA_IT], in->decoder, &curT) != 0) return END_BAD_VALUE;
      }
      const int64_t t = clampCoord(stripT + curT);
      uint64_t id;
      if (p->sbHuff) {
        if (p->symbolIds) {
          if (huffmanDecode(in->reader, p->symbolIds, &v) != 0 || v < 0) return END_BAD_ID;
          id = (uint64_t)v;
        } else {
          id = huffmanReadBits(in->reader, (int)p->sbSymCodeLen);
        }
      } else {
        id = decodeArithId(p->iaid, p->sbSymCodeLen, in->decoder);
      }
      // A fixed-length code can exceed the list: 5 symbols use 3 bits, which can also give 5 to 7.
      if (id >= numSyms) return END_BAD_ID;
      Jbig2Bitmap* ib = symbolById(dicts, dictCount, id);
      if (!ib) return END_BAD_ID;
      // Holding a reference lets the release after drawing serve both a dictionary symbol and the
      // refined bitmap that may replace it.
      retainJbig2Bitmap(ib);

      int ri = 0;
      if (p->sbRefine) {
        if (p->sbHuff) {
          ri = (int)huffmanReadBits(in->reader, 1);
        } else {
          int64_t r64;
          decodeArithInteger(p->ia->sets[IA_RI], in->decoder, &r64);
          ri = r64 != 0;
        }
      }
      if (ri) {
        int64_t rdw, rdh, rdx, rdy, bmSize = 0;
        if (dec.integer(TB_RDW, IA_RDW, &rdw) != 0 || dec.integer(TB_RDH, IA_RDH, &rdh) != 0 ||
            dec.integer(TB_RDX, IA_RDX, &rdx) != 0 || dec.integer(TB_RDY, IA_RDY, &rdy) != 0 ||
            (p->sbHuff && (huffmanDecode(in->reader, p->tables[TB_RSIZE], &bmSize) != 0 || bmSize < 0))) {
          releaseJbig2Bitmap(ib);
          return END_BAD_VALUE;
        }
        int64_t w = (int64_t)ib->width + rdw, h = (int64_t)ib->height + rdh;
        Jbig2Bitmap* refined = (w >= 0 && h >= 0) ? newJbig2Bitmap((uint64_t)w, (uint64_t)h) : nullptr;
        if (!refined) {
          releaseJbig2Bitmap(ib);
          return END_MEMORY;
        }
        RefinementRegionParams rp;
        std::memset(&rp, 0, sizeof(rp));
        rp.grTemplate = p->sbrTemplate;
        rp.reference = ib;
        // Half of the size change is added to the coded offset, rounded down: rdw 5 contributes 2.
        rp.dx = (rdw >> 1) + rdx;
        rp.dy = (rdh >> 1) + rdy;
        std::memcpy(rp.at, p->sbrAt, 4);
        if (p->sbHuff) {
          // The refinement data is arithmetic-coded in the next bmSize bytes.
          huffmanSkipToByte(in->reader);
          uint64_t pos = huffmanBytePosition(in->reader);
          SegmentCursor c{in->reader->data, in->reader->length, 0};
          cursorSkip(&c, pos < c.left ? pos : c.left);
          SegmentCursor part = cursorHead(&c, (uint64_t)bmSize);
          MqDecoder md;
          mqInitDecoder(&md, &part);
          decodeRefinement(&rp, &md, refined, p->refinementContexts);
          // The coded size, not what the arithmetic decoder consumed, decides where the Huffman
          // data go on.
          in->reader->bitPos += (uint64_t)bmSize * 8;
        } else {
          decodeRefinement(&rp, in->decoder, refined, p->refinementContexts);
        }
        releaseJbig2Bitmap(ib);
        ib = refined;
      }

      const int64_t wi = ib->width, hi = ib->height;
      const bool right = p->refCorner == REFCORNER_TOPRIGHT || p->refCorner == REFCORNER_BOTTOMRIGHT;
      const bool bottom = p->refCorner == REFCORNER_BOTTOMLEFT || p->refCorner == REFCORNER_BOTTOMRIGHT;
      int64_t x, y;
      // S advances by the symbol's extent less one, before drawing when the reference corner is on
      // the far side and after drawing otherwise. With curS 20 and width 10, both ways draw at x
      // 20 and leave curS at 29. Transposed regions do the same with the height.
      if (!p->transposed) {
        if (right) curS += wi - 1;
        x = right ? curS - wi + 1 : curS;
        y = bottom ? t - hi + 1 : t;
      } else {
        if (bottom) curS += hi - 1;
        x = right ? t - wi + 1 : t;
        y = bottom ? curS - hi + 1 : curS;
      }
      composeBitmap(region, ib, x, y, p->sbCombOp);
      if (!p->transposed && !right) curS += wi - 1;
      if (p->transposed && !bottom) curS += hi - 1;
      curS = clampCoord(curS);
      releaseJbig2Bitmap(ib);
      instances++;
    }
  }
  return 0;
}

}  // namespace vex
