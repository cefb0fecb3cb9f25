// The glyph-substitution table of one face, read once into host-order
// records, and its three queries: a single substitute through a feature's
// lookups, a ligature at the start of a glyph run, and a chaining contextual
// rule at a position of a run. Every offset and count from the file is
// checked against the table; whatever does not fit is absent and substitutes
// nothing.
#pragma once

#include <cstdint>

#include "base/grow_array.h"

namespace vex {

struct SfntFile;

struct GsubRange {
  uint16_t start = 0, end = 0, value = 0;  // coverage: start index; class def: class
};

struct GsubCoverage {
  uint16_t format = 0;  // 0: absent
  GrowArray<uint16_t> glyphs;  // format 1
  GrowArray<GsubRange> ranges;  // format 2
};

struct GsubClassDef {
  uint16_t format = 0;  // 0: absent (every glyph class 0)
  uint16_t startGlyph = 0;
  GrowArray<uint16_t> classes;  // format 1
  GrowArray<GsubRange> ranges;  // format 2
};

struct GsubSubstRecord {
  uint16_t sequenceIndex = 0;
  uint16_t lookupIndex = 0;
};

struct GsubGlyphList {
  GrowArray<uint16_t> glyphs;
};

struct GsubLigature {
  uint16_t glyph = 0;
  uint16_t componentCount = 0;
  GrowArray<uint16_t> components;  // from the second component on
};

struct GsubLigatureSet {
  bool present = false;
  GrowArray<GsubLigature> ligatures;
};

// One chaining rule (formats 1 and 2): the backtrack values, the input
// values from the second on and the lookahead values, contiguous.
struct GsubChainRule {
  uint16_t backtrackCount = 0, inputCount = 0, lookaheadCount = 0;
  GrowArray<uint16_t> values;
  GrowArray<GsubSubstRecord> records;
};

struct GsubRuleSet {
  bool present = false;
  GrowArray<GsubChainRule> rules;
};

// A subtable of any supported lookup type; type is the lookup type it was
// read as (7 for an extension, whose inner subtable is `inner`).
struct GsubSubtable {
  uint16_t type = 0;  // 0: absent
  uint16_t format = 0;
  GsubCoverage coverage;
  // Type 1.
  uint16_t delta = 0;
  GrowArray<uint16_t> substitutes;
  // Type 2.
  GrowArray<GsubGlyphList> sequences;
  // Type 4.
  GrowArray<GsubLigatureSet> ligatureSets;
  // Type 6, formats 1 and 2.
  GsubClassDef backtrackClasses, inputClasses, lookaheadClasses;
  GrowArray<GsubRuleSet> ruleSets;
  // Type 6, format 3: coverages of the backtrack, input and lookahead
  // positions, contiguous, and the substitution records.
  uint16_t backtrackCount = 0, inputCount = 0, lookaheadCount = 0;
  GrowArray<GsubCoverage> coverages;
  GrowArray<GsubSubstRecord> records;
  // Type 7.
  uint16_t extensionType = 0;
  uint32_t extensionOffset = 0;
  GsubSubtable* inner = nullptr;  // owned

  GsubSubtable() = default;
  GsubSubtable(GsubSubtable&& o) noexcept;
  GsubSubtable& operator=(GsubSubtable&& o) noexcept;
  GsubSubtable(const GsubSubtable&) = delete;
  GsubSubtable& operator=(const GsubSubtable&) = delete;
  ~GsubSubtable();
};

struct GsubLookup {
  uint16_t type = 0;
  uint16_t flag = 0;  // kept, not applied
  GrowArray<GsubSubtable> subtables;
};

struct GsubFeature {
  uint32_t tag = 0;
  uint16_t offset = 0;
  uint16_t featureParams = 0;
  GrowArray<uint16_t> lookupIndices;
};

struct GsubTable {
  // 0: not tried; 0xFFFFFFFF: tried and absent (the owner's marker); any
  // other value the version read from the table.
  uint32_t version = 0;
  uint16_t scriptListOffset = 0, featureListOffset = 0, lookupListOffset = 0;
  GrowArray<GsubLookup> lookups;
  GrowArray<GsubFeature> features;
};

// Reads the GSUB table of a face. 1 when the face has one (the version word
// is written), 0 when there are no faces or the face has no GSUB entry (the
// table is left untouched).
int32_t loadGsubTable(SfntFile* sfnt, int32_t faceIndex, GsubTable* table);
// The same from the table's bytes; the bytes are not kept.
int32_t loadGsubTableBytes(const uint8_t* bytes, uint32_t length, GsubTable* table);
void freeGsubTable(GsubTable* table);

// The substitute of one glyph through the lookups of a feature, or 0.
uint16_t gsubSingleSubst(uint16_t glyph, const GsubTable* table, uint32_t featureTag);
// The ligature that replaces the first glyphs of a run ended by glyph 0, and
// in *count the number of glyphs it replaces; 0 and a count of 0 for none.
uint16_t gsubLigature(const uint16_t* run, const GsubTable* table, uint32_t featureTag, uint16_t* count);
// Applies the first matching chaining rule at run[0], with `before` glyphs
// of the run ahead of it and `after` behind it; 1 when a rule matched.
int32_t gsubChainContext(uint16_t* run, uint16_t before, uint16_t after, const GsubTable* table,
                         uint32_t featureTag);

}  // namespace vex
