// The sfnt directory and name reader against fontTools on the installed font
// packages, and on small made-up files for the cases real fonts lack.
#include "fonts/sfnt/sfnt_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "font_files.h"
#include "sfnt_bytes.h"

namespace vex {
namespace {

const char* const kTagNames[kSfntTableSlots] = {"cmap", "name", "head", "maxp", "post", "loca", "glyf", "GSUB"};

std::string hex(const char* s) {
  std::string out;
  char b[3];
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
    std::snprintf(b, sizeof b, "%02x", *p);
    out += b;
  }
  return out;
}

// Our reading in the oracle's line format.
std::string dump(const std::string& path) {
  std::ostringstream o;
  FileStream fs(path.c_str(), 1);
  SfntFile sfnt;
  initSfntFile(&sfnt);
  (void)openSfntFile(&sfnt, &fs);
  o << "F " << path << " " << sfntFaceCount(&sfnt) << "\n";
  for (int32_t f = 0; f < sfntFaceCount(&sfnt); ++f) {
    for (int32_t t = 0; t < kSfntTableSlots; ++t) {
      const SfntTableEntry* e = sfntTable(&sfnt, f, static_cast<SfntTable>(t));
      if (e) o << "T " << f << " " << kTagNames[t] << " " << e->offset << " " << e->length << "\n";
    }
    NameTable names;
    if (readNameTable(&sfnt, f, &names) != Status::ok) continue;
    for (int32_t k = 0; k < names.count; ++k) {
      char text[512];
      int32_t listed = 0;
      const int32_t r = readNameString(&sfnt, k, text, 511, f, &names, &listed);
      const NameRecord& rec = names.records[k];
      if (r != 0 && r != 3) continue;
      if (rec.platformID == 1) {
        o << "M " << f << " " << k << " " << hex(text) << "\n";
      } else if (rec.platformID == 0 || (rec.platformID == 3 && rec.encodingID == 1)) {
        o << "N " << f << " " << k << " " << hex(text) << "\n";
      }
    }
  }
  clearSfntFile(&sfnt);
  return o.str();
}

TEST(SfntFile, DirectoriesAndNamesEqualFontTools) {
  // fontTools reads lazily, so every installed file is cheap to compare.
  const std::vector<std::string> files = testfonts::systemFontFiles(false);
  if (files.empty()) GTEST_SKIP() << "no font packages installed";
  std::string expected;
  ASSERT_TRUE(testfonts::runOracle("sfnt_dump.py", files, &expected)) << "fontTools oracle failed";
  std::string ours;
  for (const std::string& f : files) ours += dump(f);
  // Compare file by file for a readable failure.
  std::istringstream a(expected), b(ours);
  std::string la, lb;
  int line = 0;
  while (std::getline(a, la)) {
    ++line;
    ASSERT_TRUE(std::getline(b, lb)) << "missing line " << line << ": " << la;
    ASSERT_EQ(la, lb) << "line " << line;
  }
  EXPECT_FALSE(std::getline(b, lb)) << "extra line: " << lb;
  EXPECT_GT(line, static_cast<int>(files.size()) * 5);
}

struct ParsedSfnt {
  std::vector<uint8_t> bytes;
  MemoryStream stream;
  SfntFile sfnt;
  explicit ParsedSfnt(std::vector<uint8_t> b) : bytes(std::move(b)), stream(bytes.data(), bytes.size()) {
    initSfntFile(&sfnt);
    (void)openSfntFile(&sfnt, &stream);
  }
};

TEST(SfntFile, DirectoryEdgeCases) {
  {  // any four bytes make one face at offset 0
    ParsedSfnt p({'a', 'b', 'c', 'd'});
    EXPECT_EQ(sfntFaceCount(&p.sfnt), 1);
    EXPECT_EQ(p.sfnt.isCollection, 0u);
    EXPECT_EQ(p.sfnt.faces[0].offset, 0u);
    EXPECT_EQ(sfntTable(&p.sfnt, 0, kSfntName), nullptr);
  }
  {  // shorter than four bytes: nothing
    ParsedSfnt p({'a', 'b'});
    EXPECT_EQ(sfntFaceCount(&p.sfnt), 0);
  }
  {  // an empty collection
    ParsedSfnt p({'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(sfntFaceCount(&p.sfnt), 0);
    EXPECT_EQ(p.sfnt.isCollection, 1u);
  }
  {  // a face count the file cannot hold gives no faces (and no huge allocation)
    ParsedSfnt p({'t', 't', 'c', 'f', 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 12});
    EXPECT_EQ(sfntFaceCount(&p.sfnt), 0);
  }
  {  // a table listed twice: the later entry wins; one past the end is dropped
    SfntBuilder b;
    b.table("name", std::vector<uint8_t>(8, 1));
    b.table("name", std::vector<uint8_t>(4, 2));
    b.table("head", std::vector<uint8_t>(4, 3));
    std::vector<uint8_t> bytes = b.build();
    SfntBuilder::patchLength(&bytes, 2, 0x7FFFFFF0);  // head runs past the end
    ParsedSfnt p(bytes);
    ASSERT_EQ(sfntFaceCount(&p.sfnt), 1);
    const SfntTableEntry* name = sfntTable(&p.sfnt, 0, kSfntName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->length, 4u);
    EXPECT_EQ(sfntTable(&p.sfnt, 0, kSfntHead), nullptr);
  }
  {  // a table count larger than the file: only the records that fit are read
    SfntBuilder b;
    b.table("cmap", std::vector<uint8_t>(4, 1));
    std::vector<uint8_t> bytes = b.build();
    bytes[4] = 0xFF;
    bytes[5] = 0xFF;
    ParsedSfnt p(bytes);
    EXPECT_NE(sfntTable(&p.sfnt, 0, kSfntCmap), nullptr);
  }
}

TEST(SfntFile, NameRecordRules) {
  NameTableBuilder n;
  const int id1 = n.add(3, 1, 0x409, 1, utf16be("Family"));
  const int full = n.add(3, 1, 0x409, 4, utf16be("Full \xE2\x82\xAC"));
  const int macListed = n.add(1, 0, 0, 6, bytesOf("PostName"));
  const int macOther = n.add(1, 0, 11, 4, bytesOf("Japanese"));
  const int winRaw = n.add(3, 3, 0x804, 4, bytesOf("Raw"));
  const int uniLang4 = n.add(0, 3, 4, 4, utf16be("x"));
  const int raw256 = n.add(1, 0, 0, 3, std::vector<uint8_t>(256, 'a'));
  const int iso = n.add(2, 0, 0, 4, bytesOf("iso"));
  const int custom = n.add(4, 0, 0, 4, bytesOf("c"));
  const int past = n.addRaw(3, 1, 0x409, 4, 400, 0xFFF0);  // string outside the table
  SfntBuilder b;
  b.table("name", n.build());
  ParsedSfnt p(b.build());
  NameTable table;
  ASSERT_EQ(readNameTable(&p.sfnt, 0, &table), Status::ok);
  ASSERT_EQ(table.count, 10);

  struct Case {
    int record;
    int32_t result;
    const char* text;
    int32_t listed;
  } cases[] = {
      {id1, -1, "", 1},         {full, 0, "Full \xE2\x82\xAC", 1}, {macListed, 0, "PostName", 1},
      {macOther, 0, "Japanese", 0}, {winRaw, 0, "Raw", 0},          {uniLang4, 1, "", 1},
      {raw256, 3, "", 1},       {iso, -2, "", 1},                  {custom, 6, "", 1},
      {past, 0, "", 1},
  };
  for (const Case& c : cases) {
    char out[512];
    int32_t listed = -5;
    EXPECT_EQ(readNameString(&p.sfnt, c.record, out, 511, 0, &table, &listed), c.result) << c.record;
    EXPECT_STREQ(out, c.text) << c.record;
    EXPECT_EQ(listed, c.listed) << c.record;
  }
  // A long UTF-16 name is cut at the output limit with one space.
  char small[8];
  int32_t listed = 0;
  EXPECT_EQ(readNameString(&p.sfnt, full, small, 7, 0, &table, &listed), 0);
  EXPECT_STREQ(small, "Full  ");
}

}  // namespace
}  // namespace vex
