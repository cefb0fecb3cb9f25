// Helpers shared by the filter tests: memAlloc copies of test data, draining
// a filter, and small readers for the TIFF, PNG and PNM files that the oracle
// tools write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vex {

class StreamFilter;

namespace filtertest {

using Bytes = std::vector<uint8_t>;

// A memAlloc copy of the bytes (never null, even when empty).
uint8_t* memCopy(const Bytes& data);
uint8_t* memCopy(const std::string& text);

// Reads the filter dry with reads of chunk bytes (stops after limit bytes).
Bytes drain(StreamFilter* filter, int32_t chunk = 1000, size_t limit = 64u << 20);

Bytes fromString(const std::string& s);

struct TiffImage {
  uint32_t width = 0, height = 0;
  uint32_t bitsPerSample = 0, samplesPerPixel = 1;
  uint32_t compression = 1, predictor = 1, photometric = 0;
  uint32_t t4Options = 0, t6Options = 0, fillOrder = 1, rowsPerStrip = 0;
  std::vector<Bytes> strips;
};

// The first image of a TIFF file (either byte order), strips loaded.
bool readTiff(const std::string& path, TiffImage& out);

struct PngImage {
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  Bytes idat;  // the concatenated zlib stream
};
bool readPng(const std::string& path, PngImage& out);

struct PnmImage {
  int width = 0, height = 0, channels = 0, maxval = 0;
  Bytes pixels;  // raw samples as in the file (16-bit big-endian when maxval > 255)
};
bool readPnm(const Bytes& file, PnmImage& out);

// Runs a shell command and returns its standard output (ok false on failure).
Bytes commandOutput(const std::string& cmd, bool* ok);

// The bytes of a fixture file (path under tests/fixtures); empty, with a
// test failure, when it cannot be read.
Bytes fixtureBytes(const std::string& path);

}  // namespace filtertest

}  // namespace vex
