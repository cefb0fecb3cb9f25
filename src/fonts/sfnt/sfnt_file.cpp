#include "fonts/sfnt/sfnt_file.h"

#include <cstring>

#include "base/io_stream.h"
#include "base/utf.h"
#include "fonts/sfnt/big_endian.h"

namespace vex {

namespace {

constexpr uint32_t kTags[kSfntTableSlots] = {sfntTag("cmap"), sfntTag("name"), sfntTag("head"), sfntTag("maxp"),
                                             sfntTag("post"), sfntTag("loca"), sfntTag("glyf"), sfntTag("GSUB")};

// Offsets inside a name table are u16 values, so no string ends past three
// times 64 KiB from the table start; reading more than that is never needed.
constexpr uint32_t kNameTableReadLimit = 3u * 65536u;

// The face's tables, read from its offset table. A directory that runs past
// the end of the file is read as far as it fits; an entry whose table does
// not lie inside the file is skipped.
void readFaceTables(SfntFile* sfnt, SfntFaceEntry* face) {
  const int64_t base = face->offset;
  uint8_t head[2];
  if (base + 12 > sfnt->fileSize || !readAt(sfnt->stream, base + 4, head, 2)) return;
  int64_t numTables = be16(head);
  const int64_t fit = (sfnt->fileSize - base - 12) / 16;
  if (numTables > fit) numTables = fit;
  if (numTables <= 0) return;
  MemBlock<uint8_t> records;
  if (!records.allocate(static_cast<size_t>(numTables) * 16)) return;
  if (!readAt(sfnt->stream, base + 12, records.get(), numTables * 16)) return;
  for (int64_t i = 0; i < numTables; ++i) {
    const uint8_t* r = records.get() + i * 16;
    SfntTableEntry e{be32(r), be32(r + 4), be32(r + 8), be32(r + 12)};
    if (e.offset == 0 || static_cast<int64_t>(e.offset) + e.length > sfnt->fileSize) continue;
    for (int32_t slot = 0; slot < kSfntTableSlots; ++slot) {
      if (kTags[slot] == e.tag) face->tables[slot] = e;  // a later record wins
    }
  }
}

}  // namespace

void initSfntFile(SfntFile* sfnt) {
  sfnt->faces.clear();
  sfnt->isCollection = 0;
  sfnt->version = 0;
  sfnt->fileSize = 0;
}

Status openSfntFile(SfntFile* sfnt, IoStream* stream) {
  sfnt->stream = stream;
  return readSfntDirectory(sfnt);
}

Status readSfntDirectory(SfntFile* sfnt) {
  sfnt->faces.clear();
  sfnt->isCollection = 0;
  if (sfnt->stream == nullptr) return Status::failed;
  sfnt->fileSize = sfnt->stream->getSize();
  uint8_t head[12];
  if (sfnt->fileSize < 4 || !readAt(sfnt->stream, 0, head, 4)) return Status::damaged;
  if (std::memcmp(head, "ttcf", 4) == 0) {
    sfnt->isCollection = 1;
    if (!readAt(sfnt->stream, 4, head + 4, 8)) return Status::damaged;
    sfnt->version = be32(head + 4);
    const int64_t count = be32(head + 8);
    // Every face needs its 4-byte offset in the header and a 12-byte offset
    // table of its own, so a count the file cannot hold is a damaged file.
    if (count == 0) return Status::ok;
    if (count > (sfnt->fileSize - 12) / 16) return Status::damaged;
    MemBlock<uint8_t> offsets;
    if (!offsets.allocate(static_cast<size_t>(count) * 4) || !sfnt->faces.reserve(count)) return Status::noMemory;
    if (!readAt(sfnt->stream, 12, offsets.get(), count * 4)) return Status::damaged;
    for (int64_t i = 0; i < count; ++i) {
      SfntFaceEntry face;
      face.offset = be32(offsets.get() + i * 4);
      (void)sfnt->faces.append(face);  // room reserved above
    }
  } else {
    std::memcpy(&sfnt->version, head, 4);
    if (!sfnt->faces.append(SfntFaceEntry{})) return Status::noMemory;
  }
  for (SfntFaceEntry& face : sfnt->faces) readFaceTables(sfnt, &face);
  return Status::ok;
}

int32_t sfntFaceCount(const SfntFile* sfnt) { return sfnt->faces.size(); }

const SfntTableEntry* sfntTable(const SfntFile* sfnt, int32_t faceIndex, SfntTable slot) {
  if (faceIndex < 0 || faceIndex >= sfnt->faces.size() || slot < 0 || slot >= kSfntTableSlots) return nullptr;
  const SfntTableEntry* e = &sfnt->faces[faceIndex].tables[slot];
  return e->offset != 0 ? e : nullptr;
}

void clearSfntFile(SfntFile* sfnt) {
  sfnt->stream = nullptr;
  sfnt->faces.clear();
}

Status readNameTable(SfntFile* sfnt, int32_t faceIndex, NameTable* table) {
  table->records.reset();
  table->bytes.reset();
  table->count = table->format = table->stringOffset = 0;
  table->byteCount = 0;
  const SfntTableEntry* e = sfntTable(sfnt, faceIndex, kSfntName);
  if (e == nullptr || e->length < 6) return Status::failed;
  const uint32_t n = e->length < kNameTableReadLimit ? e->length : kNameTableReadLimit;
  if (!table->bytes.allocate(n)) return Status::noMemory;
  if (!readAt(sfnt->stream, e->offset, table->bytes.get(), n)) return Status::damaged;
  const uint8_t* b = table->bytes.get();
  table->byteCount = n;
  table->format = be16(b);
  table->stringOffset = be16(b + 4);
  uint32_t count = be16(b + 2);
  if (count > (n - 6) / 12) count = (n - 6) / 12;
  if (!table->records.allocate(count)) return Status::noMemory;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = b + 6 + i * 12;
    table->records[i] = NameRecord{be16(r), be16(r + 2), be16(r + 4), be16(r + 6), be16(r + 8), be16(r + 10)};
  }
  table->count = static_cast<uint16_t>(count);
  return Status::ok;
}

