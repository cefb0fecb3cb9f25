// Plain records of where to go: explicit and named destinations, file
// filespecs, the embedded-target chain of GoToE (and Hide) actions and
// the Win parameters of Launch actions. Filled once by their loads, then only
// read.
#pragma once

#include <cstdint>

#include "base/byte_string.h"
#include "base/fixed26.h"
#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// The empty box of a destination's operands: 2^31 - 1 and -2^31.
constexpr Fixed26 DEST_EMPTY_MIN = 0x1FFFFFFFC000000;
constexpr Fixed26 DEST_EMPTY_MAX = static_cast<Fixed26>(0xFE00000000000000ull);

// Fit codes of a destination.
enum : int32_t {
  DEST_FIT_NONE = 0,
  DEST_FIT_H = 1,    // FitH, FitBH: y0 = top
  DEST_FIT_V = 2,    // FitV, FitBV: x0 = left
  DEST_FIT = 3,      // Fit, FitB
  DEST_FIT_XYZ = 4,  // x0 = left, y0 = top, zoom
  DEST_FIT_R = 5,    // x0, y0, x1, y1 = left, bottom, right, top
};

struct Destination {
  int32_t pageIndex = -1;  // an integer first item as it stands, else -1
  int32_t pageObjNum = 0;  // the first item's reference otherwise
  int32_t pageGen = 0;
  ByteString name;  // a named destination
  Fixed26 x0 = DEST_EMPTY_MIN;
  Fixed26 y0 = DEST_EMPTY_MIN;
  Fixed26 x1 = DEST_EMPTY_MAX;
  Fixed26 y1 = DEST_EMPTY_MAX;
  Fixed26 zoom = FIXED26_ONE;
  int32_t fit = DEST_FIT_NONE;

  Destination() = default;
  ~Destination() { clearByteString(&name); }
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
};

// Fills dest from a destination value: an array (explicit), or a name or
// string (named), direct or by reference.
void parseDestination(Destination* dest, PdfDocument* doc, const PdfObject* value);

// Kinds of a filespec.
enum : int32_t {
  FILESPEC_NOT_LOADED = -1,
  FILESPEC_STRING = 0,
  FILESPEC_DICT = 1,
  FILESPEC_STREAM = 2,
};

struct FileSpec {
  int32_t kind = FILESPEC_NOT_LOADED;
  ByteString f;
  ByteString dos;
  ByteString mac;
  ByteString unixName;
  ByteString desc;
  PdfObject embeddedFile;  // a resolved stream, when there is one

  FileSpec() = default;
  ~FileSpec() { clear(); }
  FileSpec(const FileSpec&) = delete;
  FileSpec& operator=(const FileSpec&) = delete;

  // From a filespec value; a null value leaves the record as it is.
  void load(PdfDocument* doc, const PdfObject* value);
  // Names and description only (values of the EmbeddedFiles name tree).
  void loadEntry(PdfDocument* doc, const PdfObject* value);
  void clear();
  // The first non-empty name among F, DOS, Mac, Unix, or null.
  const ByteString* firstName() const;

 private:
  void loadDict(PdfDocument* doc, const PdfDict* dict, bool withFile);
};

// The T entry of a GoToE action (the Hide action keeps its T here too).
struct EmbeddedTarget {
  static constexpr int32_t kMaxDepth = 32;

  int32_t relation = 0;  // 1 when R is the name P
  ByteString n;
  int32_t pageNumber = -1;
  ByteString pageName;
  int32_t annotIndex = 0;
  ByteString annotName;
  EmbeddedTarget* next = nullptr;  // the nested T, owned

  EmbeddedTarget() = default;
  ~EmbeddedTarget() { clear(); }
  EmbeddedTarget(const EmbeddedTarget&) = delete;
  EmbeddedTarget& operator=(const EmbeddedTarget&) = delete;

  // Nested targets are followed at most kMaxDepth deep.
  void load(PdfDocument* doc, const PdfObject* value);
  void clear();

 private:
  void loadBounded(PdfDocument* doc, const PdfObject* value, int32_t depth);
};

struct LaunchWinParams {
  ByteString f;
  ByteString d;
  ByteString o;
  ByteString p;

  LaunchWinParams() = default;
  ~LaunchWinParams() { clear(); }
  LaunchWinParams(const LaunchWinParams&) = delete;
  LaunchWinParams& operator=(const LaunchWinParams&) = delete;

  void load(PdfDocument* doc, const PdfObject* value);
  void clear();
};

}  // namespace vex
