// The bookmark database: the file layout byte for byte, lists over keys,
// hostile files (foreign content, torn tails, short and oversized records)
// and random insert/remove sequences checked against an in-memory model and
// an independent Python reader of the file.
#include "viewer/bookmark_db.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"

namespace vex {
namespace {

using testsupport::readFile;
using testsupport::writeFile;

std::string scratch(const std::string& name) { return testsupport::scratchDir() + "/" + name; }

// Reads the file by its path, often while the database is still open, so a comparison also shows
// that an insert or remove has reached the file by the time it returns.
std::vector<uint8_t> bytesOf(const std::string& path) {
  std::vector<uint8_t> out;
  readFile(path, out);
  return out;
}

// Owns an opened database for the length of a scope. db is null when open refuses the file, so the
// tests of refused files look at db alone. The lists it hands out belong to the caller and can be
// null too, when the records cannot be read.
struct Db {
  std::unique_ptr<BookmarkDatabase> db;
  explicit Db(const std::string& path) : db(BookmarkDatabase::open(path.c_str())) {}
  std::unique_ptr<BookmarkList> list(const std::string& key) {
    return std::unique_ptr<BookmarkList>(BookmarkList::open(db.get(), key.data(), static_cast<int32_t>(key.size())));
  }
};

// Passes the size along with the bytes, so a name with a NUL inside reaches the database whole and
// can be refused there.
bool insert(BookmarkList& l, const std::string& name, int32_t page) {
  return l.insert(name.data(), static_cast<int32_t>(name.size()), page);
}

// Builds one record as it lies in the file: length, page, flag, then key and name, each with its
// NUL. The length is taken as given, so a test can write a wrong one. The right value leaves out
// the length field itself and is key size + name size + 7; for "k" and "first" that is 1 + 5 + 7 =
// 13.
std::vector<uint8_t> record(uint32_t length, int32_t page, uint8_t flag, const std::string& key,
                            const std::string& name) {
  std::vector<uint8_t> r(4);
  // Copied in the byte order of the machine, which agrees with the low-byte-first layout of the
  // file on a little-endian one.
  std::memcpy(r.data(), &length, 4);
  r.resize(8);
  std::memcpy(r.data() + 4, &page, 4);
  r.push_back(flag);
  r.insert(r.end(), key.begin(), key.end());
  r.push_back(0);
  r.insert(r.end(), name.begin(), name.end());
  r.push_back(0);
  return r;
}

// Four identifying bytes, the version at index 4, then padding. Being 16 bytes long, it puts the
// first record at offset 16.
const std::vector<uint8_t> kHeader = {'V', 'X', 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST(BookmarkDb, TheExampleByteForByte) {
  const std::string path = scratch("example.db");
  Db d(path);
  ASSERT_NE(d.db, nullptr);
  // The header is written by open itself, before any list or record exists.
  EXPECT_EQ(bytesOf(path), kHeader);
  auto list = d.list("a.pdf");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  ASSERT_TRUE(insert(*list, "Chapter 1", 3));
  std::vector<uint8_t> want = kHeader;
  // The length 0x15 is 21: page 4, flag 1, "a.pdf" with its NUL 6, "Chapter 1" with its NUL 10.
  // With the length field the record takes 25 bytes, so the file grows from 16 to 41.
  const uint8_t rec[] = {0x15, 0, 0, 0, 3, 0, 0, 0, 0, 'a', '.', 'p', 'd', 'f', 0,
                         'C', 'h', 'a', 'p', 't', 'e', 'r', ' ', '1', 0};
  want.insert(want.end(), rec, rec + sizeof rec);
  ASSERT_EQ(want.size(), 41u);
  EXPECT_EQ(bytesOf(path), want);
  ASSERT_EQ(list->count(), 1);
  EXPECT_STREQ(list->item(0)->name, "Chapter 1");
  EXPECT_EQ(list->item(0)->page, 3);
  EXPECT_EQ(list->item(0)->offset, 16);

  ASSERT_TRUE(list->remove(0));
  EXPECT_EQ(list->count(), 0);
  // Index 24 is 16 for the header, 4 for the length and 4 for the page. Removing changes this one
  // byte in place and leaves the size alone, so the offsets of other records stay valid.
  want[24] = 1;  // the removed flag
  EXPECT_EQ(bytesOf(path), want);
  // A list opened anew has to pass over the flagged record as well, not just the list that removed
  // it.
  EXPECT_EQ(d.list("a.pdf")->count(), 0);

  // Indices outside the list.
  EXPECT_EQ(list->item(-1), nullptr);
  EXPECT_EQ(list->item(0), nullptr);
  EXPECT_FALSE(list->remove(0));
  EXPECT_FALSE(list->remove(-1));
}

TEST(BookmarkDb, KeysShareTheFile) {
  const std::string path = scratch("keys.db");
  Db d(path);
  auto a = d.list("a.pdf"), b = d.list("b.pdf");
  ASSERT_TRUE(insert(*a, "one", 1));
  ASSERT_TRUE(insert(*b, "two", 2));
  ASSERT_TRUE(insert(*a, "", 3));  // an empty name is a name
  // Fresh lists are built from the file, where the records of both keys are interleaved. The key
  // "a.pd" shows that a key has to match in full, not as a prefix.
  auto a2 = d.list("a.pdf"), b2 = d.list("b.pdf"), prefix = d.list("a.pd");
  ASSERT_EQ(a2->count(), 2);
  EXPECT_STREQ(a2->item(0)->name, "one");
  EXPECT_STREQ(a2->item(1)->name, "");
  EXPECT_EQ(a2->item(1)->page, 3);
  ASSERT_EQ(b2->count(), 1);
  EXPECT_EQ(b2->item(0)->page, 2);
  EXPECT_EQ(prefix->count(), 0);
  // A database reopened sees the same lists.
  d.db.reset();
  Db again(path);
  ASSERT_NE(again.db, nullptr);
  EXPECT_EQ(again.list("a.pdf")->count(), 2);
}

// Open may write only to a file that is missing or holds a proper prefix of the header, from 0 to
// 15 bytes. Anything else keeps its bytes, whether it opens or is refused; otherwise a mistaken
// path could destroy a user's document.
TEST(BookmarkDb, OpenMakesOnlyMissingEmptyOrTornHeaderFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> content;
    bool opens;
    bool madeNew;  // the file becomes the bare header
  };
  const std::string pdf = "%PDF-1.4\n1 0 obj << >> endobj\n";
  std::vector<uint8_t> withRecord = kHeader;
  // A correct length: 1 + 4 + 7 = 12.
  const auto r = record(12, 7, 0, "k", "name");
  withRecord.insert(withRecord.end(), r.begin(), r.end());
  std::vector<uint8_t> otherVersion = kHeader;
  otherVersion[4] = 1;
  std::vector<uint8_t> junkTail = kHeader;
  junkTail[9] = 0x55;  // bytes 5-15 are not looked at
  const Case cases[] = {
      {"empty", {}, true, true},
      {"torn header 1", {'V'}, true, true},
      {"torn header 15", std::vector<uint8_t>(kHeader.begin(), kHeader.begin() + 15), true, true},
      {"a document", std::vector<uint8_t>(pdf.begin(), pdf.end()), false, false},
      {"short foreign", {'V', 'X', 'Q'}, false, false},
      {"other version", otherVersion, false, false},
      {"header with records", withRecord, true, false},
      {"header with junk padding", junkTail, true, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch("open" + std::to_string(i++) + ".db");
    ASSERT_TRUE(writeFile(path, c.content.data(), c.content.size()));
    Db d(path);
    EXPECT_EQ(d.db != nullptr, c.opens);
    // Closes the database first, so the comparison also covers anything done to the file on
    // closing.
    d.db.reset();
    EXPECT_EQ(bytesOf(path), c.madeNew ? kHeader : c.content);
  }
  // A missing file is made; a directory is not a database.
  const std::string missing = scratch("missing.db");
  // The temporary is destroyed at the end of this statement, so the next line reads a closed file.
  EXPECT_NE(Db(missing).db, nullptr);
  EXPECT_EQ(bytesOf(missing), kHeader);
  EXPECT_EQ(Db(testsupport::scratchDir()).db, nullptr);
  // Open makes the file but not the directories above it.
  EXPECT_EQ(Db(scratch("no/such/dir.db")).db, nullptr);
}

TEST(BookmarkDb, ShortAndBrokenRecordsAreSkipped) {
  // Records with L from 0 to 6, and longer ones whose NULs are missing, sit
  // between two good records; each is skipped without reading past it.
  for (uint32_t length = 0; length <= 12; ++length) {
    // Seven is the least length a whole record can have: page 4, flag 1 and two NULs. Below that
    // the fields do not fit; from 7 to 12 they would, but the filler holds no terminator.
    SCOPED_TRACE(length);
    std::vector<uint8_t> file = kHeader;
    const auto good1 = record(13, 1, 0, "k", "first");
    file.insert(file.end(), good1.begin(), good1.end());
    std::vector<uint8_t> bad(4 + length, 'x');
    std::memcpy(bad.data(), &length, 4);
    // The flag sits at 4 + 4 = 8, a byte that exists only from length 5 on. Left as filler it
    // would not be zero, and the record might be skipped for that reason instead of the one under
    // test.
    if (length >= 5) bad[8] = 0;  // a live flag: only the NULs are missing
    file.insert(file.end(), bad.begin(), bad.end());
    const auto good2 = record(14, 2, 0, "k", "second");
    file.insert(file.end(), good2.begin(), good2.end());
    const std::string path = scratch("short" + std::to_string(length) + ".db");
    ASSERT_TRUE(writeFile(path, file.data(), file.size()));
    Db d(path);
    auto list = d.list("k");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_STREQ(list->item(0)->name, "first");
    // Finding the second good record shows that the reader steps over a bad one by its length and
    // stays in line with the records after it.
    EXPECT_STREQ(list->item(1)->name, "second");
  }
  // A key NUL but no name NUL within the record.
  std::vector<uint8_t> file = kHeader;
  // The full length would be 1 + 2 + 7 = 10; 9 stops just before the NUL of the name.
  auto r = record(9, 5, 0, "k", "ab");
  r.pop_back();  // L = 9 covers page, flag, "k\0", "ab" without its NUL
  // Takes the place of the NUL just behind the record, so reading on past the end would not find a
  // terminator there either.
  r.push_back('z');
  file.insert(file.end(), r.begin(), r.end());
  const std::string path = scratch("noname.db");
  ASSERT_TRUE(writeFile(path, file.data(), file.size()));
  Db d(path);
  EXPECT_EQ(d.list("k")->count(), 0);
}

TEST(BookmarkDb, AnOversizedLengthMakesTheFileUnreadable) {
  std::vector<uint8_t> file = kHeader;
  const auto good = record(13, 1, 0, "k", "first");
  file.insert(file.end(), good.begin(), good.end());
  const uint32_t huge = 4096;
  file.insert(file.end(), reinterpret_cast<const uint8_t*>(&huge), reinterpret_cast<const uint8_t*>(&huge) + 4);
  // The bytes the length promises are really present, so the record is refused for its size and
  // not as a torn tail.
  file.resize(file.size() + 4096, 0);
  const std::string path = scratch("huge.db");
  ASSERT_TRUE(writeFile(path, file.data(), file.size()));
  Db d(path);
  ASSERT_NE(d.db, nullptr);
  // The database opens, since open does not judge the records, but the list is refused as a whole:
  // even the good record before the large one is not returned.
  EXPECT_EQ(d.list("k"), nullptr);
  // 4095 is still read.
  file.resize(kHeader.size() + good.size());
  // The name takes what is left after the 7 fixed bytes and the one-byte key: 4095 - 7 - 1 = 4087.
  auto big = record(4095, 9, 0, "k", std::string(4095 - 7 - 1, 'n'));
  file.insert(file.end(), big.begin(), big.end());
  ASSERT_TRUE(writeFile(path, file.data(), file.size()));
  Db e(path);
  auto list = e.list("k");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(std::strlen(list->item(1)->name), 4095u - 8u);
}

TEST(BookmarkDb, InsertRefusesRecordsTheReaderWouldRefuse) {
  const std::string path = scratch("limit.db");
  Db d(path);
  const std::string key = "key.pdf";
  auto list = d.list(key);
  // One byte too many. With the 7-byte key the name is 4079 long and the length field would be
  // 4093, which makes 4097 bytes with the field itself.
  EXPECT_FALSE(insert(*list, std::string(4085 - key.size() + 1, 'n'), 1));
  // The explicit count keeps the NUL in the string. Stored, such a name would end at "a" when read
  // back.
  EXPECT_FALSE(insert(*list, std::string("a\0b", 3), 1));
  EXPECT_EQ(bytesOf(path), kHeader);
  ASSERT_TRUE(insert(*list, std::string(4085 - key.size(), 'n'), 2));
  // The largest record insert takes: 7 + 4078 + 7 = 4092 for the length field, and 4096 with its
  // own 4 bytes.
  EXPECT_EQ(bytesOf(path).size(), 16u + 4096u);
  auto again = d.list(key);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->count(), 1);
}

TEST(BookmarkDb, ATornTailIsReadUpToTheLastWholeRecordAndCutBeforeTheNextInsert) {
  const std::string full = scratch("whole.db");
  {
    Db d(full);
    auto list = d.list("doc");
    ASSERT_TRUE(insert(*list, "alpha", 1));
    ASSERT_TRUE(insert(*list, "beta", 2));
    ASSERT_TRUE(insert(*list, "gamma", 3));
  }
  // The block above has closed the database, so these are the final bytes that the loop cuts.
  const std::vector<uint8_t> whole = bytesOf(full);
  // Record ends: 16 + (4 + 15), + (4 + 14), + (4 + 15).
  const size_t ends[] = {16, 35, 53, 72};
  ASSERT_EQ(whole.size(), 72u);
  // Cuts at each byte position, so a tear falls inside every field of every record as well as
  // exactly between records.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string path = scratch("cut.db");
    // Exactly the cut bytes, in a heap block of that size, so an over-read
    // of a copy would show; the file itself is read through the C library.
    ASSERT_TRUE(writeFile(path, whole.data(), cut));
    Db d(path);
    if (cut == 0 || (cut < 16)) {
      // Empty or a header prefix: made anew.
      ASSERT_NE(d.db, nullptr);
      EXPECT_EQ(d.list("doc")->count(), 0);
      continue;
    }
    ASSERT_NE(d.db, nullptr);
    // Works out what must survive. A cut at 60 keeps the records ending at 35 and 53, so wholeEnd
    // is 53 and wholeCount 2.
    size_t wholeEnd = 16;
    int32_t wholeCount = 0;
    for (size_t e : ends)
      if (e <= cut && e > 16) wholeEnd = e, ++wholeCount;
    auto list = d.list("doc");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), wholeCount);
    ASSERT_TRUE(insert(*list, "delta", 4));
    const std::vector<uint8_t> after = bytesOf(path);
    // The new record replaces the torn bytes instead of following them, where the broken length
    // would hide it from the reader. "doc" and "delta" give 3 + 5 + 7 = 15 plus the length field;
    // for the cut at 60 that makes 53 + 19 = 72.
    ASSERT_EQ(after.size(), wholeEnd + 4 + 15);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + static_cast<long>(wholeEnd), whole.begin()));
    auto reread = d.list("doc");
    ASSERT_EQ(reread->count(), wholeCount + 1);
    EXPECT_STREQ(reread->item(wholeCount)->name, "delta");
    EXPECT_EQ(reread->item(wholeCount)->offset, static_cast<int64_t>(wholeEnd));
  }
}

