// Filter creation from names and DecodeParms (direct, real and indirect
// values), JBIG2Globals, and draining filters with readStreamFully.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "base/mem.h"
#include "filter_test_util.h"
#include "filters/ccitt_fax_filter.h"
#include "filters/dct_filter.h"
#include "filters/filter_factory.h"
#include "filters/flate_filter.h"
#include "filters/stream_drain.h"
#include "filters/jbig2/jbig2_filter.h"
#include "filters/jpx_filter.h"
#include "test_support.h"

using namespace vex;

using namespace filtertest;

namespace {

// Test double of the document side: numbered objects and plain readers.
class TestResolver : public FilterResolver {
 public:
  // Keyed by object number alone; the map owns what its values hold, and the destructor releases
  // it.
  std::map<int32_t, PdfObject> objects;
  // The key pointer only gives access to an objNum, so the stream it points to has to stay alive
  // in objects while readers are being opened.
  std::map<const PdfStream*, Bytes> streamData;
  int loads = 0;
  ~TestResolver() override {
    for (auto& o : objects) clearValue(&o.second);
  }
  // The old content of out is released first, so a failed load leaves it cleared rather than
  // stale. The generation number is ignored. The caller gets a copy, which is why objects stays
  // intact over repeated loads.
  bool loadIndirect(int32_t objNum, int32_t, PdfObject* out) override {
    ++loads;
    clearValue(out);
    // find is used because operator[] would insert an empty object for an unknown number and turn
    // a failed load into a success.
    auto it = objects.find(objNum);
    if (it == objects.end()) return false;
    return copyValue(out, &it->second);
  }
  // The reader works on its own copy of the bytes, so one stream can be opened several times. A
  // stream with no registered data gives null.
  StreamFilter* openStreamReader(const PdfStream* stream) override {
    for (auto& s : streamData) {
      // Streams are copied when loaded: match them by their object number.
      if (s.first->objNum == stream->objNum)
        return new StreamFilter(memCopy(s.second), static_cast<int32_t>(s.second.size()), 0);
    }
    return nullptr;
  }
};

// Frees the dictionary's entries at scope end. The factories receive a plain pointer to d and the
// tests go on using it afterwards.
struct Dict {
  PdfDict d;
  ~Dict() { clearDict(&d); }
};

// 67108864 is 2^26, so the value has 26 fraction bits: 2.5 becomes 167772160. The 1e10 used below
// becomes about 6.7e17, which needs a type wider than 32 bits.
Fixed26 real(double v) { return static_cast<Fixed26>(v * 67108864.0); }

// The name includes its directory here, such as "filters/" or "jbig2/". EXPECT is used because
// ASSERT cannot return from a non-void function; a failed read is reported and the test carries
// on.
Bytes fixture(const std::string& name) {
  Bytes b;
  EXPECT_TRUE(testsupport::readFile(testsupport::fixturePath(name), b)) << name;
  return b;
}

// A filter that hands out total bytes and records every request.
class CountingFilter : public StreamFilter {
 public:
  // The base gets no data because read below makes up the bytes. The hint is set separately from
  // total, so a test can pair a small stream with a huge hint.
  CountingFilter(int64_t total, int32_t hint) : StreamFilter(nullptr, 0, 0), left(total) { sizeHint = hint; }
  // Requests are logged before being cut down, so the empty read at the end is recorded too. With
  // n 1024, chunk 300 and 5000 left it delivers 300. The minimum with left is taken in 64 bits, as
  // a total of 1 << 40 would not survive a cast to 32.
  int32_t read(uint8_t* dst, int32_t n) override {
    requests.push_back(n);
    int32_t got = static_cast<int32_t>(std::min<int64_t>(std::min(n, chunk), left));
    std::memset(dst, 'x', static_cast<size_t>(got));
    left -= got;
    return got;
  }
  int64_t left;
  int32_t chunk = INT32_MAX;  // most bytes one read delivers (a row-at-a-time decoder)
  std::vector<int32_t> requests;
};

}  // namespace

