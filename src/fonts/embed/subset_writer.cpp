// The subset font file: offset table, table records and the table data laid
// out one table after another (no padding), built in memory first so that
// the checksums and the whole-file adjustment are known before anything is
// written to the output. Every write into the memory area is checked: an
// area that could not grow fails the writer.
#include "fonts/embed/subset_writer.h"

#include <cstring>

#include "base/grow_array.h"
#include "base/io_stream.h"
#include "base/mem_block.h"
#include "fonts/embed/byte_area.h"
#include "fonts/embed/code_range_set.h"
#include "fonts/embed/glyph_encoder.h"
#include "fonts/embed/subset_glyphs.h"
#include "fonts/embed/truetype_subsetter.h"
#include "fonts/face/font_face.h"
#include "fonts/sfnt/big_endian.h"
#include "fonts/sfnt/sfnt_file.h"

namespace vex {

namespace {

constexpr uint32_t kCopyPiece = 4096;
constexpr uint32_t kSegmentsPerSubtable = 4096;

uint32_t sfntChecksum(const uint8_t* p, uint64_t n) {
  uint32_t sum = 0;
  uint64_t i = 0;
  for (; i + 4 <= n; i += 4) sum += be32(p + i);
  if (i < n) {
    uint8_t last[4] = {0, 0, 0, 0};
    std::memcpy(last, p + i, static_cast<size_t>(n - i));
    sum += be32(last);
  }
  return sum;
}

// The largest power of two not above n (n >= 1) and its log2.
void powerBelow(uint32_t n, uint32_t* power, uint32_t* log2) {
  *power = 1;
  *log2 = 0;
  while (*power * 2 <= n) {
    *power *= 2;
    ++*log2;
  }
}

class SubsetWriter {
 public:
  SubsetWriter(TrueTypeSubsetter* s, FontFace* face, const CodeRangeSet* chars)
      : s_(s), t_(s->tables), face_(face), chars_(chars) {}

  Status write(IoStream* out);

 private:
  Status buildGlyf();
  Status copySource(uint64_t at, uint32_t length, ByteArea* to);
  void writeHead();
  void writeLoca();
  Status writeCmap();
  Status writeName();
  void patchMaxp(uint32_t start);

