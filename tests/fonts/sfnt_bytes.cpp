/*
 * Builds font test data in memory, as big-endian bytes. Name records and their strings are
 * collected first, and the serialized name table can then be added as one table of an sfnt file.
 * Both build methods compute offsets from the record count before writing any data, so records and
 * data must be written in the same order.
 */
#include "sfnt_bytes.h"

namespace vex {

// Expects well-formed UTF-8: the lead byte alone sets the sequence length, and continuation bytes
// are not checked.
std::vector<uint8_t> utf16be(const std::string& utf8) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t c = static_cast<uint8_t>(utf8[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) cp = c, n = 1;
    else if (c < 0xE0) cp = c & 0x1F, n = 2;
    else if (c < 0xF0) cp = c & 0x0F, n = 3;
    else cp = c & 0x07, n = 4;
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(n);
    auto unit = [&](uint32_t u) {
      out.push_back(static_cast<uint8_t>(u >> 8));
      out.push_back(static_cast<uint8_t>(u));
    };
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction, giving the pair D83D DE00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> SfntBuilder::build() const {
  BeWriter w;
  w.u32(0x00010000).u16(static_cast<uint32_t>(tables_.size())).u16(0).u16(0).u16(0);
  uint32_t offset = static_cast<uint32_t>(12 + 16 * tables_.size());
  for (const Entry& e : tables_) {
    w.tag(e.tag.c_str()).u32(0).u32(offset).u32(static_cast<uint32_t>(e.data.size()));
    // Advances by the padded size while the record keeps the real one: 5 bytes of data move the
    // next table by 8. The padding loop below must round the same way.
    offset += static_cast<uint32_t>((e.data.size() + 3) & ~size_t{3});
  }
  for (const Entry& e : tables_) {
    w.bytes(e.data);
    while (w.size() % 4) w.b.push_back(0);
  }
  return w.b;
}

void SfntBuilder::patchLength(std::vector<uint8_t>* file, int record, uint32_t length) {
  // Length is the last field of a 16-byte record, after tag, checksum and offset; record 2 has it
  // at byte 56.
  const size_t at = 12 + 16 * static_cast<size_t>(record) + 12;
  for (int i = 0; i < 4; ++i) (*file)[at + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
}

int NameTableBuilder::add(int platform, int encoding, int language, int nameId, const std::vector<uint8_t>& text) {
  // The offset is the size of the string storage before this text is appended, so the record must
  // be pushed first.
  recs_.push_back({platform, encoding, language, nameId, static_cast<int>(text.size()),
                   static_cast<int>(strings_.size())});
  strings_.insert(strings_.end(), text.begin(), text.end());
  return static_cast<int>(recs_.size()) - 1;
}

int NameTableBuilder::addRaw(int platform, int encoding, int language, int nameId, int length, int offset) {
  // Length and offset go unchecked against the stored strings, so a record can point outside the
  // table.
  recs_.push_back({platform, encoding, language, nameId, length, offset});
  return static_cast<int>(recs_.size()) - 1;
}

std::vector<uint8_t> NameTableBuilder::build() const {
  BeWriter w;
  // The third field is where the strings start, after the 6-byte header and 12 bytes per record:
  // 126 for ten records.
  w.u16(0).u16(static_cast<uint32_t>(recs_.size())).u16(static_cast<uint32_t>(6 + 12 * recs_.size()));
  for (const Rec& r : recs_) {
    w.u16(r.p).u16(r.e).u16(r.l).u16(r.id).u16(r.length).u16(r.offset);
  }
  w.bytes(strings_);
  return w.b;
}

}  // namespace vex
