// Reading a GSUB table into host-order records. The reader works on the
// table's bytes in memory: every read is checked against the table length,
// and a structure that does not fit is left absent. Offsets may point
// anywhere (also back at a structure being read), so the total number of
// values read is bounded by a budget proportional to the table size, and
// extension subtables nest at most kMaxExtensionDepth deep.
#include <cstring>
#include <utility>

#include "base/mem_block.h"
#include "fonts/gsub/gsub_table.h"
#include "fonts/sfnt/big_endian.h"
#include "fonts/sfnt/sfnt_file.h"

namespace vex {

GsubSubtable::GsubSubtable(GsubSubtable&& o) noexcept { *this = std::move(o); }

// Arrays are moved and plain fields copied, so a field added to the type must be added here too or
// a move loses it. inner changes owner: the old one is deleted and the source's is set to null, so
// that it is freed once.
GsubSubtable& GsubSubtable::operator=(GsubSubtable&& o) noexcept {
  if (this == &o) return *this;
  type = o.type;
  format = o.format;
  coverage = std::move(o.coverage);
  delta = o.delta;
  substitutes = std::move(o.substitutes);
  sequences = std::move(o.sequences);
  ligatureSets = std::move(o.ligatureSets);
  backtrackClasses = std::move(o.backtrackClasses);
  inputClasses = std::move(o.inputClasses);
  lookaheadClasses = std::move(o.lookaheadClasses);
  ruleSets = std::move(o.ruleSets);
  backtrackCount = o.backtrackCount;
  inputCount = o.inputCount;
  lookaheadCount = o.lookaheadCount;
  coverages = std::move(o.coverages);
  records = std::move(o.records);
  extensionType = o.extensionType;
  extensionOffset = o.extensionOffset;
  delete inner;
  inner = o.inner;
  o.inner = nullptr;
  return *this;
}

GsubSubtable::~GsubSubtable() { delete inner; }

namespace {

// A lookup's own subtables are read at depth 0, so an extension reached at depth 4 is kept without
// an inner subtable.
constexpr int kMaxExtensionDepth = 4;
// Largest GSUB table read into memory.
constexpr uint32_t kMaxTableBytes = 64u << 20;

// Bounded view of the table bytes with a budget of values to read.
class Reader {
 public:
  // A 1000-byte table gets 16000 + 1048576 values. The budget is never refilled, so once it is
  // spent every later read fails and the nested loops wind down.
  Reader(const uint8_t* b, uint32_t n) : bytes_(b), length_(n), budget_(16 * static_cast<int64_t>(n) + (1 << 20)) {}

  // The u16 at offset, or false when it lies outside the table or the budget
  // is spent.
  bool u16(uint64_t offset, uint16_t* v) {
    // Offsets are 64-bit sums of 16- and 32-bit values, so adding to them cannot wrap past the
    // length test.
    if (offset + 2 > length_ || --budget_ < 0) return false;
    *v = be16(bytes_ + offset);
    return true;
  }
  bool u32(uint64_t offset, uint32_t* v) {
    if (offset + 4 > length_ || --budget_ < 0) return false;
    *v = be32(bytes_ + offset);
    return true;
  }
  // count u16 values from offset into arr (replacing its contents).
  bool u16Array(uint64_t offset, uint32_t count, GrowArray<uint16_t>* arr) {
    arr->clear();
    // The length test precedes reserve, so a count larger than the table costs no memory. The
    // append results can be ignored because the room is already there.
    if (offset + 2ull * count > length_) return false;
    budget_ -= count;
    if (budget_ < 0 || !arr->reserve(count)) return false;
    for (uint32_t i = 0; i < count; ++i) (void)arr->append(be16(bytes_ + offset + 2ull * i));
    return true;
  }
  // Takes count items of the budget; false when it is spent.
  bool spend(uint32_t count) {
    // Charged before an array is reserved and on top of the reads themselves: 100 coverage ranges
    // cost 100 here and 300 for their fields.
    budget_ -= count;
    return budget_ >= 0;
  }