// A kind of -1 marks names that must be refused: matching is case-sensitive, and an empty name is
// not the same as a null one. inlineToo is false for Crypt, JBIG2Decode and JPXDecode, which exist
// for streams but not for inline images.
TEST(FilterFactory, NamesAndKinds) {
  struct Case {
    const char* name;
    int kind;
    bool inlineToo;
  } cases[] = {{"Crypt", FILTER_NONE, false},         {"FlateDecode", FILTER_FLATE, true},
               {"Fl", FILTER_FLATE, true},            {"ASCIIHexDecode", FILTER_ASCII_HEX, true},
               {"AHx", FILTER_ASCII_HEX, true},       {"ASCII85Decode", FILTER_ASCII85, true},
               {"A85", FILTER_ASCII85, true},         {"LZWDecode", FILTER_LZW, true},
               {"LZW", FILTER_LZW, true},             {"RunLengthDecode", FILTER_RUN_LENGTH, true},
               {"RL", FILTER_RUN_LENGTH, true},       {"CCITTFaxDecode", FILTER_CCITT, true},
               {"CCF", FILTER_CCITT, true},           {"DCTDecode", FILTER_DCT, true},
               {"DCT", FILTER_DCT, true},             {"JBIG2Decode", FILTER_JBIG2, false},
               {"JPXDecode", FILTER_JPX, false},      {"flatedecode", -1, false},
               {"Unknown", -1, false},                {"", -1, false}};
  // Ten digits are no valid JPEG, JBIG2 or JPEG 2000 data, yet those filters must still be
  // created: bad data does not make creation return null.
  Bytes data = fromString("0123456789");
  for (const Case& c : cases) {
    StreamFilter* f = createStreamFilter(static_cast<FilterResolver*>(nullptr), memCopy(data), 10, c.name, nullptr);
    if (c.kind < 0) {
      EXPECT_EQ(f, nullptr) << c.name;  // the data was freed (the leak check would say otherwise)
    } else {
      ASSERT_NE(f, nullptr) << c.name;
      EXPECT_EQ(f->kind, c.kind) << c.name;
      EXPECT_EQ(f->borrowed, 0);
    }
    delete f;
    // The inline filter reads the caller's bytes in place, so data has to outlive g.
    StreamFilter* g = createInlineImageFilter(data.data(), 10, c.name, nullptr);
    EXPECT_EQ(g != nullptr, c.inlineToo) << c.name;
    if (g) {
      EXPECT_EQ(g->kind, c.kind);
      EXPECT_EQ(g->borrowed, 1);
    }
    delete g;  // never frees the borrowed data
  }
  // A null name means unfiltered data: the result is a plain reader that returns the bytes
  // unchanged.
  StreamFilter* plain = createInlineImageFilter(data.data(), 10, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(drain(plain, 4), data);
  delete plain;
  EXPECT_EQ(createInlineImageFilter(nullptr, 10, "AHx", nullptr), nullptr);
  EXPECT_EQ(createInlineImageFilter(data.data(), 0, "AHx", nullptr), nullptr);

  // Size hints: 4 x (Flate, DCT), 2 x (LZW), 1 x (others), in 64 bits and
  // kept within 32.
  StreamFilter* fl = createStreamFilter(static_cast<FilterResolver*>(nullptr), memCopy(data), 10, "Fl", nullptr);
  StreamFilter* lzw = createStreamFilter(static_cast<FilterResolver*>(nullptr), memCopy(data), 10, "LZW", nullptr);
  EXPECT_EQ(fl->sizeHint, 40);
  EXPECT_EQ(lzw->sizeHint, 20);
  delete fl;
  delete lzw;
  // In 32 bits the first product would wrap to -4 and the second, 0xC0000000, would be negative;
  // both must saturate. 0x1FFFFFFF is the largest size whose fourfold still fits.
  EXPECT_EQ(scaledSizeHint(0x7FFFFFFF, 4), INT32_MAX);
  EXPECT_EQ(scaledSizeHint(0x30000000, 4), INT32_MAX);
  EXPECT_EQ(scaledSizeHint(0x1FFFFFFF, 4), 0x7FFFFFFC);
}

TEST(FilterFactory, DecodeParmsValues) {
  TestResolver doc;
  // These objects are the targets of the references set below. Number 99 is deliberately never
  // added, so "Missing" points at nothing.
  setIntValue(&doc.objects[7], 15);
  setBoolValue(&doc.objects[8], 1);
  setRealValue(&doc.objects[9], real(2.5));
  Dict p;
  dictSetReal(&p.d, "Predictor", real(12.0));
  dictSetReal(&p.d, "Up", real(2.5));
  dictSetReal(&p.d, "Down", real(-2.5));
  dictSetReal(&p.d, "Huge", real(1e10));
  dictSetRef(&p.d, "Columns", 7, 0);
  dictSetRef(&p.d, "Colors", 9, 0);
  dictSetRef(&p.d, "Missing", 99, 0);
  dictSetName(&p.d, "Name", "Twelve");
  dictSetBool(&p.d, "BlackIs1", 1);
  dictSetRef(&p.d, "EncodedByteAlign", 8, 0);
  dictSetInt(&p.d, "EndOfLine", 1);

  EXPECT_EQ(decodeParmInt(&doc, &p.d, "Predictor", 1), 12);
  // Halves round towards positive infinity, as floor(v + 0.5) does: 2.5 gives 3, and -2.5 gives -2
  // rather than -3.
  EXPECT_EQ(decodeParmInt(&doc, &p.d, "Up", 1), 3);
  EXPECT_EQ(decodeParmInt(&doc, &p.d, "Down", 1), -2);
  // 1e10 is beyond the int32_t range and is clamped instead of wrapping.
  EXPECT_EQ(decodeParmInt(&doc, &p.d, "Huge", 1), INT32_MAX);
  EXPECT_EQ(decodeParmInt(&doc, &p.d, "Columns", 1), 15);   // loaded
  EXPECT_EQ(decodeParmInt(&doc, &p.d, "Colors", 1), 3);     // a loaded real, rounded
  EXPECT_EQ(decodeParmInt(&doc, &p.d, "Missing", 5), 5);    // cannot be loaded: default
  EXPECT_EQ(decodeParmInt(&doc, &p.d, "Name", 5), 5);
  EXPECT_EQ(decodeParmInt(&doc, &p.d, "Absent", 5), 5);
  EXPECT_EQ(decodeParmInt(nullptr, &p.d, "Columns", 1), 1);  // no document: like a missing key
  EXPECT_TRUE(decodeParmFlag(&doc, &p.d, "BlackIs1"));
  EXPECT_TRUE(decodeParmFlag(&doc, &p.d, "EncodedByteAlign"));
  EXPECT_FALSE(decodeParmFlag(nullptr, &p.d, "EncodedByteAlign"));
  EXPECT_FALSE(decodeParmFlag(&doc, &p.d, "EndOfLine"));  // an integer is no flag
  Dict empty;
  EXPECT_EQ(decodeParmInt(&doc, &empty.d, "Predictor", 1), 1);
  EXPECT_EQ(decodeParmInt(&doc, nullptr, "Columns", 1728), 1728);

  // The factories use them: a Predictor written 12.0 decodes PNG rows.
  Bytes rows{2, 1, 2, 3, 2, 1, 1, 1};
  // 64 bytes is well above zlib's worst case for 8 input bytes. n goes in as the capacity and
  // comes back as the compressed length, hence the resize.
  Bytes coded(64);
  uLongf n = coded.size();
  compress(coded.data(), &n, rows.data(), rows.size());
  coded.resize(n);
  Dict fp;
  dictSetReal(&fp.d, "Predictor", real(12.0));
  dictSetRef(&fp.d, "Columns", 10, 0);
  setRealValue(&doc.objects[10], real(3.0));
  StreamFilter* f = createStreamFilter(&doc, memCopy(coded), static_cast<int32_t>(coded.size()), "FlateDecode", &fp.d);
  // Each row is a tag byte and three samples. Tag 2 adds the row above, which counts as zeros for
  // the first row: 1 2 3 stays, then 1+1, 1+2, 1+3 gives 2 3 4. This needs both the real Predictor
  // and the indirect Columns to be understood.
  EXPECT_EQ(drain(f), (Bytes{1, 2, 3, 2, 3, 4}));
  delete f;
  // Inline images ignore indirect values: Columns stays 1.
  StreamFilter* g = createInlineImageFilter(coded.data(), static_cast<int32_t>(coded.size()), "Fl", &fp.d);
  // The direct Predictor still applies, but with one column a row is a tag and one sample, so the
  // 8 bytes form 4 rows of 1 byte each.
  EXPECT_EQ(drain(g).size(), 4u);
  delete g;
}

TEST(FilterFactory, CcittDctAndJpxSetUp) {
  Bytes fax{0x00};
  StreamFilter* f = createStreamFilter(static_cast<FilterResolver*>(nullptr), memCopy(fax), 1, "CCF", nullptr);
  CcittFaxFilter* c = static_cast<CcittFaxFilter*>(f);
  // With no parameters the filter takes its defaults: 1728 columns, K 0 and BlackIs1 off.
  EXPECT_EQ(c->columns, 1728);
  EXPECT_EQ(c->k, 0);
  EXPECT_EQ(c->blackIs1, 0);
  delete f;
  Dict p;
  dictSetInt(&p.d, "K", -1);
  dictSetInt(&p.d, "Columns", 40);
  dictSetBool(&p.d, "BlackIs1", 1);
  dictSetBool(&p.d, "EncodedByteAlign", 1);
  f = createInlineImageFilter(fax.data(), 1, "CCF", &p.d);
  c = static_cast<CcittFaxFilter*>(f);
  EXPECT_EQ(c->columns, 40);
  EXPECT_EQ(c->k, -1);
  EXPECT_EQ(c->blackIs1, 1);
  EXPECT_EQ(c->encodedByteAlign, 1);
  delete f;

  Bytes jpeg = fixture("filters/dct_baseline.jpg");
  Dict ct;
  dictSetInt(&ct.d, "ColorTransform", 0);
  StreamFilter* rgb = createStreamFilter(static_cast<FilterResolver*>(nullptr), memCopy(jpeg),
                                         static_cast<int32_t>(jpeg.size()), "DCTDecode", nullptr);
  StreamFilter* ycc = createInlineImageFilter(jpeg.data(), static_cast<int32_t>(jpeg.size()), "DCT", &ct.d);
  // The width is known before any read, so the JPEG header has been parsed by the time the factory
  // returns.
  EXPECT_EQ(static_cast<DctFilter*>(rgb)->width, 97);
  Bytes a = drain(rgb), b = drain(ycc);
  EXPECT_EQ(a.size(), 97u * 61u * 3u);
  EXPECT_EQ(b.size(), a.size());
  // ColorTransform 0 skips the colour conversion: the size is the same, but the samples differ.
  EXPECT_NE(a, b);
  delete rgb;
  delete ycc;

  Bytes jp2 = fixture("filters/jpx_rgba.jp2");
  StreamFilter* j = createStreamFilter(static_cast<FilterResolver*>(nullptr), memCopy(jp2),
                                       static_cast<int32_t>(jp2.size()), "JPXDecode", nullptr);
  // The colour count leaves alpha out. alphaComponent is a zero-based index, so 3 is the component
  // after colours 0, 1 and 2.
  EXPECT_EQ(static_cast<JpxFilter*>(j)->componentCount, 3);
  EXPECT_EQ(static_cast<JpxFilter*>(j)->alphaComponent, 3);
  delete j;
}

TEST(FilterFactory, Jbig2Globals) {
  Bytes page = fixture("jbig2/21.jb2"), globals = fixture("jbig2/21.glob");
  // Each call hands over a fresh copy of the page, since the filter takes ownership of its data.
  auto decodeWith = [&](FilterResolver* doc, const PdfDict* parms) {
    StreamFilter* f = createStreamFilter(doc, memCopy(page), static_cast<int32_t>(page.size()), "JBIG2Decode", parms);
    Bytes out = drain(f, 1 << 16);
    delete f;
    return out;
  };
  // The reference: the decoder given the globals directly.
  Jbig2Filter direct(memCopy(page), static_cast<int32_t>(page.size()));
  direct.decode(globals.data(), static_cast<int32_t>(globals.size()));
  Bytes want = drain(&direct, 1 << 16);
  // Without this check, two empty results would compare equal and the tests below would prove
  // nothing.
  ASSERT_FALSE(want.empty());

  TestResolver doc;
  PdfObject& g = doc.objects[5];
  g.kind = KIND_STREAM;
  g.stream = new PdfStream;
  // The loaded stream is a copy at another address, so this number is what leads openStreamReader
  // back to the globals.
  g.stream->objNum = 5;
  g.stream->decodedSizeHint = 0x7FFFFFFF;  // a hostile DL: the drain clamps its first capacity
  doc.streamData[g.stream] = globals;
  setDictValue(&doc.objects[6]);

  Dict withGlobals, notAStream, missing;
  dictSetRef(&withGlobals.d, "JBIG2Globals", 5, 0);
  dictSetRef(&notAStream.d, "JBIG2Globals", 6, 0);
  dictSetRef(&missing.d, "JBIG2Globals", 66, 0);
  EXPECT_TRUE(decodeWith(&doc, &withGlobals.d) == want);
  Bytes without = decodeWith(&doc, nullptr);
  // Shows that this page really depends on its globals. The cases after it must then fall back to
  // this same output: a bad or unreachable JBIG2Globals is treated as absent, not as an error.
  EXPECT_FALSE(without == want);
  EXPECT_TRUE(decodeWith(&doc, &notAStream.d) == without);
  EXPECT_TRUE(decodeWith(&doc, &missing.d) == without);
  EXPECT_TRUE(decodeWith(nullptr, &withGlobals.d) == without);
}

TEST(ReadStreamFully, CapacityGrowthAndLimits) {
  // A plain reader over 10 bytes reads 4, 4, 2, then 0.
  Bytes ten = fromString("0123456789");
  StreamFilter plain(memCopy(ten), 10, 0);
  uint8_t buf[4];
  EXPECT_EQ(plain.read(buf, 4), 4);
  EXPECT_EQ(plain.read(buf, 4), 4);
  EXPECT_EQ(plain.read(buf, 4), 2);
  EXPECT_EQ(plain.read(buf, 4), 0);

  // guess enters through the length argument and hint through sizeHint. The first request is at
  // least 1024, and a read that fills the buffer is followed by another: 1024 bytes need a second,
  // empty read. For 5000 bytes the capacity doubles, 1024 + 1024 + 2048 = 4096, and the last
  // request of 4096 gets 904. maxLength stops further growth rather than capping the result
  // exactly, so 4096 can yield 4096 + 1024 = 5120.
  struct Case {
    int64_t total;
    int32_t guess, hint, maxLength;
    int64_t wantLength;
    std::vector<int32_t> wantRequests;
  } cases[] = {
      {500, 100, 0, 0x1000000, 500, {1024}},
      {1024, 100, 0, 0x1000000, 1024, {1024, 1024}},
      {5000, 0, 10, 0x1000000, 5000, {1024, 1024, 2048, 4096}},
      {100000, 100, 0, 0, 2048, {1024, 1024}},  // maxLength 0: first capacity + 1024
      {10000, 0x7FFFFFFF, 0, 4096, 5120, {4096, 1024}},  // a huge guess is clamped first
      {300, 0, 0x7FFFFFFF, 2048, 300, {2048}},           // so is a huge size hint
  };
  for (const Case& c : cases) {
    CountingFilter f(c.total, c.hint);
    // Goes in as the guess and comes back as the number of bytes read.
    int32_t length = c.guess;
    uint8_t* out = readStreamFully(&f, c.maxLength, &length);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, c.wantLength) << c.total;
    // A zero byte follows the data and is not counted in length, so the buffer must have room for
    // one more.
    EXPECT_EQ(out[length], 0);
    EXPECT_EQ(f.requests, c.wantRequests) << c.total;
    memFree(out);
  }
}

