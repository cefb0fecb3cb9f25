// Small made-up sfnt files for the font tests: a big-endian byte writer, a
// one-face file of given tables, and a name table of given records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vex {

struct BeWriter {
  std::vector<uint8_t> b;
  BeWriter& u16(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  BeWriter& u32(uint32_t v) {
    u16(v >> 16);
    return u16(v & 0xFFFF);
  }
  BeWriter& tag(const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    return *this;
  }
  BeWriter& bytes(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  size_t size() const { return b.size(); }
  // Writes v at byte offset at (an earlier placeholder).
  void put16(size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
  }
};

std::vector<uint8_t> utf16be(const std::string& utf8);
std::vector<uint8_t> bytesOf(const std::string& s);

// One face (version 0x00010000) with the tables in the order given.
class SfntBuilder {
 public:
  void table(const char* tag, std::vector<uint8_t> data) { tables_.push_back({tag, std::move(data)}); }
  std::vector<uint8_t> build() const;
  // Changes the length field of directory record i of a built file.
  static void patchLength(std::vector<uint8_t>* file, int record, uint32_t length);

 private:
  struct Entry {
    std::string tag;
    std::vector<uint8_t> data;
  };
  std::vector<Entry> tables_;
};

class NameTableBuilder {
 public:
  // Returns the record index.
  int add(int platform, int encoding, int language, int nameId, const std::vector<uint8_t>& text);
  // A record with a given length and string offset, no string stored.
  int addRaw(int platform, int encoding, int language, int nameId, int length, int offset);
  std::vector<uint8_t> build() const;

 private:
  struct Rec {
    int p, e, l, id, length, offset;
  };
  std::vector<Rec> recs_;
  std::vector<uint8_t> strings_;
};

}  // namespace vex