int32_t readNameString(SfntFile* sfnt, int32_t recordIndex, char* out, int32_t outSize, int32_t faceIndex,
                       const NameTable* table, int32_t* listed) {
  (void)sfnt, (void)faceIndex;  // the table holds the face's bytes
  *listed = 1;
  out[0] = 0;
  if (table == nullptr || recordIndex < 0 || recordIndex >= table->count || outSize < 0) return -1;
  const NameRecord& rec = table->records[recordIndex];
  const uint16_t id = rec.nameID;
  if (id != 3 && id != 4 && id != 6 && id != 18 && id != 20) return -1;
  const uint32_t start = static_cast<uint32_t>(table->stringOffset) + rec.offset;
  // The string as far as it lies inside the table.
  const uint8_t* bytes = table->bytes.get() + (start < table->byteCount ? start : table->byteCount);
  const uint32_t avail = start < table->byteCount ? table->byteCount - start : 0;
  const uint32_t length = rec.length < avail ? rec.length : avail;

  auto utf16 = [&]() {
    // At most 255 units, taken big-endian.
    const uint32_t units = (length < 510 ? length : 510) / 2;
    uint16_t text[256];
    for (uint32_t i = 0; i < units; ++i) text[i] = be16(bytes + 2 * i);
    text[units] = 0;
    utf16ToUtf8(text, out, outSize);
    return 0;
  };
  auto raw = [&](int32_t emptyResult) {
    const uint32_t n = length < static_cast<uint32_t>(outSize) ? length : static_cast<uint32_t>(outSize);
    if (n == 0 || n == 256) {
      out[0] = 0;
      return emptyResult;
    }
    std::memcpy(out, bytes, n);
    out[n] = 0;
    return 0;
  };

  switch (rec.platformID) {
    case 0:
      if (rec.languageID == 4) return 1;
      return utf16();
    case 1:
      *listed = rec.languageID == 0 || rec.languageID == 24;
      return raw(3);
    case 2:
      return -2;
    case 3:
      if (rec.encodingID == 1) return utf16();
      *listed = 0;
      return raw(5);
    case 4:
      return 6;
    default:
      return 7;
  }
}

}  // namespace vex