 private:
  const uint8_t* bytes_;
  uint64_t length_;
  int64_t budget_;
};

bool readCoverage(Reader& r, uint64_t at, GsubCoverage* c) {
  uint16_t format = 0, count = 0;
  if (!r.u16(at, &format) || !r.u16(at + 2, &count)) return false;
  if (format == 1) {
    if (!r.u16Array(at + 4, count, &c->glyphs)) return false;
  } else if (format == 2) {
    if (!r.spend(count) || !c->ranges.reserve(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      GsubRange g;
      // Ranges are 6 bytes each after a 4-byte header, so the third (i = 2) starts 16 bytes in.
      const uint64_t p = at + 4 + 6ull * i;
      if (!r.u16(p, &g.start) || !r.u16(p + 2, &g.end) || !r.u16(p + 4, &g.value)) return false;
      (void)c->ranges.append(g);
    }
  } else {
    return false;
  }
  c->format = format;
  return true;
}

bool readClassDef(Reader& r, uint64_t at, GsubClassDef* c) {
  uint16_t format = 0;
  if (!r.u16(at, &format)) return false;
  if (format == 1) {
    uint16_t count = 0;
    if (!r.u16(at + 2, &c->startGlyph) || !r.u16(at + 4, &count)) return false;
    if (!r.u16Array(at + 6, count, &c->classes)) return false;
    c->format = 1;
    return true;
  }
  // Any format other than 1 is read as format 2.
  uint16_t count = 0;
  if (!r.u16(at + 2, &count) || !r.spend(count) || !c->ranges.reserve(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    GsubRange g;
    const uint64_t p = at + 4 + 6ull * i;
    if (!r.u16(p, &g.start) || !r.u16(p + 2, &g.end) || !r.u16(p + 4, &g.value)) return false;
    (void)c->ranges.append(g);
  }
  // Set last: readChain ignores a failure here, and a definition that broke off midway must not
  // pass for a complete one.
  c->format = 2;
  return true;
}

bool readRecords(Reader& r, uint64_t at, uint32_t count, GrowArray<GsubSubstRecord>* out) {
  if (!r.spend(count) || !out->reserve(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    GsubSubstRecord rec;
    if (!r.u16(at + 4ull * i, &rec.sequenceIndex) || !r.u16(at + 4ull * i + 2, &rec.lookupIndex)) return false;
    (void)out->append(rec);
  }
  return true;
}

// A rule of a format 1 or 2 chaining subtable.
bool readChainRule(Reader& r, uint64_t at, GsubChainRule* rule) {
  // p steps over parts of varying length, and values receives backtrack, input and lookahead one
  // after another, to be split by the three counts. With counts 2, 3 and 1 it holds 2 + 2 + 1 = 5
  // values and the record count stands at byte 16.
  uint64_t p = at;
  GrowArray<uint16_t> part;
  if (!r.u16(p, &rule->backtrackCount) || !r.u16Array(p + 2, rule->backtrackCount, &part)) return false;
  p += 2 + 2ull * rule->backtrackCount;
  if (!rule->values.reserve(static_cast<int64_t>(rule->backtrackCount))) return false;
  for (uint16_t v : part) (void)rule->values.append(v);
  // The count includes the first input glyph, which the rule does not store because that glyph
  // already selected the rule set. A count of 0 would wrap in the subtraction below.
  if (!r.u16(p, &rule->inputCount) || rule->inputCount == 0) return false;
  const uint32_t rest = rule->inputCount - 1u;
  if (!r.u16Array(p + 2, rest, &part)) return false;
  p += 2 + 2ull * rest;
  for (uint16_t v : part) {
    // Only the backtrack part was reserved, so these appends can fail and are checked.
    if (!rule->values.append(v)) return false;
  }
  if (!r.u16(p, &rule->lookaheadCount) || !r.u16Array(p + 2, rule->lookaheadCount, &part)) return false;
  p += 2 + 2ull * rule->lookaheadCount;
  for (uint16_t v : part) {
    if (!rule->values.append(v)) return false;
  }
  uint16_t substCount = 0;
  if (!r.u16(p, &substCount)) return false;
  return readRecords(r, p + 2, substCount, &rule->records);
}

// The rule sets of a format 1 or 2 chaining subtable, from the count at `at`.
bool readRuleSets(Reader& r, uint64_t base, uint64_t at, GrowArray<GsubRuleSet>* sets) {
  uint16_t count = 0;
  if (!r.u16(at, &count) || !r.spend(count) || !sets->reserve(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Sets are found by position, the coverage index in format 1 and the class in format 2, so an
    // absent set is still appended to keep the later ones in place.
    GsubRuleSet set;
    uint16_t off = 0;
    if (!r.u16(at + 2 + 2ull * i, &off)) return false;
    uint16_t ruleCount = 0;
    if (off != 0 && r.u16(base + off, &ruleCount) && r.spend(ruleCount) && set.rules.reserve(ruleCount)) {
      set.present = true;
      for (uint32_t k = 0; k < ruleCount; ++k) {
        uint16_t ruleOff = 0;
        GsubChainRule rule;
        // Rule offsets count from the set, set offsets from the subtable.
        if (!r.u16(base + off + 2 + 2ull * k, &ruleOff) || !readChainRule(r, base + off + ruleOff, &rule)) {
          set.present = false;  // a set that does not fit is absent
          set.rules.clear();
          break;
        }
        (void)set.rules.append(std::move(rule));
      }
    }
    (void)sets->append(std::move(set));
  }
  return true;
}

bool readSubtable(Reader& r, uint16_t type, uint64_t at, int depth, GsubSubtable* s);

bool readSingle(Reader& r, uint64_t at, GsubSubtable* s) {
  uint16_t covOff = 0;
  if (!r.u16(at + 2, &covOff) || !readCoverage(r, at + covOff, &s->coverage)) return false;
  // Format 1 adds one delta to each covered glyph; any other format is read as a list with one
  // substitute per coverage index.
  if (s->format == 1) return r.u16(at + 4, &s->delta);
  uint16_t count = 0;
  return r.u16(at + 4, &count) && r.u16Array(at + 6, count, &s->substitutes);
}

bool readMultiple(Reader& r, uint64_t at, GsubSubtable* s) {
  uint16_t covOff = 0, count = 0;
  if (!r.u16(at + 2, &covOff) || !readCoverage(r, at + covOff, &s->coverage)) return false;
  if (!r.u16(at + 4, &count) || !r.spend(count) || !s->sequences.reserve(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t off = 0, n = 0;
    GsubGlyphList seq;
    // Unlike a ligature set, one sequence that does not fit drops the whole subtable; a sequence
    // of length 0 is accepted.
    if (!r.u16(at + 6 + 2ull * i, &off) || !r.u16(at + off, &n) || !r.u16Array(at + off + 2, n, &seq.glyphs)) {
      return false;
    }
    (void)s->sequences.append(std::move(seq));
  }
  return true;
}

bool readLigatures(Reader& r, uint64_t at, GsubSubtable* s) {
  uint16_t covOff = 0, count = 0;
  if (!r.u16(at + 2, &covOff) || !readCoverage(r, at + covOff, &s->coverage)) return false;
  if (!r.u16(at + 4, &count) || count == 0 || !r.spend(count) || !s->ligatureSets.reserve(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t setOff = 0, ligCount = 0;
    GsubLigatureSet set;
    if (!r.u16(at + 6 + 2ull * i, &setOff)) return false;
    const uint64_t setAt = at + setOff;
    if (r.u16(setAt, &ligCount) && ligCount > 0 && r.spend(ligCount) && set.ligatures.reserve(ligCount)) {
      set.present = true;
      for (uint32_t k = 0; k < ligCount; ++k) {
        uint16_t ligOff = 0;
        GsubLigature lig;
        // componentCount includes the first glyph, which the coverage supplies, so a ligature of
        // three glyphs stores two components. The zero test must come before the subtraction,
        // which would wrap.
        if (!r.u16(setAt + 2 + 2ull * k, &ligOff) || !r.u16(setAt + ligOff, &lig.glyph) ||
            !r.u16(setAt + ligOff + 2, &lig.componentCount) || lig.componentCount == 0 ||
            !r.u16Array(setAt + ligOff + 4, lig.componentCount - 1u, &lig.components)) {
          set.present = false;
          set.ligatures.clear();
          break;
        }
        (void)set.ligatures.append(std::move(lig));
      }
    }
    (void)s->ligatureSets.append(std::move(set));
  }
  return true;
}

bool readChain(Reader& r, uint64_t at, GsubSubtable* s) {
  uint16_t covOff = 0;
  if (s->format == 1) {
    if (!r.u16(at + 2, &covOff) || !readCoverage(r, at + covOff, &s->coverage)) return false;
    return readRuleSets(r, at, at + 4, &s->ruleSets) && !s->ruleSets.empty();
  }
  if (s->format == 2) {
    uint16_t b = 0, i = 0, l = 0;
    if (!r.u16(at + 2, &covOff) || !readCoverage(r, at + covOff, &s->coverage)) return false;
    if (!r.u16(at + 4, &b) || !r.u16(at + 6, &i) || !r.u16(at + 8, &l)) return false;
    // An absent class definition leaves every glyph in class 0.
    if (b != 0) (void)readClassDef(r, at + b, &s->backtrackClasses);
    if (i != 0) (void)readClassDef(r, at + i, &s->inputClasses);
    if (l != 0) (void)readClassDef(r, at + l, &s->lookaheadClasses);
    return readRuleSets(r, at, at + 10, &s->ruleSets);
  }
  // Format 3.
  uint64_t p = at + 2;
  // All coverages go into one list in this order, split later by the counts: with 1, 2 and 1 the
  // input ones are entries 1 and 2. Any format other than 1 and 2 is read this way.
  uint16_t* counts[3] = {&s->backtrackCount, &s->inputCount, &s->lookaheadCount};
  for (int part = 0; part < 3; ++part) {
    if (!r.u16(p, counts[part]) || !r.spend(*counts[part])) return false;
    for (uint32_t k = 0; k < *counts[part]; ++k) {
      uint16_t off = 0;
      GsubCoverage c;
      if (!r.u16(p + 2 + 2ull * k, &off) || !readCoverage(r, at + off, &c) || !s->coverages.append(std::move(c))) {
        return false;
      }
    }
    p += 2 + 2ull * *counts[part];
  }
  // Without an input coverage there is no glyph to match at the current position.
  if (s->inputCount == 0) return false;
  uint16_t substCount = 0;
  return r.u16(p, &substCount) && readRecords(r, p + 2, substCount, &s->records);
}

bool readExtension(Reader& r, uint64_t at, int depth, GsubSubtable* s) {
  // The 32-bit offset counts from the extension subtable itself, which is how a lookup reaches
  // data beyond 16-bit offsets.
  if (!r.u16(at + 2, &s->extensionType) || !r.u32(at + 4, &s->extensionOffset)) return false;
  const uint16_t t = s->extensionType;
  if (t != 1 && t != 2 && t != 4 && t != 6 && t != 7) return true;  // kept, never matches
  if (depth >= kMaxExtensionDepth) return true;
  GsubSubtable* inner = new (std::nothrow) GsubSubtable();
  if (inner == nullptr) return false;
  // A failed read empties the inner record, but the object still has to be deleted here, as s
  // takes ownership only below.
  if (!readSubtable(r, t, at + s->extensionOffset, depth + 1, inner)) {
    delete inner;
    return true;  // the extension stays, its inner subtable absent
  }
  s->inner = inner;
  return true;
}

// Reads a subtable of the given lookup type; false (and the subtable left
// absent) when it does not fit or its type is not read.
bool readSubtable(Reader& r, uint16_t type, uint64_t at, int depth, GsubSubtable* s) {
  // The format is read first because readSingle and readChain branch on it.
  if (!r.u16(at, &s->format)) return false;
  bool ok = false;
  switch (type) {
    case 1: ok = readSingle(r, at, s); break;
    case 2: ok = readMultiple(r, at, s); break;
    case 4: ok = readLigatures(r, at, s); break;
    case 6: ok = readChain(r, at, s); break;
    case 7: ok = readExtension(r, at, depth, s); break;
    default: ok = false; break;
  }
  // A reader may stop with some fields already filled, so the record is put back to its empty
  // state; type is set only on success.
  if (!ok) {
    *s = GsubSubtable();
    return false;
  }
  s->type = type;
  return true;
}

void readLookups(Reader& r, uint64_t listAt, GsubTable* table) {
  uint16_t count = 0;
  if (!r.u16(listAt, &count) || !r.spend(count) || !table->lookups.reserve(count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    // Every index has a lookup record (an empty one when it does not fit),
    // so that lookup indices of features keep their meaning.
    GsubLookup lookup;
    uint16_t off = 0, subCount = 0;
    // An unreadable offset leaves off at 0, and the test below then keeps the lookup empty.
    const uint64_t at = listAt + (r.u16(listAt + 2 + 2ull * i, &off) ? off : 0);
    if (off != 0 && r.u16(at, &lookup.type) && r.u16(at + 2, &lookup.flag) && r.u16(at + 4, &subCount) &&
        r.spend(subCount) && lookup.subtables.reserve(subCount)) {
      for (uint32_t k = 0; k < subCount; ++k) {
        uint16_t subOff = 0;
        GsubSubtable sub;
        if (r.u16(at + 6 + 2ull * k, &subOff)) (void)readSubtable(r, lookup.type, at + subOff, 0, &sub);
        (void)lookup.subtables.append(std::move(sub));
      }
    }
    (void)table->lookups.append(std::move(lookup));
  }
}

void readFeatures(Reader& r, uint64_t listAt, GsubTable* table) {
  uint16_t count = 0;
  if (!r.u16(listAt, &count) || !r.spend(count) || !table->features.reserve(count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    GsubFeature f;
    const uint64_t rec = listAt + 2 + 6ull * i;
    // A record cut off by the table end stops the list but keeps the features read so far. The tag
    // is a big-endian word, so "vert" reads as 0x76657274.
    if (!r.u32(rec, &f.tag) || !r.u16(rec + 4, &f.offset)) return;
    const uint64_t at = listAt + f.offset;
    uint16_t n = 0;
    if (!r.u16(at, &f.featureParams) || !r.u16(at + 2, &n) || !r.u16Array(at + 4, n, &f.lookupIndices)) {
      f.lookupIndices.clear();  // a feature that does not fit has no lookups
    }
    (void)table->features.append(std::move(f));
  }
}

}  // namespace

// Returns 1 in every case, since the table exists even if nothing in it could be read; the outcome
// is in version. Nothing keeps a pointer into bytes afterwards.
int32_t loadGsubTableBytes(const uint8_t* bytes, uint32_t length, GsubTable* table) {
  freeGsubTable(table);
  Reader r(bytes, length);
  uint32_t version = 0;
  if (!r.u32(0, &version)) {
    table->version = 0xFFFFFFFFu;  // present but unreadable: tried, nothing in it
    return 1;
  }
  // A version word of 0 would read as "not tried" to the owner.
  table->version = version == 0 ? 0xFFFFFFFFu : version;
  (void)r.u16(4, &table->scriptListOffset);
  (void)r.u16(6, &table->featureListOffset);
  (void)r.u16(8, &table->lookupListOffset);
  // Both lists draw on the one budget and lookups go first, so lookups that exhaust it leave no
  // features.
  if (table->lookupListOffset != 0) readLookups(r, table->lookupListOffset, table);
  if (table->featureListOffset != 0) readFeatures(r, table->featureListOffset, table);
  return 1;
}

int32_t loadGsubTable(SfntFile* sfnt, int32_t faceIndex, GsubTable* table) {
  const SfntTableEntry* e = sfntTable(sfnt, faceIndex, kSfntGsub);
  // The table is left untouched here, so the absent mark that loadFaceGsub wrote beforehand
  // stands.
  if (e == nullptr) return 0;
  // A longer table is read up to the limit, and offsets past the cut fail like any other out of
  // range.
  const uint32_t n = e->length < kMaxTableBytes ? e->length : kMaxTableBytes;
  MemBlock<uint8_t> bytes;
  if (!bytes.allocate(n) || !readAt(sfnt->stream, e->offset, bytes.get(), n)) {
    freeGsubTable(table);
    table->version = 0xFFFFFFFFu;
    return 1;
  }
  return loadGsubTableBytes(bytes.get(), n, table);
}

// The version word and offsets stay as they were; both loaders overwrite version after this call,
// and resetFace writes 0 to allow a new attempt.
void freeGsubTable(GsubTable* table) {
  table->lookups.clear();
  table->features.clear();
}

}  // namespace vex