  TrueTypeSubsetter* s_;
  SubsetTables* t_;
  FontFace* face_;  // null: raw glyph data
  const CodeRangeSet* chars_;
  ByteArea area_;
  ByteArea glyf_;
  MemBlock<uint32_t> offsets_;  // numGlyphs + 1 byte offsets into the new "glyf"
  int16_t locFormat_ = 1;
  uint32_t csaAt_ = 0;
  bool haveHead_ = false;
  uint32_t maxPoints_ = 0, maxContours_ = 0;
};

Status SubsetWriter::buildGlyf() {
  const uint32_t n = t_->numGlyphs;
  if (!offsets_.allocate(n + 1u)) return Status::noMemory;
  for (uint32_t g = 0; g < n; ++g) {
    offsets_[g] = glyf_.size();
    if (t_->usedGlyphs[g] == 0) continue;
    if (face_ != nullptr) {
      EncodedGlyphStats stats;
      encodeGlyphOutline(getFaceGlyphOutlineUnscaled(face_, g), t_->head.unitsPerEm, &glyf_, &stats);
      if (stats.points > maxPoints_) maxPoints_ = stats.points;
      if (stats.contours > maxContours_) maxContours_ = stats.contours;
      continue;
    }
    uint64_t at;
    uint32_t length;
    // Glyph data outside the "glyf" table gives an empty glyph.
    if (!subsetGlyphRange(t_, g, &at, &length)) continue;
    // Glyph ranges of a sound font do not overlap, so the copy never grows
    // past the source table; hostile offsets that repeat one large range
    // would otherwise make it read without end.
    if (static_cast<uint64_t>(glyf_.size()) + length > t_->glyfLength) return Status::damaged;
    VEX_TRY(copySource(at, length, &glyf_));
  }
  if (glyf_.failed) return Status::noMemory;
  offsets_[n] = glyf_.size();
  // Short offsets store half the byte offset: every glyph must then have an
  // even length, as the source's did, and the total must fit.
  if (locFormat_ == 0 && (offsets_[n] > 0x1FFFEu || (offsets_[n] & 1) != 0)) return Status::damaged;
  return Status::ok;
}

Status SubsetWriter::copySource(uint64_t at, uint32_t length, ByteArea* to) {
  uint8_t piece[kCopyPiece];
  for (uint32_t done = 0; done < length;) {
    const uint32_t chunk = length - done < kCopyPiece ? length - done : kCopyPiece;
    if (!readAt(t_->source, static_cast<int64_t>(at + done), piece, chunk)) return Status::ioError;
    to->put(piece, chunk);
    done += chunk;
  }
  return Status::ok;
}

void SubsetWriter::writeHead() {
  const SubsetHead& h = t_->head;
  area_.put(h.version, 4);
  area_.u32(h.fontRevision);
  csaAt_ = area_.size();
  area_.u32(0);  // checkSumAdjustment, patched last
  area_.u32(h.magicNumber);
  area_.u16(h.flags);
  area_.u16(h.unitsPerEm);
  area_.put(h.created, 8);
  area_.put(h.modified, 8);
  area_.u16(static_cast<uint16_t>(h.xMin));
  area_.u16(static_cast<uint16_t>(h.yMin));
  area_.u16(static_cast<uint16_t>(h.xMax));
  area_.u16(static_cast<uint16_t>(h.yMax));
  area_.u16(h.macStyle);
  area_.u16(h.lowestRecPPEM);
  area_.u16(static_cast<uint16_t>(h.fontDirectionHint));
  area_.u16(static_cast<uint16_t>(locFormat_));
  area_.u16(static_cast<uint16_t>(h.glyphDataFormat));
  haveHead_ = true;
}

void SubsetWriter::writeLoca() {
  for (uint32_t g = 0; g <= t_->numGlyphs; ++g) {
    if (locFormat_ == 1) {
      area_.u32(offsets_[g]);
    } else {
      area_.u16(offsets_[g] / 2);
    }
  }
}

struct CmapSegment {
  uint16_t start, end, delta;
};

uint32_t segmentsInChunk(uint32_t segCount, uint32_t k) {
  const uint32_t left = segCount - k * kSegmentsPerSubtable;
  return left < kSegmentsPerSubtable ? left : kSegmentsPerSubtable;
}

// The chunk's segments plus the closing one unless its last ends at 0xFFFF.
uint32_t segmentsWritten(const GrowArray<CmapSegment>& segments, uint32_t k) {
  const uint32_t n = segmentsInChunk(static_cast<uint32_t>(segments.size()), k);
  return n + (segments[static_cast<int32_t>(k * kSegmentsPerSubtable + n - 1)].end == 0xFFFF ? 0 : 1);
}

struct Cmap12Group {
  uint32_t start, end, glyph;
};

Status SubsetWriter::writeCmap() {
  GrowArray<CmapSegment> segments;
  GrowArray<Cmap12Group> groups;
  bool supplementary = false;
  if (chars_ != nullptr) {
    for (const CodeRange& r : chars_->ranges) {
      for (uint64_t code = r.first; code <= r.last; ++code) {
        const uint32_t c = static_cast<uint32_t>(code);
        if (c > 0x10FFFF) break;
        // Every code goes into the format-12 groups; only codes of the basic
        // plane can be format-4 segments (cutting a larger code to 16 bits
        // would map a different character).
        const uint32_t glyph = s_->glyphForCodePoint(c);
        if (!groups.empty() && groups.back().end + 1 == c &&
            groups.back().glyph + (c - groups.back().start) == glyph) {
          groups.back().end = c;
        } else if (!groups.append(Cmap12Group{c, c, glyph})) {
          return Status::noMemory;
        }
        if (c > 0xFFFF) {
          supplementary = true;
          continue;
        }
        const uint16_t delta = static_cast<uint16_t>(s_->glyphForCharCmap(static_cast<uint16_t>(c)) - c);
        if (!segments.empty() && segments.back().end + 1u == c && segments.back().delta == delta) {
          segments.back().end = static_cast<uint16_t>(c);
        } else if (!segments.append(CmapSegment{static_cast<uint16_t>(c), static_cast<uint16_t>(c), delta})) {
          return Status::noMemory;
        }
      }
    }
  }
  const uint32_t segCount = static_cast<uint32_t>(segments.size());
  const uint32_t subtables4 = (segCount + kSegmentsPerSubtable - 1) / kSegmentsPerSubtable;
  // Codes past the basic plane, or more segments than one subtable holds,
  // need the 32-bit subtable that readers prefer when it is there.
  const bool with12 = supplementary || subtables4 > 1;
  const uint32_t numTables = subtables4 + (with12 ? 1 : 0);
  area_.u16(0);
  area_.u16(numTables);
  if (numTables == 0) return Status::ok;
  // Each format-4 subtable ends with the segment for 0xFFFF that the format
  // requires (readers drop the last segment as that closing one).
  uint32_t offset = 4 + 8 * numTables;
  for (uint32_t k = 0; k < subtables4; ++k) {
    area_.u16(3);
    area_.u16(1);
    area_.u32(offset);
    offset += 16 + 8 * segmentsWritten(segments, k);
  }
  if (with12) {
    area_.u16(3);
    area_.u16(10);
    area_.u32(offset);
  }
  for (uint32_t k = 0; k < subtables4; ++k) {
    const CmapSegment* seg = segments.data() + k * kSegmentsPerSubtable;
    const uint32_t written = segmentsWritten(segments, k);
    const uint32_t n = segmentsInChunk(segCount, k);
    uint32_t power, log2;
    powerBelow(written, &power, &log2);
    area_.u16(4);
    area_.u16(16 + 8 * written);
    area_.u16(0);
    area_.u16(2 * written);
    area_.u16(2 * power);
    area_.u16(log2);
    area_.u16(2 * written - 2 * power);
    for (uint32_t i = 0; i < n; ++i) area_.u16(seg[i].end);
    if (n < written) area_.u16(0xFFFF);
    area_.u16(0);  // reservedPad
    for (uint32_t i = 0; i < n; ++i) area_.u16(seg[i].start);
    if (n < written) area_.u16(0xFFFF);
    for (uint32_t i = 0; i < n; ++i) area_.u16(seg[i].delta);
    if (n < written) area_.u16(1);
    for (uint32_t i = 0; i < written; ++i) area_.u16(0);
  }
  if (with12) {
    const uint32_t count = static_cast<uint32_t>(groups.size());
    area_.u16(12);
    area_.u16(0);
    area_.u32(16 + 12 * count);
    area_.u32(0);
    area_.u32(count);
    for (const Cmap12Group& g : groups) {
      area_.u32(g.start);
      area_.u32(g.end);
      area_.u32(g.glyph);
    }
  }
  return Status::ok;
}

Status SubsetWriter::writeName() {
  MemBlock<uint8_t> table;
  if (!table.allocate(t_->nameLength)) return Status::noMemory;
  if (!readAt(t_->source, t_->nameOffset, table.get(), t_->nameLength)) return Status::ioError;
  const uint32_t count = t_->nameCount;
  // The prefix put before family and full names; none while it is unset.
  const uint32_t prefix8 = t_->prefix[0] != 0 ? 7 : 0, prefix16 = t_->prefix[0] != 0 ? 14 : 0;
  area_.u16(t_->nameFormat);
  area_.u16(count);
  const uint32_t stringStart = 6 + 12 * count + (t_->nameFormat == 1 ? 2 : 0);
  area_.u16(stringStart);
  uint32_t offset = 0;
  GrowArray<uint32_t> spans;  // per record: source start and copied length
  for (uint32_t i = 0; i < count; ++i) {
    const SubsetNameRecord& r = t_->nameRecords[i];
    const uint64_t at = static_cast<uint64_t>(t_->nameStringOffset) + r.offset;
    // Only the part of the string inside the table is kept.
    const uint32_t inside = at >= t_->nameLength ? 0 : static_cast<uint32_t>(
        t_->nameLength - at < r.length ? t_->nameLength - at : r.length);
    const uint32_t prefix = (r.nameID == 1 || r.nameID == 4) ? (r.platformID == 0 || r.platformID == 3 ? prefix16 : prefix8) : 0;
    const uint32_t length = inside + prefix;
    if (length > 0xFFFF || offset > 0xFFFF) return Status::limit;
    area_.u16(r.platformID);
    area_.u16(r.encodingID);
    area_.u16(r.languageID);
    area_.u16(r.nameID);
    area_.u16(length);
    area_.u16(offset);
    offset += length;
    if (!spans.append(static_cast<uint32_t>(at < t_->nameLength ? at : 0)) || !spans.append(inside) ||
        !spans.append(prefix)) {
      return Status::noMemory;
    }
  }
  if (t_->nameFormat == 1) area_.u16(0);  // no language tags
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t prefix = spans[3 * i + 2];
    if (prefix == 7) area_.put(t_->prefix, 7);
    if (prefix == 14) area_.put(t_->prefixUtf16, 14);
    area_.put(table.get() + spans[3 * i], spans[3 * i + 1]);
  }
  return Status::ok;
}

// Outlines from the face can have more points per glyph than the source's
// maxp allows (curves became segments, composites were merged): raise the
// counts so that readers size their buffers right.
void SubsetWriter::patchMaxp(uint32_t start) {
  if (face_ == nullptr || area_.failed || area_.size() < start + 10) return;
  uint8_t* p = area_.data() + start;
  if (be32(p) != 0x00010000u) return;
  if (be16(p + 6) < maxPoints_) p[6] = static_cast<uint8_t>(maxPoints_ >> 8), p[7] = static_cast<uint8_t>(maxPoints_);
  if (be16(p + 8) < maxContours_) {
    p[8] = static_cast<uint8_t>(maxContours_ >> 8), p[9] = static_cast<uint8_t>(maxContours_);
  }
}

Status SubsetWriter::write(IoStream* out) {
  if (t_ == nullptr || t_->source == nullptr || out == nullptr) return Status::failed;
  // Glyph ids are kept, so the used-glyph flags (from "loca") are needed.
  if (!t_->usedGlyphs || !t_->glyphOffsets) return Status::unsupported;
  locFormat_ = face_ != nullptr ? 1 : t_->head.indexToLocFormat;
  VEX_TRY(buildGlyf());
  const uint32_t numTables = t_->numTables;
  uint32_t starts[kSubsetMaxKeptTables + 1];
  for (uint32_t i = 0; i < numTables; ++i) {
    const SubsetTableRecord& r = t_->tables[i];
    starts[i] = area_.size();
    switch (be32(r.tag)) {
      case sfntTag("head"): writeHead(); break;
      case sfntTag("loca"): writeLoca(); break;
      case sfntTag("glyf"): area_.put(glyf_.data(), glyf_.size()); break;
      case sfntTag("cmap"): VEX_TRY(writeCmap()); break;
      case sfntTag("name"): VEX_TRY(writeName()); break;
      case sfntTag("maxp"):
        VEX_TRY(copySource(r.offset, r.length, &area_));
        patchMaxp(starts[i]);
        break;
      default: VEX_TRY(copySource(r.offset, r.length, &area_)); break;
    }
    if (area_.failed) return Status::noMemory;
  }
  starts[numTables] = area_.size();
  if (!haveHead_) return Status::damaged;

  // Offset table and records.
  uint32_t power, log2;
  powerBelow(numTables == 0 ? 1 : numTables, &power, &log2);
  const uint32_t headerSize = 12 + 16 * numTables;
  uint8_t header[12 + 16 * kSubsetMaxKeptTables];
  auto set16 = [&](uint32_t at, uint32_t v) {
    header[at] = static_cast<uint8_t>(v >> 8);
    header[at + 1] = static_cast<uint8_t>(v);
  };
  auto set32 = [&](uint32_t at, uint32_t v) {
    set16(at, v >> 16);
    set16(at + 2, v & 0xFFFF);
  };
  set32(0, t_->sfntVersion);
  set16(4, numTables);
  set16(6, 16 * power);
  set16(8, log2);
  set16(10, numTables * 16 - 16 * power);
  const uint8_t* data = area_.data();
  for (uint32_t i = 0; i < numTables; ++i) {
    const uint32_t length = starts[i + 1] - starts[i];
    std::memcpy(header + 12 + 16 * i, t_->tables[i].tag, 4);
    set32(12 + 16 * i + 4, sfntChecksum(data + starts[i], length));
    set32(12 + 16 * i + 8, headerSize + starts[i]);
    set32(12 + 16 * i + 12, length);
  }
  // The header is a whole number of words, so the data area's words are the
  // file's words from there on.
  const uint32_t fileSum = sfntChecksum(header, headerSize) + sfntChecksum(data, area_.size());
  // Tables are not padded, so "head" (and the adjustment in it) may start off
  // a word boundary. Four bytes v at byte k of a word add v rotated right by
  // 8k bits to the file's sum (the parts fall in two words and cannot
  // overlap), so the value stored is the difference rotated back.
  const uint32_t need = 0xB1B0AFBAu - fileSum;
  const uint32_t shift = 8 * (csaAt_ % 4);
  area_.set32(csaAt_, shift == 0 ? need : (need << shift) | (need >> (32 - shift)));

  if (out->write(header, headerSize) != headerSize) return Status::ioError;
  for (uint32_t done = 0; done < area_.size();) {
    const uint32_t chunk = area_.size() - done < kCopyPiece ? area_.size() - done : kCopyPiece;
    if (out->write(data + done, chunk) != chunk) return Status::ioError;
    done += chunk;
  }
  t_->totalSize = headerSize + area_.size();
  return Status::ok;
}

}  // namespace

Status writeSubsetFont(TrueTypeSubsetter* subsetter, IoStream* out, FontFace* face, const CodeRangeSet* chars) {
  if (subsetter == nullptr || face == nullptr) return Status::failed;
  SubsetWriter writer(subsetter, face, chars);
  return writer.write(out);
}

Status writeSubsetFontRaw(TrueTypeSubsetter* subsetter, IoStream* out, const CodeRangeSet* chars) {
  if (subsetter == nullptr) return Status::failed;
  SubsetWriter writer(subsetter, nullptr, chars);
  return writer.write(out);
}

}  // namespace vex
