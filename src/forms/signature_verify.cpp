/*
 * Checks a signature record against the file of its document. checkSignatureCoverage walks the
 * ByteRange pairs and judges what they leave out; verifySignatureDigest then gathers the covered
 * bytes in a memory BIO and has the PKCS#7 signature checked over them. verifySignature joins both
 * answers into one code. All file reads go through the document's one stream, whose base offset is
 * set to 0 during the work and put back afterwards, so the stream must not be used by others
 * meanwhile.
 */
#include "forms/signature_verify.h"

#include <cstring>

#include "base/io_stream.h"
#include "base/mem_block.h"
#include "document/file/pdf_document.h"
#include "document/services/signature_services.h"
#include "forms/signature_record.h"

namespace vex {

namespace {

constexpr int32_t kPiece = 4096;

// Positions from byte 0 of the file while it lives: ByteRange counts from
// there, also when junk stands before "%PDF-".
class FileOrigin {
 public:
  // Saves the stream's base offset and clears it; the destructor puts it back on every return
  // path. Nested use is harmless, as the inner object saves and restores 0.
  explicit FileOrigin(IoStream* s) : stream_(s), base_(s != nullptr ? s->baseOffset : 0) {
    if (stream_ != nullptr) stream_->baseOffset = 0;
  }
  ~FileOrigin() {
    if (stream_ != nullptr) stream_->baseOffset = base_;
  }
  FileOrigin(const FileOrigin&) = delete;
  FileOrigin& operator=(const FileOrigin&) = delete;