// The Python reader's lines for a file: "offset page keyhex namehex".
std::string pythonRead(const std::string& path) {
  std::string out;
  const int rc = testsupport::runCommand("/usr/bin/python3 " +
                                             testsupport::shellQuote(testsupport::fixturePath("bookmark_db_reader.py")) +
                                             " " + testsupport::shellQuote(path),
                                         &out);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

// Writes an empty string as "-" so that each line keeps four fields separated by blanks. Going
// through unsigned char keeps bytes from 0x80 up from giving a negative index: 0xC3 becomes "c3".
std::string hexOf(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  for (unsigned char c : s) h += digits[c >> 4], h += digits[c & 15];
  return h.empty() ? "-" : h;
}

TEST(BookmarkDb, RandomSequencesAgreeWithAModelAndThePythonReader) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  // The fixed seed repeats the same sequence in each run, so a failing round can be reproduced.
  std::mt19937 rng(20261217);
  // The empty key and one with bytes above 0x7F are valid keys like the others.
  const std::vector<std::string> keys = {"a.pdf", "b.pdf", "", "\xc3\xa9t\xc3\xa9.pdf"};
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const std::string path = scratch("random" + std::to_string(round) + ".db");
    Db d(path);
    ASSERT_NE(d.db, nullptr);
    struct Entry {
      int64_t offset;
      int32_t page;
      std::string name;
    };
    std::vector<std::vector<Entry>> model(keys.size());
    // One list per key stays open through all steps, so each has to keep right while the others
    // append to and flag records in the same file.
    std::vector<std::unique_ptr<BookmarkList>> lists;
    for (const auto& k : keys) lists.push_back(d.list(k));
    // Where the next record must start. It only grows, since a removal flags a record without
    // giving back its bytes.
    int64_t end = 16;
    for (int step = 0; step < 150; ++step) {
      const size_t k = rng() % keys.size();
      // About one step in three removes; when the chosen key has no bookmarks left the step
      // inserts instead.
      if (rng() % 3 == 0 && !model[k].empty()) {
        const int32_t index = static_cast<int32_t>(rng() % model[k].size());
        ASSERT_TRUE(lists[k]->remove(index));
        model[k].erase(model[k].begin() + index);
      } else {
        std::string name;
        const size_t n = rng() % (round == 5 ? 300 : 12);
        // Values run from 1 to 255, because insert refuses a NUL. A length of 0 leaves the name
        // empty, which is allowed.
        for (size_t i = 0; i < n; ++i) name += static_cast<char>(1 + rng() % 255);
        const int32_t page = static_cast<int32_t>(rng());
        ASSERT_TRUE(insert(*lists[k], name, page));
        model[k].push_back({end, page, name});
        // The length field, both texts and the 7 fixed bytes: "a.pdf" with a three-byte name moves
        // the end by 4 + 5 + 3 + 7 = 19.
        end += 4 + static_cast<int64_t>(keys[k].size() + name.size() + 7);
      }
    }
    std::ostringstream expectLines;
    std::vector<std::tuple<int64_t, int32_t, std::string, std::string>> all;
    for (size_t k = 0; k < keys.size(); ++k) {
      // Compares three views: the list kept up to date in memory, one read anew from the file, and
      // the model.
      auto fresh = d.list(keys[k]);
      ASSERT_NE(fresh, nullptr);
      ASSERT_EQ(fresh->count(), static_cast<int32_t>(model[k].size()));
      ASSERT_EQ(lists[k]->count(), fresh->count());
      for (int32_t i = 0; i < fresh->count(); ++i) {
        EXPECT_EQ(fresh->item(i)->offset, model[k][i].offset);
        EXPECT_EQ(fresh->item(i)->page, model[k][i].page);
        EXPECT_EQ(std::string(fresh->item(i)->name), model[k][i].name);
        EXPECT_EQ(lists[k]->item(i)->offset, model[k][i].offset);
        all.emplace_back(model[k][i].offset, model[k][i].page, keys[k], model[k][i].name);
      }
    }
    // Offsets are unique, so the tuples sort into file order, across keys, which is the order
    // expected of the Python reader.
    std::sort(all.begin(), all.end());
    for (const auto& [offset, page, key, name] : all)
      expectLines << offset << ' ' << page << ' ' << hexOf(key) << ' ' << hexOf(name) << '\n';
    EXPECT_EQ(pythonRead(path), expectLines.str());
  }
}

}  // namespace
}  // namespace vex
