// ByteRange judged before any digest: what the ranges cover (whole file, an
// earlier revision, a gap that is not the Contents string, bytes of the
// revision left out) and the ranges refused outright (negative,
// overlapping, unordered, outside the file), all from byte 0 of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "base/pdf_object.h"
#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "document/services/signature_services.h"
#include "forms/signature_record.h"
#include "forms/signature_verify.h"
#include "test_support.h"

using namespace vex;

namespace {

struct FileDoc {
  std::string bytes;
  MemoryStream stream;
  PdfDocument doc;
  FileDoc(const std::string& text, int64_t base) : bytes(text), stream(&bytes[0], static_cast<int64_t>(text.size())) {
    stream.baseOffset = base;
    doc.reader = &stream;
  }
  ~FileDoc() { doc.reader = nullptr; }
};

void setRecord(SignatureRecord* r, const std::vector<int64_t>& values, const std::string& contents) {
  r->release();
  for (size_t i = 0; i + 1 < values.size(); i += 2) ASSERT_TRUE(r->byteRange.append({values[i], values[i + 1]}));
  setByteString(&r->contents, contents.data(), static_cast<int32_t>(contents.size()));
}

TEST(SignatureVerify, CoverageOfTheRanges) {
  // Junk before "%PDF-": ByteRange counts from byte 0 all the same.
  const std::string text = "junk\n%PDF-1.7\nAAAA<0A0B>BBBB\n%%EOF\nCCCC\n%%EOF\n";
  FileDoc f(text, 5);
  const int64_t o = static_cast<int64_t>(text.find('<'));
  const int64_t after = o + 6;
  const int64_t firstEof = static_cast<int64_t>(text.find("%%EOF")) + 6;
  const int64_t size = static_cast<int64_t>(text.size());
  const std::string contents("\x0a\x0b", 2);
  struct Case {
    const char* name;
    std::vector<int64_t> ranges;
    std::string contents;
    SignatureCoverageKind kind;
    int32_t foreignGaps;
  };
  const Case kCases[] = {
      {"whole file", {0, o, after, size - after}, contents, COVERAGE_WHOLE_FILE, 0},
      {"earlier revision", {0, o, after, firstEof - after}, contents, COVERAGE_REVISION, 0},
      {"inside a revision", {0, o, after, firstEof - after + 2}, contents, COVERAGE_PARTIAL, 0},
      {"gap not Contents", {0, o, after, size - after}, std::string("\x0a\x0c", 2), COVERAGE_PARTIAL, 1},
      {"gap wider than Contents", {0, o - 1, after, size - after}, contents, COVERAGE_PARTIAL, 1},
      {"first byte left out", {1, o - 1, after, size - after}, contents, COVERAGE_PARTIAL, 1},
      {"negative start", {-1, o, after, size - after}, contents, COVERAGE_BAD_RANGE, 0},
      {"negative length", {0, -5, after, size - after}, contents, COVERAGE_BAD_RANGE, 0},
      {"overlapping", {0, o + 7, after, size - after}, contents, COVERAGE_BAD_RANGE, 0},
      {"unordered", {after, size - after, 0, o}, contents, COVERAGE_BAD_RANGE, 0},
      {"past the end", {0, o, after, size - after + 1}, contents, COVERAGE_BAD_RANGE, 0},
      {"length overflows", {0, o, after, INT64_MAX}, contents, COVERAGE_BAD_RANGE, 0},
      {"no pairs", {}, contents, COVERAGE_BAD_RANGE, 0},
  };
  SignatureRecord r;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    setRecord(&r, c.ranges, c.contents);
    const SignatureCoverage cov = checkSignatureCoverage(&r, &f.doc);
    EXPECT_EQ(cov.kind, c.kind);
    EXPECT_EQ(cov.foreignGaps, c.foreignGaps);
    EXPECT_EQ(cov.fileSize, size);
    // Bad ranges are an error of the check, never a digest verdict.
    const int32_t verdict = verifySignatureDigest(&r, &f.doc);
    if (c.kind == COVERAGE_BAD_RANGE) {
      EXPECT_EQ(verdict, SIGNATURE_BAD_RANGE);
    } else {
      EXPECT_EQ(verdict, SIGNATURE_UNDECODABLE);  // two bytes are no PKCS#7
    }
  }
  EXPECT_EQ(f.stream.baseOffset, 5);  // the document's base offset comes back
  // A reserve of zeros holds no signature.
  setRecord(&r, {0, o, after, size - after}, std::string(2, '\0'));
  EXPECT_EQ(verifySignatureDigest(&r, &f.doc), SIGNATURE_NO_CONTENTS);
  // No certificate: empty names and version 0.
  char name[32] = "x";
  EXPECT_EQ(getSignIssuer(&r, name, sizeof name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(getSignSubject(&r, name, sizeof name), 0);
  EXPECT_EQ(getSignVersion(&r), 0);
}

TEST(SignatureVerify, RecordReadsByteRangeAs64BitPairs) {
  struct Case {
    const char* name;
    std::vector<PdfObject> items;
    std::vector<ByteRangePair> pairs;
  };
  auto integer = [](int32_t v) {
    PdfObject o;
    setIntValue(&o, v);
    return o;
  };
  auto real = [](double v) {
    PdfObject o;
    setRealValue(&o, static_cast<Fixed26>(v * 67108864.0));
    return o;
  };
  const Case kCases[] = {
      {"four", {integer(0), integer(840), integer(17226), integer(1200)}, {{0, 840}, {17226, 1200}}},
      {"odd last ignored", {integer(0), integer(840), integer(17226), integer(1200), integer(7)},
       {{0, 840}, {17226, 1200}}},
      {"real rounded", {integer(0), real(840.6), integer(17226), integer(1200)}, {{0, 841}, {17226, 1200}}},
      {"beyond 32 bits", {integer(0), real(5368709120.0), integer(17226), integer(-4)},
       {{0, 5368709120}, {17226, -4}}},
      {"one item", {integer(5)}, {}},
  };
  PdfDocument doc;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PdfValue dict, array;
    PdfDict* d = setDictValue(dict.get());
    PdfArray* a = setArrayValue(array.get());
    for (const PdfObject& item : c.items) ASSERT_TRUE(arrayAppend(a, &item));
    ASSERT_TRUE(dictSet(d, "ByteRange", array.get()));
    SignatureRecord r;
    EXPECT_EQ(r.load(&doc, d), 1);
    ASSERT_EQ(r.byteRange.size(), static_cast<int32_t>(c.pairs.size()));
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(r.byteRange[static_cast<int32_t>(i)].start, c.pairs[i].start);
      EXPECT_EQ(r.byteRange[static_cast<int32_t>(i)].length, c.pairs[i].length);
    }
    EXPECT_EQ(r.certificate, nullptr);  // no Contents
  }
}

