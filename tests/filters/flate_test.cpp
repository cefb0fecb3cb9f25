// Flate decoding with predictors: qpdf's decoding of real streams (the corpus
// and a committed fixture), PNG image data written by ImageMagick with each
// row filter forced, and the predictor's corner cases.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "filter_test_util.h"
#include "filters/flate_filter.h"
#include "test_support.h"

using namespace vex;

using namespace filtertest;

namespace {

Bytes zlibCompress(const Bytes& in, int level = 9) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), level);
  out.resize(size);
  return out;
}

Bytes flate(const Bytes& coded, int predictor = 1, int columns = 1, int colors = 1, int bpc = 8, int chunk = 1000) {
  FlateFilter f(memCopy(coded), static_cast<int32_t>(coded.size()), 0);
  f.init(predictor, columns, colors, bpc);
  return drain(&f, chunk);
}

// Compares every Flate stream that qpdf decodes cleanly in the given files;
// returns the number of files with at least one stream compared.
int compareWithQpdf(const std::vector<std::string>& files, int* streams) {
  std::string dir = testsupport::scratchDir() + "/qpdf";
  testsupport::runCommand("mkdir -p " + dir);
  std::string cmd = "/usr/bin/python3 " + testsupport::fixturePath("filters/qpdf_flate_streams.py") + " " + dir;
  for (const std::string& f : files) cmd += " " + testsupport::shellQuote(f);
  std::string manifest;
  EXPECT_EQ(testsupport::runCommand(cmd, &manifest), 0);
  std::istringstream in(manifest);
  std::string line;
  std::map<std::string, int> perFile;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string file, rawPath, decodedPath;
    int num, gen, predictor, columns, colors, bpc, status;
    if (!(l >> file >> num >> gen >> predictor >> columns >> colors >> bpc >> rawPath >> decodedPath >> status)) continue;
    EXPECT_NE(status, 9) << file << " object " << num << ": qpdf's JSON data and --show-object differ";
    if (status != 0) continue;  // qpdf itself found the data damaged
    Bytes raw, want;
    if (!testsupport::readFile(rawPath, raw) || !testsupport::readFile(decodedPath, want)) continue;
    Bytes got = flate(raw, predictor, columns, colors, bpc, 4096);
    EXPECT_EQ(got.size(), want.size()) << file << " object " << num;
    EXPECT_TRUE(got == want) << file << " object " << num;
    ++perFile[file];
    ++*streams;
  }
  return static_cast<int>(perFile.size());
}

}  // namespace

TEST(Flate, QpdfDecodesTheFixtureTheSame) {
  if (!testsupport::haveTool("qpdf") || testsupport::runCommand("/usr/bin/python3 -c 1") != 0)
    GTEST_SKIP() << "qpdf or python3 missing";
  int streams = 0;
  EXPECT_EQ(compareWithQpdf({testsupport::fixturePath("filters/flate_streams.pdf")}, &streams), 1);
  EXPECT_EQ(streams, 9);
}

TEST(Flate, QpdfDecodesCorpusStreamsTheSame) {
  std::vector<std::string> all = testsupport::corpusFiles("pdfjs", ".pdf");
  for (const std::string& f : testsupport::corpusFiles("qpdf", ".pdf")) all.push_back(f);
  if (all.empty()) GTEST_SKIP() << "no corpus";
  if (!testsupport::haveTool("qpdf") || testsupport::runCommand("/usr/bin/python3 -c 1") != 0)
    GTEST_SKIP() << "qpdf or python3 missing";
  std::vector<std::string> pick;
  // A spread of smaller files across both collections that name the filter.
  const std::string name = "FlateDecode";
  for (size_t i = 0; i < all.size() && pick.size() < 25; i += 3) {
    Bytes d;
    if (testsupport::readFile(all[i], d) && d.size() < 150000 &&
        std::search(d.begin(), d.end(), name.begin(), name.end()) != d.end())
      pick.push_back(all[i]);
  }
  int streams = 0;
  int files = compareWithQpdf(pick, &streams);
  EXPECT_GE(files, 20) << streams << " streams";
  std::printf("compared %d Flate streams of %d corpus files\n", streams, files);
}

