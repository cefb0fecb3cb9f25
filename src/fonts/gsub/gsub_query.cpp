// The GSUB queries. Features are walked by tag in FeatureList order,
// whatever their script or language; lookups in the order a feature lists
// them. Indices taken from the file (coverage indices, sequence and lookup
// indices of substitution records, classes) are checked before use, and
// whatever they do not reach matches nothing.
#include "fonts/gsub/gsub_table.h"

namespace vex {

namespace {

constexpr int32_t kNotCovered = -1;

int32_t coverageIndex(const GsubCoverage& c, uint16_t glyph) {
  if (c.format == 1) {
    for (int32_t i = 0; i < c.glyphs.size(); ++i) {
      if (c.glyphs[i] == glyph) return i;
    }
  } else if (c.format == 2) {
    for (const GsubRange& r : c.ranges) {
      if (r.start <= glyph && glyph <= r.end) return r.value + (glyph - r.start);
    }
  }
  return kNotCovered;
}

uint16_t classOf(const GsubClassDef& c, uint16_t glyph) {
  if (c.format == 1) {
    const int32_t i = static_cast<int32_t>(glyph) - c.startGlyph;
    return i >= 0 && i < c.classes.size() ? c.classes[i] : 0;
  }
  if (c.format == 2) {
    for (const GsubRange& r : c.ranges) {
      if (r.start <= glyph && glyph <= r.end) return r.value;
    }
  }
  return 0;
}

// The subtable a lookup of this subtable's type acts as: an extension's
// inner subtable, or the subtable itself.
const GsubSubtable* effective(const GsubSubtable& s) {
  if (s.type == 7) return s.inner != nullptr && s.inner->type != 7 ? s.inner : nullptr;
  return s.type != 0 ? &s : nullptr;
}

uint16_t singleOrMultiple(const GsubSubtable& s, uint16_t glyph) {
  const int32_t index = coverageIndex(s.coverage, glyph);
  if (index == kNotCovered) return 0;
  if (s.type == 1) {
    if (s.format == 1) return static_cast<uint16_t>(glyph + s.delta);
    return index < s.substitutes.size() ? s.substitutes[index] : 0;
  }
  if (s.type == 2 && index < s.sequences.size() && !s.sequences[index].glyphs.empty()) {
    return s.sequences[index].glyphs[0];  // the rest of the sequence is dropped
  }
  return 0;
}

uint16_t applyLookupToGlyph(const GsubLookup& lookup, uint16_t glyph) {
  for (const GsubSubtable& sub : lookup.subtables) {
    const GsubSubtable* s = effective(sub);
    if (s == nullptr || (s->type != 1 && s->type != 2)) continue;
    const uint16_t answer = singleOrMultiple(*s, glyph);
    if (answer != 0) return answer;
  }
  return 0;
}

uint16_t matchLigatureSet(const GsubSubtable& s, const uint16_t* run, uint16_t* count) {
  const int32_t index = coverageIndex(s.coverage, run[0]);
  if (index == kNotCovered || index >= s.ligatureSets.size()) return 0;
  const GsubLigatureSet& set = s.ligatureSets[index];
  if (!set.present) return 0;
  for (const GsubLigature& lig : set.ligatures) {
    bool match = true;
    for (int32_t k = 1; k < lig.componentCount; ++k) {
      // The run ends at its first 0, so k never passes the run's end.
      if (run[k] == 0 || run[k] != lig.components[k - 1]) {
        match = false;
        break;
      }
    }
    if (!match) continue;
    if (lig.glyph == 0) return 0;
    *count = lig.componentCount;
    return lig.glyph;
  }
  return 0;
}

uint16_t applyLigatureLookup(const GsubLookup& lookup, const uint16_t* run, uint16_t* count) {
  for (const GsubSubtable& sub : lookup.subtables) {
    const GsubSubtable* s = effective(sub);
    if (s == nullptr) continue;
    if (s->type == 4) {
      const uint16_t answer = matchLigatureSet(*s, run, count);
      if (answer != 0) return answer;
    } else if (s->type == 1) {
      const uint16_t answer = singleOrMultiple(*s, run[0]);
      if (answer != 0) {
        *count = 1;
        return answer;
      }
    }
  }
  *count = 0;
  return 0;
}

// Values of a rule compared with glyphs (format 1) or their classes (2).
bool sameValue(const GsubSubtable& s, const GsubClassDef& classes, uint16_t value, uint16_t glyph) {
  return s.format == 1 ? value == glyph : value == classOf(classes, glyph);
}

// The substitution records of the first rule that matches at run[0], or null.
const GrowArray<GsubSubstRecord>* matchChainContext(const GsubSubtable& s, const uint16_t* run, uint16_t before,
                                                    uint16_t after, uint16_t* inputCount) {
  if (s.format == 1 || s.format == 2) {
    if (coverageIndex(s.coverage, run[0]) == kNotCovered && s.format == 2) return nullptr;
    int32_t setIndex = s.format == 1 ? coverageIndex(s.coverage, run[0]) : classOf(s.inputClasses, run[0]);
    if (setIndex == kNotCovered || setIndex >= s.ruleSets.size() || !s.ruleSets[setIndex].present) return nullptr;
    for (const GsubChainRule& rule : s.ruleSets[setIndex].rules) {
      if (rule.backtrackCount > before || rule.inputCount + rule.lookaheadCount - 1 > after) continue;
      const uint16_t* v = rule.values.data();
      bool match = true;
      for (int32_t k = 0; match && k < rule.backtrackCount; ++k) {
        match = sameValue(s, s.backtrackClasses, v[k], run[-(k + 1)]);
      }
      v += rule.backtrackCount;
      for (int32_t k = 1; match && k < rule.inputCount; ++k) match = sameValue(s, s.inputClasses, v[k - 1], run[k]);
      v += rule.inputCount - 1;
      for (int32_t k = 0; match && k < rule.lookaheadCount; ++k) {
        match = sameValue(s, s.lookaheadClasses, v[k], run[rule.inputCount + k]);
      }
      if (match) {
        *inputCount = rule.inputCount;
        return &rule.records;
      }
    }
    return nullptr;
  }
  if (s.backtrackCount > before || s.inputCount + s.lookaheadCount - 1 > after) return nullptr;
  const GsubCoverage* c = s.coverages.data();
  for (int32_t k = 0; k < s.backtrackCount; ++k) {
    if (coverageIndex(c[k], run[-(k + 1)]) == kNotCovered) return nullptr;
  }
  c += s.backtrackCount;
  for (int32_t k = 0; k < s.inputCount; ++k) {
    if (coverageIndex(c[k], run[k]) == kNotCovered) return nullptr;
  }
  c += s.inputCount;
  for (int32_t k = 0; k < s.lookaheadCount; ++k) {
    if (coverageIndex(c[k], run[s.inputCount + k]) == kNotCovered) return nullptr;
  }
  *inputCount = s.inputCount;
  return &s.records;
}

// Calls visit(lookup) for every lookup of every feature with the tag, in
// order, until it returns true; lastTried skips an index equal to the one
// visited just before (single substitution only).
template <typename Visit>
bool walkFeature(const GsubTable* table, uint32_t tag, bool skipRepeat, Visit visit) {
  uint32_t last = 0xFFFF;
  for (const GsubFeature& f : table->features) {
    if (f.tag != tag) continue;
    for (uint16_t index : f.lookupIndices) {
      if (index >= table->lookups.size()) continue;
      if (skipRepeat) {
        if (index == last) continue;
        last = index;
      }
      if (visit(table->lookups[index])) return true;
    }
  }
  return false;
}

}  // namespace

uint16_t gsubSingleSubst(uint16_t glyph, const GsubTable* table, uint32_t featureTag) {
  if (glyph == 0 || table == nullptr || table->features.empty()) return 0;
  uint16_t answer = 0;
  walkFeature(table, featureTag, true, [&](const GsubLookup& lookup) {
    answer = applyLookupToGlyph(lookup, glyph);
    return answer != 0;
  });
  return answer;
}

uint16_t gsubLigature(const uint16_t* run, const GsubTable* table, uint32_t featureTag, uint16_t* count) {
  *count = 0;
  if (run == nullptr || run[0] == 0 || table == nullptr || table->features.empty()) return 0;
  uint16_t answer = 0;
  walkFeature(table, featureTag, false, [&](const GsubLookup& lookup) {
    answer = applyLigatureLookup(lookup, run, count);
    return answer != 0;
  });
  if (answer == 0) *count = 0;
  return answer;
}

int32_t gsubChainContext(uint16_t* run, uint16_t before, uint16_t after, const GsubTable* table,
                         uint32_t featureTag) {
  if (run == nullptr || run[0] == 0 || table == nullptr || table->features.empty()) return 0;
  return walkFeature(table, featureTag, false, [&](const GsubLookup& lookup) {
    const GsubSubtable* chain = nullptr;
    if (lookup.type == 6) {
      if (!lookup.subtables.empty() && lookup.subtables[0].type == 6) chain = &lookup.subtables[0];
    } else if (lookup.type == 7) {
      for (const GsubSubtable& sub : lookup.subtables) {
        if (sub.type == 7 && sub.extensionType == 6) {
          chain = sub.inner;
          break;
        }
      }
    }
    if (chain == nullptr || chain->type != 6) return false;
    uint16_t inputCount = 0;
    const GrowArray<GsubSubstRecord>* records = matchChainContext(*chain, run, before, after, &inputCount);
    if (records == nullptr) return false;
    for (const GsubSubstRecord& rec : *records) {
      // Nested lookups act on single glyphs inside the matched input only.
      if (rec.sequenceIndex >= inputCount || rec.lookupIndex >= table->lookups.size()) continue;
      const uint16_t answer = applyLookupToGlyph(table->lookups[rec.lookupIndex], run[rec.sequenceIndex]);
      if (answer != 0) run[rec.sequenceIndex] = answer;
    }
    return true;
  });
}

}  // namespace vex