TEST(DrainFilter, EndRulesAndGrowth) {
  // A decoder handing out one 300-byte row per read is drained whole only
  // when just an empty read ends the data; a large stream takes a handful of
  // reads (the buffer doubles); the whole-data drain keeps exactly maxLength.
  struct Case {
    // 5000 bytes in rows of 300 take at least 17 reads plus an empty one; the limit of 20 leaves
    // room for reads cut by the buffer's end. Under firstShortRead the first row already ends the
    // data. For 3 MiB, doubling from 1024 would reach 2 MiB after 12 reads, the 13th brings the
    // rest and the 14th is empty.
    int64_t total;
    int32_t chunk, maxLength;
    DrainEnd end;
    int64_t wantLength;
    size_t maxRequests;
  } cases[] = {
      {5000, 300, 1 << 24, DrainEnd::emptyRead, 5000, 20},
      {5000, 300, 1 << 24, DrainEnd::firstShortRead, 300, 1},
      {100000, INT32_MAX, 4096, DrainEnd::emptyRead, 4096, 3},
      {3 << 20, INT32_MAX, 1 << 30, DrainEnd::emptyRead, 3 << 20, 14},
      {3 << 20, INT32_MAX, 1 << 30, DrainEnd::firstShortRead, 3 << 20, 14},
  };
  for (const Case& c : cases) {
    CountingFilter f(c.total, 0);
    f.chunk = c.chunk;
    int32_t length = 0;
    uint8_t* out = drainFilter(&f, c.maxLength, &length, c.end);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, c.wantLength) << c.total;
    EXPECT_EQ(out[length], 0);
    EXPECT_LE(f.requests.size(), c.maxRequests) << c.total;
    memFree(out);
  }
}

