// The bookmark database: one small append-only file holding the reader's
// named page bookmarks for any number of documents, each document's list
// found by a key string of the application's choice. New bookmarks are
// appended; removed ones are only flagged in place, so the file never
// shrinks (except that a torn last record is cut away before the next write).
//
// File: a 16-byte header ("VXBM", version 0, eleven zero bytes), then
// records back to back, little-endian: {u32 L, i32 page, u8 removed, key
// bytes, NUL, name bytes, NUL}, L counting everything after itself. The file
// is outside input: every length is checked against the bytes that are there.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/grow_array.h"
#include "base/mem_block.h"

namespace vex {

// Header size, and the record limits: a record with its length word fits in
// 4096 bytes when written; the reader takes lengths up to 4095.
constexpr int64_t kBookmarkHeaderSize = 16;
constexpr uint32_t kBookmarkMaxReadLength = 4095;
constexpr int64_t kBookmarkMaxTextBytes = 4085;  // key + name bytes of a written record

class BookmarkDatabase {
 public:
  // Opens the database at path, making it when the file is missing, empty
  // or holds only the first bytes of a header. A file that is anything else
  // (a document passed by mistake) is left untouched: null. Null too when the
  // file can be neither opened nor made.
  static BookmarkDatabase* open(const char* path);
  ~BookmarkDatabase();
  BookmarkDatabase(const BookmarkDatabase&) = delete;
  BookmarkDatabase& operator=(const BookmarkDatabase&) = delete;

  FILE* file() const { return file_; }
  // The offset at which the next record goes: the end of the last whole
  // record when the file ends inside one (that torn tail is cut away first),
  // else the end of the file. -1 when the file cannot be read or cut.
  int64_t appendOffset();

 private:
  BookmarkDatabase() = default;
  MemBlock<char> path_;
  FILE* file_ = nullptr;
  // Records before this offset were seen whole (the file only grows).
  int64_t checkedEnd_ = kBookmarkHeaderSize;
};

// One live bookmark in memory: the file offset of its record's length word,
// the page, and NUL-terminated copies of the key and name that follow the
// record in the same block.
struct BookmarkRecord {
  int64_t offset;
  int32_t page;
  const char* key;
  const char* name;
};

class BookmarkList {
 public:
  // The live bookmarks of one document: the records whose key equals `key`
  // byte for byte and whose removed flag is 0, in file order. Records too
  // short for their fields or without both NULs are skipped; a torn tail
  // ends the reading. Null when a record length passes the reader's limit
  // (the file is damaged), the file cannot be read, or memory runs out.
  static BookmarkList* open(BookmarkDatabase* db, const char* key, int32_t keyLength);
  ~BookmarkList();
  BookmarkList(const BookmarkList&) = delete;
  BookmarkList& operator=(const BookmarkList&) = delete;

  int32_t count() const { return items_.size(); }
  // Null outside 0 .. count - 1.
  const BookmarkRecord* item(int32_t index) const;
  // Flags the record removed in the file (written and flushed) and drops it
  // from the list. False for a bad index or a failed write (the list is then
  // unchanged).
  bool remove(int32_t index);
  // Appends a record for the list's key and adds it to the list. False when
  // key and name together pass kBookmarkMaxTextBytes, a name holds a NUL, or
  // the write or flush fails.
  bool insert(const char* name, int32_t nameLength, int32_t page);

 private:
  BookmarkList() = default;
  bool add(int64_t offset, int32_t page, const char* name, int32_t nameLength);

  MemBlock<char> key_;
  int32_t keyLength_ = 0;
  GrowArray<MemBlock<BookmarkRecord>> items_;
  BookmarkDatabase* db_ = nullptr;
};

}  // namespace vex