TEST(Flate, StreamEnds) {
  EXPECT_EQ(flate(Bytes()), Bytes());
  Bytes text = fromString(std::string(5000, 'x') + "tail");
  Bytes coded = zlibCompress(text);

  // Bytes after the end of the zlib data are ignored.
  Bytes trailing = coded;
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
  EXPECT_EQ(flate(trailing), text);

  // Without its checksum trailer the data still decodes whole, also when the
  // last window was filled to the brim with input used up.
  struct Cut {
    size_t n;
    int level;
    bool pattern;
  } cuts[] = {{32925, 8, false}, {16419, 1, false}, {24767, 3, true}, {8200, 2, true}, {100000, 9, false}};
  for (const Cut& c : cuts) {
    Bytes data(c.n);
    for (size_t i = 0; i < c.n; ++i) data[i] = c.pattern ? static_cast<uint8_t>('a' + i % 8) : 'a';
    Bytes coded = zlibCompress(data, c.level);
    coded.resize(coded.size() - 4);
    Bytes got = flate(coded);
    EXPECT_EQ(got.size(), data.size()) << c.n;
    EXPECT_TRUE(got == data) << c.n;
  }

  // Damage keeps everything decoded before it.
  Bytes big(60000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
  Bytes bc = zlibCompress(big);
  Bytes damaged = bc;
  damaged[damaged.size() / 2] ^= 0x55;
  Bytes got = flate(damaged);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(std::min(got.size(), size_t(1000))), big.begin()));
  // Cut data: a prefix of the right bytes.
  for (size_t cut : {size_t(1), size_t(2), size_t(100), bc.size() / 3}) {
    Bytes part(bc.begin(), bc.begin() + static_cast<long>(cut));
    Bytes p = flate(part);
    EXPECT_TRUE(std::equal(p.begin(), p.end(), big.begin())) << cut;
  }
}