TEST(DrainFilter, FailAboveIsAFailureReachedFast) {
  // Data longer than failAbove fails (null, length -1) after reading about
  // failAbove bytes, never the whole; data up to it is kept; a maxLength
  // below it still cuts silently.
  struct Case {
    // The limit is inclusive: 1 << 20 bytes pass and one more fails. When maxLength equals
    // failAbove the cut wins, so 5000 bytes give 4096 and no failure. A limit of 0 still accepts
    // an empty stream, which returns a buffer and not null.
    int64_t total;
    int32_t maxLength;
    DrainEnd end;
    int64_t failAbove;
    int64_t wantLength;  // -1: failure
  } cases[] = {
      {int64_t(1) << 40, INT32_MAX - 1, DrainEnd::emptyRead, 1 << 20, -1},
      {int64_t(1) << 40, 1 << 24, DrainEnd::firstShortRead, 1 << 20, -1},
      {1 << 20, INT32_MAX - 1, DrainEnd::emptyRead, 1 << 20, 1 << 20},
      {(1 << 20) + 1, INT32_MAX - 1, DrainEnd::emptyRead, 1 << 20, -1},
      {5000, 4096, DrainEnd::emptyRead, 4096, 4096},
      {5000, 2000, DrainEnd::emptyRead, 4096, 2000},
      {0, 1 << 24, DrainEnd::emptyRead, 0, 0},
      {1, 1 << 24, DrainEnd::firstShortRead, 0, -1},
  };
  for (const Case& c : cases) {
    CountingFilter f(c.total, 0);
    int32_t length = 0;
    uint8_t* out = drainFilter(&f, c.maxLength, &length, c.end, c.failAbove);
    EXPECT_EQ(length, c.wantLength) << c.total << " " << c.failAbove;
    EXPECT_EQ(out == nullptr, c.wantLength < 0) << c.total;
    // Sums what was asked for, not what was delivered, so an oversized request fails too. The 2048
    // bytes of slack allow for a first request made even when failAbove is 0.
    int64_t asked = 0;
    for (int32_t r : f.requests) asked += r;
    EXPECT_LE(asked, c.failAbove + 2048) << c.total;
    memFree(out);
  }
}
