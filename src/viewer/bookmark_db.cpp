#include "viewer/bookmark_db.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace vex {

namespace {

const uint8_t kHeader[kBookmarkHeaderSize] = {'V', 'X', 'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void writeLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Reads up to n bytes at offset; the count read (0 on a failed seek).
size_t readAt(FILE* f, int64_t offset, void* out, size_t n) {
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return fread(out, 1, n, f);
}

bool writeAt(FILE* f, int64_t offset, const void* bytes, size_t n) {
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  const bool ok = fwrite(bytes, 1, n, f) == n;
  // Flushed in every case: a short write must not linger in the buffer.
  return fflush(f) == 0 && ok;
}

int64_t fileSize(FILE* f) {
  if (fflush(f) != 0) return -1;
  struct stat st;
  if (fstat(fileno(f), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace

BookmarkDatabase* BookmarkDatabase::open(const char* path) {
  if (path == nullptr) return nullptr;
  const size_t pathLength = std::strlen(path);
  BookmarkDatabase* db = new (std::nothrow) BookmarkDatabase();
  if (db == nullptr) return nullptr;
  if (!db->path_.allocate(pathLength + 1)) {
    delete db;
    return nullptr;
  }
  std::memcpy(db->path_.get(), path, pathLength + 1);

  FILE* f = fopen(path, "rb+");
  if (f != nullptr) {
    uint8_t head[kBookmarkHeaderSize];
    const size_t got = readAt(f, 0, head, sizeof head);
    const bool readFailed = ferror(f) != 0;
    if (!readFailed && got == sizeof head && std::memcmp(head, kHeader, 5) == 0) {
      db->file_ = f;
      return db;
    }
    // Only an empty file or the first bytes of a header (a creation cut
    // short) become a new database; any other content is someone's file.
    if (readFailed || got == sizeof head || std::memcmp(head, kHeader, got) != 0 ||
        !writeAt(f, 0, kHeader, sizeof head)) {
      fclose(f);
      delete db;
      return nullptr;
    }
    db->file_ = f;
    return db;
  }
  // Made only when missing, and exclusively: an existing file that could
  // not be opened for writing is never emptied.
  if (errno != ENOENT) {
    delete db;
    return nullptr;
  }
  f = fopen(path, "wb+x");
  if (f == nullptr || !writeAt(f, 0, kHeader, sizeof kHeader)) {
    if (f != nullptr) {
      fclose(f);
      remove(path);
    }
    delete db;
    return nullptr;
  }
  db->file_ = f;
  return db;
}

BookmarkDatabase::~BookmarkDatabase() {
  if (file_ != nullptr) fclose(file_);
}

int64_t BookmarkDatabase::appendOffset() {
  const int64_t size = fileSize(file_);
  if (size < kBookmarkHeaderSize) return -1;
  int64_t at = checkedEnd_;
  while (at < size) {
    uint8_t word[4];
    if (size - at < 4) break;  // a length word cut short
    if (readAt(file_, at, word, 4) != 4) return -1;
    const uint32_t length = readLe32(word);
    if (length > kBookmarkMaxReadLength) {
      // A damaged record, not a torn one: nothing after it can be placed,
      // so nothing is cut; new records go at the end as before.
      return size;
    }
    if (size - at - 4 < static_cast<int64_t>(length)) break;  // the record cut short
    at += 4 + static_cast<int64_t>(length);
    checkedEnd_ = at;
  }
  if (at < size) {
    if (fflush(file_) != 0 || ftruncate(fileno(file_), static_cast<off_t>(at)) != 0) return -1;
  }
  return at;
}

BookmarkList* BookmarkList::open(BookmarkDatabase* db, const char* key, int32_t keyLength) {
  if (db == nullptr || key == nullptr || keyLength < 0) return nullptr;
  BookmarkList* list = new (std::nothrow) BookmarkList();
  if (list == nullptr) return nullptr;
  list->db_ = db;
  list->keyLength_ = keyLength;
  if (!list->key_.allocate(static_cast<size_t>(keyLength) + 1)) {
    delete list;
    return nullptr;
  }
  std::memcpy(list->key_.get(), key, static_cast<size_t>(keyLength));
  list->key_[static_cast<size_t>(keyLength)] = 0;

  FILE* f = db->file();
  if (fflush(f) != 0) {
    delete list;
    return nullptr;
  }
  uint8_t buffer[kBookmarkMaxReadLength + 1];
  int64_t at = kBookmarkHeaderSize;
  for (;;) {
    uint8_t word[4];
    if (readAt(f, at, word, 4) != 4) break;  // the end, or a torn length word
    const uint32_t length = readLe32(word);
    if (length > kBookmarkMaxReadLength) {
      delete list;
      return nullptr;
    }
    if (fread(buffer, 1, length, f) != length) break;  // a torn last record
    buffer[length] = 0;
    const int64_t offset = at;
    at += 4 + static_cast<int64_t>(length);
    // page (4), flag (1), then the key and the name, each ended by a NUL
    // inside the record.
    if (length < 7) continue;
    const uint8_t* keyEnd = static_cast<const uint8_t*>(std::memchr(buffer + 5, 0, length - 5));
    if (keyEnd == nullptr) continue;
    const size_t keyBytes = static_cast<size_t>(keyEnd - (buffer + 5));
    const size_t nameStart = 5 + keyBytes + 1;
    if (nameStart >= length) continue;
    const uint8_t* nameEnd = static_cast<const uint8_t*>(std::memchr(buffer + nameStart, 0, length - nameStart));
    if (nameEnd == nullptr) continue;
    if (buffer[4] != 0) continue;
    if (keyBytes != static_cast<size_t>(keyLength) || std::memcmp(buffer + 5, key, keyBytes) != 0) continue;
    const int32_t page = static_cast<int32_t>(readLe32(buffer));
    const char* name = reinterpret_cast<const char*>(buffer + nameStart);
    if (!list->add(offset, page, name, static_cast<int32_t>(nameEnd - (buffer + nameStart)))) {
      delete list;
      return nullptr;
    }
  }
  if (ferror(f) != 0) {
    clearerr(f);
    delete list;
    return nullptr;
  }
  return list;
}

BookmarkList::~BookmarkList() = default;

bool BookmarkList::add(int64_t offset, int32_t page, const char* name, int32_t nameLength) {
  const size_t keyBytes = static_cast<size_t>(keyLength_) + 1;
  const size_t nameBytes = static_cast<size_t>(nameLength) + 1;
  auto* record = static_cast<BookmarkRecord*>(memAlloc(sizeof(BookmarkRecord) + keyBytes + nameBytes));
  if (record == nullptr) return false;
  MemBlock<BookmarkRecord> holder(record);
  char* text = reinterpret_cast<char*>(record + 1);
  std::memcpy(text, key_.get(), keyBytes);
  std::memcpy(text + keyBytes, name, static_cast<size_t>(nameLength));
  text[keyBytes + static_cast<size_t>(nameLength)] = 0;
  *record = {offset, page, text, text + keyBytes};
  if (items_.size() == items_.capacity() && !items_.reserve(int64_t{items_.capacity()} + 16)) return false;
  return items_.append(std::move(holder));
}

const BookmarkRecord* BookmarkList::item(int32_t index) const {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_[index].get();
}

bool BookmarkList::remove(int32_t index) {
  if (index < 0 || index >= items_.size()) return false;
  const uint8_t removed = 1;
  if (!writeAt(db_->file(), items_[index].get()->offset + 8, &removed, 1)) return false;
  items_.removeAt(index);
  return true;
}

bool BookmarkList::insert(const char* name, int32_t nameLength, int32_t page) {
  if (name == nullptr || nameLength < 0) return false;
  if (int64_t{keyLength_} + nameLength > kBookmarkMaxTextBytes) return false;
  // Embedded NULs would make the record read back as another one.
  if (std::memchr(name, 0, static_cast<size_t>(nameLength)) != nullptr ||
      std::memchr(key_.get(), 0, static_cast<size_t>(keyLength_)) != nullptr)
    return false;
  // Room for the list entry first, so a written record always has one.
  if (items_.size() == items_.capacity() && !items_.reserve(int64_t{items_.capacity()} + 16)) return false;
  const uint32_t length = static_cast<uint32_t>(keyLength_ + nameLength + 7);
  uint8_t record[4 + kBookmarkMaxReadLength];
  writeLe32(record, length);
  writeLe32(record + 4, static_cast<uint32_t>(page));
  record[8] = 0;
  std::memcpy(record + 9, key_.get(), static_cast<size_t>(keyLength_) + 1);
  std::memcpy(record + 10 + keyLength_, name, static_cast<size_t>(nameLength));
  record[10 + keyLength_ + nameLength] = 0;
  const int64_t offset = db_->appendOffset();
  if (offset < 0) return false;
  if (!writeAt(db_->file(), offset, record, 4 + static_cast<size_t>(length))) return false;
  return add(offset, page, name, nameLength);
}

}  // namespace vex
