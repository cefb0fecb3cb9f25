/*
 * Prepares a password by strict UTF-8 decoding, character mapping, compatibility normalization,
 * checks and re-encoding. saslPrep runs these in order over two code point buffers: mapping
 * compacts the first in place, normalizeKc decomposes into the second and composes back into the
 * first, and the checks see the normalized text. The table lookups are binary searches, so each
 * table must stay sorted by the key its search compares.
 */
#include "security/saslprep.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "base/mem_block.h"
#include "security/saslprep_tables.h"
#include "security/secret_bytes.h"

namespace vex {

namespace {

// Hangul syllables decompose and compose by rule.
constexpr uint32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr uint32_t kLCount = 19, kVCount = 21, kTCount = 28, kNCount = kVCount * kTCount;
constexpr uint32_t kSCount = kLCount * kNCount;
// The longest compatibility decomposition of one code point.
constexpr int32_t kMaxExpansion = 18;

bool inRanges(const CodeRange* r, int32_t count, uint32_t cp) {
  const CodeRange* end = r + count;
  // The search finds the first range that starts after cp, so only the range before it can contain
  // cp. This needs ranges that are sorted and do not overlap.
  const CodeRange* it = std::upper_bound(r, end, cp, [](uint32_t v, const CodeRange& e) { return v < e.first; });
  return it != r && cp <= (it - 1)->last;
}

int combiningClass(uint32_t cp) {
  const CombiningEntry* end = kSaslCombining + kSaslCombiningCount;
  const CombiningEntry* it =
      std::lower_bound(kSaslCombining, end, cp, [](const CombiningEntry& e, uint32_t v) { return e.cp < v; });
  // Code points missing from the table get class 0, which normalizeKc treats as a starter.
  return it != end && it->cp == cp ? it->combiningClass : 0;
}

// The canonical composite of a + b, or 0.
uint32_t compose(uint32_t a, uint32_t b) {
  if (a >= kLBase && a < kLBase + kLCount && b >= kVBase && b < kVBase + kVCount)
    return kSBase + ((a - kLBase) * kVCount + (b - kVBase)) * kTCount;
  // The remainder test accepts only syllables that have no trailing consonant yet. The lower bound
  // is strict because kTBase itself stands for no trailing consonant.
  if (a >= kSBase && a < kSBase + kSCount && (a - kSBase) % kTCount == 0 && b > kTBase && b < kTBase + kTCount)
    return a + (b - kTBase);
  const ComposeEntry* end = kSaslCompose + kSaslComposeCount;
  const ComposeEntry* it = std::lower_bound(kSaslCompose, end, std::pair<uint32_t, uint32_t>(a, b),
                                            [](const ComposeEntry& e, const std::pair<uint32_t, uint32_t>& v) {
                                              return e.first < v.first || (e.first == v.first && e.second < v.second);
                                            });
  return it != end && it->first == a && it->second == b ? it->composite : 0;
}

// Appends the full compatibility decomposition of cp; returns the new count.
int32_t decompose(uint32_t cp, uint32_t* out, int32_t n) {
  // For U+D55C, s is 10588: 10588 / 588 = 18 gives U+1112, the remainder 4 / 28 = 0 gives U+1161,
  // and 4 % 28 = 4 gives U+11AB.
  if (cp >= kSBase && cp < kSBase + kSCount) {
    uint32_t s = cp - kSBase;
    out[n++] = kLBase + s / kNCount;
    out[n++] = kVBase + (s % kNCount) / kTCount;
    if (s % kTCount) out[n++] = kTBase + s % kTCount;
    return n;
  }
  const DecompEntry* end = kSaslDecomp + kSaslDecompCount;
  const DecompEntry* it =
      std::lower_bound(kSaslDecomp, end, cp, [](const DecompEntry& e, uint32_t v) { return e.cp < v; });
  // A missing entry means cp stands for itself. With a count of 1 the value is the code point;
  // otherwise it is an offset into the shared pool.
  if (it == end || it->cp != cp) {
    out[n++] = cp;
  } else if (it->count == 1) {
    out[n++] = it->value;
  } else {
    for (int32_t i = 0; i < it->count; ++i) out[n++] = kSaslDecompPool[it->value + static_cast<uint32_t>(i)];
  }
  return n;
}

// Strict UTF-8: no overlong forms, surrogates or values past 0x10FFFF.
// Returns the code points, or -1.
int32_t decodeUtf8(const uint8_t* s, int32_t length, uint32_t* out) {
  int32_t n = 0;
  for (int32_t i = 0; i < length;) {
    uint8_t b = s[i];
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // Rejects stray continuation bytes and sequences that would run past the end of the input.
    if (extra < 0 || extra > length - 1 - i) return -1;
    uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    for (int k = 1; k <= extra; ++k) {
      uint8_t c = s[i + k];
      if ((c & 0xC0) != 0x80) return -1;
      cp = cp << 6 | (c & 0x3Fu);
    }
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // The minimum for each length catches overlong forms: C0 80 decodes to 0, which is below 0x80,
    // and is refused.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    out[n++] = cp;
    i += extra + 1;
  }
  return n;
}

// Does no range checks and relies on valid code points. U+00E9 becomes C3 A9; out needs up to four
// bytes per code point.
int32_t encodeUtf8(const uint32_t* cps, int32_t count, uint8_t* out) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t c = cps[i];
    if (c < 0x80) {
      out[n++] = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      out[n++] = static_cast<uint8_t>(0xC0 | c >> 6);
      out[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out[n++] = static_cast<uint8_t>(0xE0 | c >> 12);
      out[n++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      out[n++] = static_cast<uint8_t>(0xF0 | c >> 18);
      out[n++] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      out[n++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  return n;
}

// NFKC in place over n code points (room for n * kMaxExpansion in both
// buffers); returns the new count.
int32_t normalizeKc(uint32_t* cps, int32_t n, uint32_t* work) {
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) m = decompose(cps[i], work, m);
  // Canonical order: a stable sort of each run of non-starters by class.
  for (int32_t i = 1; i < m; ++i) {
    uint32_t c = work[i];
    int cc = combiningClass(c);
    if (cc == 0) continue;
    int32_t j = i;
    // The strict comparison keeps marks of equal class in their order, and a starter's class 0
    // stops the walk so that no mark moves across it.
    while (j > 0 && combiningClass(work[j - 1]) > cc) {
      work[j] = work[j - 1];
      --j;
    }
    work[j] = c;
  }
  // Canonical composition.
  if (m == 0) return 0;
  int32_t out = 1, starter = 0;
  // If the text begins with a mark, 256 exceeds every combining class, so nothing composes with
  // that mark.
  int lastClass = combiningClass(work[0]) ? 256 : 0;
  cps[0] = work[0];
  for (int32_t i = 1; i < m; ++i) {
    uint32_t c = work[i];
    int cc = combiningClass(c);
    uint32_t composite = compose(cps[starter], c);
    // A character may join the starter only if it directly follows it or has a higher class than
    // the last one kept. lastClass stays as it is after a join, because the joined character is
    // not written out.
    if (composite && (lastClass < cc || lastClass == 0)) {
      cps[starter] = composite;
      continue;
    }
    if (cc == 0) starter = out;
    lastClass = cc;
    cps[out++] = c;
  }
  return out;
}

}  // namespace

bool saslPrep(const uint8_t* password, int32_t length, ByteString* out) {
  wipeByteString(out);
  if (length < 0 || length > kMaxSaslPrepInput || (length > 0 && !password)) return false;
  // Each input byte gives at most one code point, which may expand to kMaxExpansion. The extra
  // element keeps the sizes nonzero for an empty password.
  const size_t room = static_cast<size_t>(length) * kMaxExpansion + 1;
  MemBlock<uint32_t> cps(static_cast<uint32_t*>(memAlloc(room * sizeof(uint32_t))));
  MemBlock<uint32_t> work(static_cast<uint32_t*>(memAlloc(room * sizeof(uint32_t))));
  MemBlock<uint8_t> bytes(static_cast<uint8_t*>(memAlloc(room * 4)));
  if (!cps.get() || !work.get() || !bytes.get()) return false;
  // From here on failures clear ok instead of returning, so the wipes at the end still run.
  bool ok = true;
  int32_t n = decodeUtf8(password, length, cps.get());
  if (n < 0) ok = false;
  // Mapping: non-ASCII spaces become a space, some characters vanish.
  int32_t m = 0;
  for (int32_t i = 0; ok && i < n; ++i) {
    uint32_t c = cps.get()[i];
    if (inRanges(kSaslMapToNothing, kSaslMapToNothingCount, c)) continue;
    // m never passes i, so compacting in place does not overwrite unread code points.
    cps.get()[m++] = inRanges(kSaslNonAsciiSpace, kSaslNonAsciiSpaceCount, c) ? 0x20 : c;
  }
  if (ok) m = normalizeKc(cps.get(), m, work.get());
  bool anyRandAL = false, anyL = false;
  for (int32_t i = 0; ok && i < m; ++i) {
    uint32_t c = cps.get()[i];
    // Prohibited characters are tested after normalization, since decomposition and composition
    // can produce code points the input did not contain.
    if (inRanges(kSaslProhibited, kSaslProhibitedCount, c)) ok = false;
    anyRandAL |= inRanges(kSaslRandAL, kSaslRandALCount, c);
    anyL |= inRanges(kSaslL, kSaslLCount, c);
  }
  // Right-to-left text holds no left-to-right character and starts and ends
  // with a right-to-left one.
  if (ok && anyRandAL &&
      (anyL || !inRanges(kSaslRandAL, kSaslRandALCount, cps.get()[0]) ||
       !inRanges(kSaslRandAL, kSaslRandALCount, cps.get()[m - 1])))
    ok = false;
  if (ok) ok = setSecretBytes(out, bytes.get(), encodeUtf8(cps.get(), m, bytes.get()));
  OPENSSL_cleanse(cps.get(), room * sizeof(uint32_t));
  OPENSSL_cleanse(work.get(), room * sizeof(uint32_t));
  OPENSSL_cleanse(bytes.get(), room * 4);
  return ok;
}

}  // namespace vex