 private:
  IoStream* stream_;
  int64_t base_;
};

// A short read counts as a failure, so dest is meaningful only when the result is true.
bool readAt(IoStream* s, int64_t at, uint8_t* dest, int64_t count) {
  return s->seek(SEEK_FROM_START, at) != 0 && s->read(dest, count) == count;
}

int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isWhite(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0; }

// Whether the bytes [start, start + length) of the file are the hexadecimal
// string of the record's Contents: '<', the hex digits of the stored bytes
// (white space allowed, an odd last digit counting as followed by 0), '>'.
bool gapIsContents(IoStream* s, int64_t start, int64_t length, const SignatureRecord* record) {
  const int64_t contentsLength = record->contents.length;
  // Room for the digits and some white space; anything longer holds more.
  if (length < 2 || length > 2 * contentsLength + 2 + 4096) return false;
  MemBlock<uint8_t> bytes;
  if (!bytes.allocate(static_cast<size_t>(length)) || !readAt(s, start, bytes.get(), length)) return false;
  const uint8_t* b = bytes.get();
  if (b[0] != '<' || b[length - 1] != '>') return false;
  int64_t produced = 0;
  // The first digit of a pair waits here for the second; -1 means that none is waiting.
  int high = -1;
  for (int64_t i = 1; i < length - 1; ++i) {
    if (isWhite(b[i])) continue;
    const int v = hexValue(b[i]);
    if (v < 0) return false;
    if (high < 0) {
      high = v;
      continue;
    }
    // The bound is tested before the index, so a gap with more digits than Contents fails without
    // reading past the stored bytes.
    if (produced >= contentsLength || record->contents.bytes[produced] != static_cast<uint8_t>(high * 16 + v)) {
      return false;
    }
    ++produced;
    high = -1;
  }
  // An odd last digit is the high half of a byte: for <4A5> the 5 is still waiting here and is
  // compared as 0x50, after 0x4A matched in the loop.
  if (high >= 0) {
    if (produced >= contentsLength || record->contents.bytes[produced] != static_cast<uint8_t>(high * 16)) return false;
    ++produced;
  }
  // Fewer digits than Contents has bytes is a mismatch too.
  return produced == contentsLength;
}

// Whether position end closes a revision: "%%EOF", then at most a few
// end-of-line or white-space bytes.
bool endsRevision(IoStream* s, int64_t end) {
  // The marker takes 5 of the 24 bytes, which leaves room for at most 19 white-space bytes after
  // it. With "%%EOF\r\n" at the end, i goes from 24 to 22 and bytes 17 to 21 are compared.
  uint8_t tail[24];
  const int64_t n = end < static_cast<int64_t>(sizeof tail) ? end : static_cast<int64_t>(sizeof tail);
  if (n < 5 || !readAt(s, end - n, tail, n)) return false;
  int64_t i = n;
  while (i > 0 && isWhite(tail[i - 1])) --i;
  return i >= 5 && std::memcmp(tail + i - 5, "%%EOF", 5) == 0;
}

bool hasSignatureBytes(const SignatureRecord* record) { return record->hasSignatureBytes(); }

}  // namespace

// Adds to what the BIO already holds, so several ranges can be joined by repeated calls. After a
// failure the BIO may contain part of the range and should be discarded.
bool copyFileBytes(IoStream* stream, int64_t start, int64_t length, MemoryBio* bio) {
  if (stream == nullptr || bio == nullptr || start < 0 || length < 0) return false;
  FileOrigin origin(stream);
  if (length == 0) return true;
  if (stream->seek(SEEK_FROM_START, start) == 0) return false;
  uint8_t piece[kPiece];
  for (int64_t left = length; left > 0;) {
    const int32_t n = left < kPiece ? static_cast<int32_t>(left) : kPiece;
    if (stream->read(piece, n) != n || memoryBioWrite(bio, piece, n) != n) return false;
    left -= n;
  }
  return true;
}

SignatureCoverage checkSignatureCoverage(const SignatureRecord* record, PdfDocument* doc) {
  // Starts as COVERAGE_BAD_RANGE, which is therefore the answer of each early return below.
  SignatureCoverage c;
  if (record == nullptr || doc == nullptr || doc->reader == nullptr) return c;
  IoStream* s = doc->reader;
  FileOrigin origin(s);
  c.fileSize = s->getSize();
  const int32_t pairs = record->byteRange.size();
  if (pairs == 0 || c.fileSize < 0) return c;
  // For a file of 1000 bytes with pairs (0, 400) and (600, 400), the gap from 400 to 600 must be
  // the Contents string, with '<' at 400 and '>' at 599. at then ends at 1000, which gives
  // COVERAGE_WHOLE_FILE.
  int64_t at = 0;  // where the previous range ended
  for (int32_t i = 0; i < pairs; ++i) {
    const ByteRangePair& p = record->byteRange[i];
    int64_t end = 0;
    // A start before at means overlapping or unordered ranges. The overflow test comes before end
    // is compared, so a wrapped sum is never taken for a position.
    if (p.start < 0 || p.length < 0 || p.start < at || __builtin_add_overflow(p.start, p.length, &end) ||
        end > c.fileSize) {
      SignatureCoverage bad;  // COVERAGE_BAD_RANGE, nothing counted
      bad.fileSize = c.fileSize;
      return bad;
    }
    if (p.start > at) {
      ++c.gaps;
      if (!gapIsContents(s, at, p.start - at, record)) ++c.foreignGaps;
    }
    at = end;
  }
  c.coveredEnd = at;
  // A foreign gap decides first, even when the last range reaches the end of the file. Bytes left
  // out before the first range are a gap like any other.
  if (c.foreignGaps > 0) {
    c.kind = COVERAGE_PARTIAL;
  } else if (at == c.fileSize) {
    c.kind = COVERAGE_WHOLE_FILE;
  } else {
    c.kind = endsRevision(s, at) ? COVERAGE_REVISION : COVERAGE_PARTIAL;
  }
  return c;
}

int32_t verifySignatureDigest(const SignatureRecord* record, PdfDocument* doc) {
  if (record == nullptr || doc == nullptr || doc->reader == nullptr) return SIGNATURE_UNREADABLE;
  if (!hasSignatureBytes(record)) return SIGNATURE_NO_CONTENTS;
  // Only unusable ranges stop the check here; partial coverage is left for verifySignature to
  // report.
  if (checkSignatureCoverage(record, doc).kind == COVERAGE_BAD_RANGE) return SIGNATURE_BAD_RANGE;
  MemoryBio* bio = newMemoryBio();
  if (bio == nullptr) return SIGNATURE_UNREADABLE;
  bool read = true;
  // The ranges are joined in order without the gaps, so the digest runs over the covered bytes as
  // one run.
  for (int32_t i = 0; i < record->byteRange.size() && read; ++i) {
    read = copyFileBytes(doc->reader, record->byteRange[i].start, record->byteRange[i].length, bio);
  }
  // After a failed read no buffer is made and result keeps SIGNATURE_UNREADABLE.
  SizedBuffer* der = read ? newSizedBuffer(record->contents.length) : nullptr;
  int32_t result = SIGNATURE_UNREADABLE;
  if (der != nullptr) {
    std::memcpy(der->bytes(), record->contents.bytes, static_cast<size_t>(record->contents.length));
    const int32_t verdict = verifyDetached(der, bio);
    // A positive verdict becomes 0 and a verdict of 0 becomes SIGNATURE_INVALID; negative verdicts
    // pass through as they are.
    result = verdict > 0 ? 0 : verdict == 0 ? SIGNATURE_INVALID : verdict;
    freeSizedBuffer(der);
  }
  memoryBioFree(bio);
  return result;
}

// A digest failure takes precedence over coverage. A match that covers only an earlier revision
// still returns 0, because COVERAGE_REVISION is not treated as partial.
int32_t verifySignature(const SignatureRecord* record, PdfDocument* doc) {
  const int32_t digest = verifySignatureDigest(record, doc);
  if (digest != 0) return digest;
  return checkSignatureCoverage(record, doc).kind == COVERAGE_PARTIAL ? SIGNATURE_PARTIAL : 0;
}

// The text is emptied before the certificate is looked at, so a record without one gives an empty
// string. strnlen keeps the count within size. getSignSubject follows the same steps.
int32_t getSignIssuer(const SignatureRecord* record, char* text, int32_t size) {
  if (text == nullptr || size <= 0) return 0;
  text[0] = 0;
  if (record == nullptr || record->certificate == nullptr) return 0;
  certIssuerText(record->certificate, text, size);
  return static_cast<int32_t>(strnlen(text, static_cast<size_t>(size)));
}

int32_t getSignSubject(const SignatureRecord* record, char* text, int32_t size) {
  if (text == nullptr || size <= 0) return 0;
  text[0] = 0;
  if (record == nullptr || record->certificate == nullptr) return 0;
  certSubjectText(record->certificate, text, size);
  return static_cast<int32_t>(strnlen(text, static_cast<size_t>(size)));
}

// The version field counts from 0, so a version 1 certificate gives 0 just as a missing one does.
int64_t getSignVersion(const SignatureRecord* record) {
  if (record == nullptr || record->certificate == nullptr) return 0;
  return certVersion(record->certificate);
}

}  // namespace vex