// Signatures openssl makes over a file's covered bytes
// (tests/fixtures/signing/make_nocert_signature.py): one carrying the
// signer's certificate verifies, one without any certificate cannot be
// checked at all, which is an error of the check and no verdict on the
// bytes (pdfsig too calls it no failure of the signature).
TEST(SignatureVerify, SignatureWithoutCertificateCannotBeChecked) {
  if (!testsupport::haveTool("openssl")) GTEST_SKIP() << "openssl missing";
  const std::string dir = testsupport::scratchDir() + "/nocert";
  ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " +
                                    testsupport::shellQuote(testsupport::fixturePath("signing/make_nocert_signature.py")) +
                                    " " + testsupport::shellQuote(dir)),
            0);
  const struct {
    const char* file;
    int32_t verdict;
  } kCases[] = {{"withcert.pdf", 0}, {"nocert.pdf", SIGNATURE_UNDECODABLE}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testsupport::readFile(dir + "/" + c.file, bytes));
    const std::string text(bytes.begin(), bytes.end());
    long long r[4] = {};
    const size_t br = text.find("/ByteRange [");
    ASSERT_NE(br, std::string::npos);
    ASSERT_EQ(std::sscanf(text.c_str() + br, "/ByteRange [%lld %lld %lld %lld]", &r[0], &r[1], &r[2], &r[3]), 4);
    std::string der;
    for (long long i = r[1] + 1; i + 1 < r[2] - 1; i += 2)
      der.push_back(static_cast<char>(std::stoi(text.substr(static_cast<size_t>(i), 2), nullptr, 16)));
    FileDoc f(text, 0);
    SignatureRecord record;
    setRecord(&record, {r[0], r[1], r[2], r[3]}, der);
    EXPECT_EQ(verifySignatureDigest(&record, &f.doc), c.verdict);
  }
}

}  // namespace