// PNG files written by ImageMagick with each row filter forced: their image
// data, decoded as Flate with Predictor 15 and the header's values, equals
// the raw pixels ImageMagick writes.
TEST(Flate, PngPredictorsMatchImageMagick) {
  if (!testsupport::haveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  struct Kind {
    const char* name;
    int depth;
    const char* raw;
  } kinds[] = {{"gray1", 1, "gray"}, {"gray2", 2, "gray"}, {"gray4", 4, "gray"}, {"gray8", 8, "gray"},
               {"gray16", 16, "gray"}, {"rgb8", 8, "rgb"}, {"rgb16", 16, "rgb"}, {"rgba8", 8, "rgba"}};
  int compared = 0;
  for (const Kind& k : kinds) {
    for (int ft = 0; ft <= 5; ++ft) {
      std::string path = testsupport::fixturePath("filters/png_" + std::string(k.name) + "_f" + std::to_string(ft) + ".png");
      PngImage png;
      ASSERT_TRUE(readPng(path, png)) << path;
      int colors = png.colorType == 2 ? 3 : png.colorType == 6 ? 4 : png.colorType == 4 ? 2 : 1;
      // The forced filter type shows in the row tags.
      if (ft < 5) {
        Bytes plain = flate(png.idat);
        size_t row = 1 + (static_cast<size_t>(png.width) * colors * png.bitDepth + 7) / 8;
        ASSERT_EQ(plain.size(), row * png.height) << path;
        for (size_t y = 0; y < png.height; ++y) ASSERT_EQ(plain[y * row], ft) << path << " row " << y;
      }
      bool ok;
      Bytes want = commandOutput("convert " + path + " -depth " + std::to_string(k.depth) + " -endian MSB " +
                                     k.raw + ":-",
                                 &ok);
      ASSERT_TRUE(ok) << path;
      Bytes got = flate(png.idat, 15, static_cast<int>(png.width), colors, png.bitDepth, 333);
      EXPECT_EQ(got, want) << path;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 48);
}

// Rows of every PNG filter type, built here with the bytewise rule, over data
// much larger than the decoder's window (rows straddle its refills), for pixel
// sizes 1 to 8, rows far longer than a window and rows of a few bytes (as in
// cross-reference streams): any read size gives back the image. Cut data
// gives back every row that zlib can still inflate whole.
TEST(Flate, LargePngRowsAtAnyReadSize) {
  auto paeth = [](int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  };
  struct Case {
    int columns, colors, bpc, height;
  } cases[] = {{1013, 1, 8, 97}, {1013, 2, 8, 97}, {1013, 3, 8, 97}, {1013, 4, 8, 97}, {517, 3, 16, 61},
               {301, 4, 16, 77},  {90001, 3, 8, 4}, {5, 1, 8, 30011}};
  for (const Case& k : cases) {
    const int pixelBytes = k.colors * k.bpc / 8, rowBytes = k.columns * pixelBytes, height = k.height;
    Bytes image(static_cast<size_t>(rowBytes) * height), filtered;
    uint32_t s = 7u + static_cast<uint32_t>(pixelBytes);
    for (size_t i = 0; i < image.size(); ++i) {
      s = s * 1664525u + 1013904223u;
      image[i] = static_cast<uint8_t>((i % rowBytes) / 5 + (i / rowBytes) * 3 + ((s >> 24) & 15));
    }
    for (int y = 0; y < height; ++y) {
      int tag = (y * 7 + pixelBytes) % 5;
      filtered.push_back(static_cast<uint8_t>(tag));
      for (int x = 0; x < rowBytes; ++x) {
        auto at = [&](int yy, int xx) { return yy < 0 || xx < 0 ? 0 : int(image[size_t(yy) * rowBytes + xx]); };
        int left = at(y, x - pixelBytes), up = at(y - 1, x), ul = at(y - 1, x - pixelBytes);
        int pred = tag == 1 ? left : tag == 2 ? up : tag == 3 ? (left + up) / 2 : tag == 4 ? paeth(left, up, ul) : 0;
        filtered.push_back(static_cast<uint8_t>(at(y, x) - pred));
      }
    }
    const std::string what = std::to_string(k.columns) + " x " + std::to_string(k.colors) + " x " +
                             std::to_string(k.bpc) + ", reads of ";
    Bytes coded = zlibCompress(filtered, 6);
    for (int chunk : {1, 333, rowBytes, 65536, 1 << 20}) {
      if (chunk == 1 && image.size() > 300000) continue;
      EXPECT_TRUE(flate(coded, 15, k.columns, k.colors, k.bpc, chunk) == image) << what << chunk;
      // Without a predictor large reads inflate past the window.
      EXPECT_TRUE(flate(coded, 1, 1, 1, 8, chunk) == filtered) << what << chunk;
    }
    // Cut at two thirds: zlib inflates a prefix of the rows.
    Bytes cut(coded.begin(), coded.begin() + static_cast<long>(coded.size() * 2 / 3));
    const size_t whole = flate(cut).size() / (static_cast<size_t>(rowBytes) + 1) * static_cast<size_t>(rowBytes);
    Bytes got = flate(cut, 15, k.columns, k.colors, k.bpc, 4096);
    EXPECT_GE(got.size(), whole) << what << "cut data";
    EXPECT_LE(got.size(), whole + static_cast<size_t>(rowBytes)) << what << "cut data";
    EXPECT_TRUE(got.size() >= whole && std::equal(got.begin(), got.begin() + static_cast<long>(whole), image.begin()))
        << what << "cut data";
  }
}

TEST(Flate, PredictorCornerCases) {
  // TIFF predictor 2, 8 bits, 3 colours: each byte adds the byte 3 earlier,
  // restarting at every row.
  Bytes rows{1, 2, 3, 1, 1, 1, 10, 20, 30, 5, 5, 5};
  EXPECT_EQ(flate(zlibCompress(rows), 2, 2, 3, 8), (Bytes{1, 2, 3, 2, 3, 4, 10, 20, 30, 15, 25, 35}));
  // 4-bit samples: differences 1, 2, 3 give 1, 3, 6; the low bits after the
  // last sample come from the input.
  EXPECT_EQ(flate(zlibCompress(Bytes{0x12, 0x35}), 2, 3, 1, 4), (Bytes{0x13, 0x65}));
  // Predictor 1 reads straight through.
  EXPECT_EQ(flate(zlibCompress(rows), 1, 2, 3, 8), rows);

  // PNG: a tag of 7 gives the row undecoded; the last row without its tag
  // ends the data after the previous row.
  Bytes png{2, 1, 2, 3, 7, 9, 9, 9};
  EXPECT_EQ(flate(zlibCompress(png), 12, 3, 1, 8), (Bytes{1, 2, 3, 9, 9, 9}));
  Bytes cut{1, 5, 1, 1, 2};
  EXPECT_EQ(flate(zlibCompress(cut), 12, 3, 1, 8), (Bytes{5, 6, 7, 5, 6, 7}));  // short Up row: missing raw is 0
  Bytes paethCut{4, 5, 1, 1, 4, 1};
  EXPECT_EQ(flate(zlibCompress(paethCut), 12, 3, 1, 8), (Bytes{5, 6, 7, 6, 6, 7}));

  // Row lengths that do not fit, or parameters that make no row: nothing is
  // delivered and nothing outside the filter is touched.
  Bytes data = zlibCompress(Bytes(1000, 1));
  struct Bad {
    int columns, colors, bpc;
  } bad[] = {{INT32_MAX, INT32_MAX, INT32_MAX}, {0x40000000, 4, 8}, {1 << 30, 1 << 20, 16},
             {0, 1, 8},  {5, 0, 8}, {5, 1, 0}, {-3, 1, 8}, {5, -1, 8}, {5, 1, 4096}};
  for (const Bad& b : bad) {
    for (int predictor : {2, 10, 15}) {
      EXPECT_EQ(flate(data, predictor, b.columns, b.colors, b.bpc).size(), 0u)
          << b.columns << " " << b.colors << " " << b.bpc << " predictor " << predictor;
    }
  }
}

namespace {

// The PNG predictions as the PNG format defines them, one byte at a time.
int pngPrediction(int tag, int a, int b, int c) {
  switch (tag) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: {
      int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    default: return 0;
  }
}

}  // namespace

// Every (left, up, upper-left) byte triple in every byte lane through the
// Average and Paeth filters (Sub and Up in one pass), for 1-byte pixels and
// the 2- to 8-byte pixels that have their own paths, with the row data apart
// from the output and in place (as the Flate window undoes rows). The row
// above runs through all ordered byte pairs (a cyclic sequence holding each
// pair once, the same in every lane); the row decoded holds one value per
// lane, so each pixel after the first sees that value on its left.
TEST(Flate, PngRowsForEveryByteTriple) {
  std::vector<uint8_t> pairs;  // 0, 0 1, 0 2, ..., 0 255, 1, 1 2, ..., 255
  for (int i = 0; i < 256; ++i) {
    pairs.push_back(static_cast<uint8_t>(i));
    for (int j = i + 1; j < 256; ++j) pairs.insert(pairs.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(j)});
  }
  pairs.push_back(pairs[0]);
  const int32_t pixels = static_cast<int32_t>(pairs.size());
  for (int bpp : {1, 2, 3, 4, 5, 6, 7, 8}) {
    const int32_t n = pixels * bpp;
    // Each row is preceded by its zero left pixel.
    Bytes up(static_cast<size_t>(bpp + n), 0), want(static_cast<size_t>(bpp + n), 0), out(want.size());
    Bytes raw(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) up[static_cast<size_t>(bpp + i)] = pairs[static_cast<size_t>(i / bpp)];
    // The rows as the kernels get them: what lies before them is not zero
    // and must not be read (nor written).
    Bytes upCall = up;
    std::fill(upCall.begin(), upCall.begin() + bpp, 0xA5);
    for (int tag = 1; tag <= 4; ++tag) {
      bool failed = false;
      // Pass r gives lane k the left value r * bpp + k.
      const int passes = tag >= 3 ? (256 + bpp - 1) / bpp : 1;
      for (int r = 0; r < passes && !failed; ++r) {
        // Sub and Up see varied rows (a row of one value per lane would leave
        // Sub all zero differences).
        for (int32_t i = 0; i < n; ++i)
          want[static_cast<size_t>(bpp + i)] = static_cast<uint8_t>(tag <= 2 ? i * 37 + (i >> 7) : r * bpp + i % bpp);
        for (int32_t i = 0; i < n; ++i) {
          const size_t at = static_cast<size_t>(bpp + i);
          const int prediction = pngPrediction(tag, want[at - bpp], up[at], up[at - bpp]);
          raw[static_cast<size_t>(i)] = static_cast<uint8_t>(want[at] - prediction);
        }
        for (int mode = 0; mode < 2; ++mode) {
          const bool inPlace = mode == 1;
          std::fill(out.begin(), out.end(), 0x5A);
          uint8_t* row = out.data() + bpp;
          if (inPlace) std::copy(raw.begin(), raw.end(), row);
          undoPngRow(tag, row, inPlace ? row : raw.data(), upCall.data() + bpp, n, bpp);
          if (!std::equal(out.begin() + bpp, out.end(), want.begin() + bpp) ||
              std::count(out.begin(), out.begin() + bpp, 0x5A) != bpp) {
            failed = true;
            ADD_FAILURE() << "bpp " << bpp << " tag " << tag << " pass " << r << (inPlace ? " in place" : "");
          }
        }
      }
    }
  }
}

// Batches of rows undone in place as the Flate window holds them (tag byte,
// then the row): runs of Paeth rows go two at a time, one row a few pixels
// behind the other. Widths around the point where that starts, pixel sizes 1
// to 8, and tag runs of every kind, against the bytewise rule.
TEST(Flate, PngRowBatchesMatchTheBytewiseRule) {
  const char* tagRuns[] = {"4444", "44444", "1442440344", "04", "40", "4", "2444432"};
  for (int bpp = 1; bpp <= 8; ++bpp) {
    for (int32_t n : {1, 2, 3, 5, 8, 11, 14, 15, 16, 17, 19, 20, 21, 23, 24, 29, 33, 64, 101, 1000}) {
      for (const char* runs : tagRuns) {
        const int32_t count = static_cast<int32_t>(std::strlen(runs)), stride = n + 1;
        Bytes rows(static_cast<size_t>(stride) * count), want(static_cast<size_t>(n) * count), up(static_cast<size_t>(n));
        uint32_t s = static_cast<uint32_t>(bpp * 7919 + n);
        auto next = [&] {
          s = s * 1664525u + 1013904223u;
          return static_cast<uint8_t>(s >> 24);
        };
        for (uint8_t& b : up) b = next();
        for (int32_t r = 0; r < count; ++r) {
          const int tag = runs[r] - '0';
          rows[static_cast<size_t>(r) * stride] = static_cast<uint8_t>(tag);
          for (int32_t i = 0; i < n; ++i) {
            const uint8_t raw = next();
            rows[static_cast<size_t>(r) * stride + 1 + i] = raw;
            auto at = [&](int32_t rr, int32_t ii) -> int {
              if (ii < 0) return 0;
              return rr < 0 ? up[static_cast<size_t>(ii)] : want[static_cast<size_t>(rr) * n + ii];
            };
            want[static_cast<size_t>(r) * n + i] =
                static_cast<uint8_t>(raw + pngPrediction(tag, at(r, i - bpp), at(r - 1, i), at(r - 1, i - bpp)));
          }
        }
        undoPngRows(rows.data(), stride, count, up.data(), n, bpp);
        bool same = true;
        for (int32_t r = 0; r < count; ++r)
          same = same && std::equal(want.begin() + static_cast<long>(r) * n, want.begin() + static_cast<long>(r + 1) * n,
                                    rows.begin() + static_cast<long>(r) * stride + 1);
        EXPECT_TRUE(same) << "bpp " << bpp << ", " << n << " bytes, tags " << runs;
      }
    }
  }
}
