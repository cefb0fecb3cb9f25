// Loading FreeText annotations: alignment, rotation, margins, callout, line
// endings, border, and the colours and size hidden in DA, RC and DS.
#include "annots/annot_freetext.h"

#include <cstring>

#include "annots/annot_freetext_css.h"
#include "annots/annot_values.h"
#include "annots/line_endings.h"
#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/value_readers.h"
#include "fonts/pdf/font_descriptor.h"
#include "render/content/compiled_content.h"
#include "render/content/content_parser.h"
#include "render/device/gstate.h"
#include "render/device/state_probe_device.h"
#include "render/replay/content_run.h"

namespace vex {

namespace {

// Rich text larger than this is not read for its colour (nor rewritten).
constexpr int32_t kRichTextLimit = 0x10000000;

// An integer as it is, a real rounded half up, a reference resolved; 0 for
// anything else.
int32_t readRoundedInt(PdfDocument* doc, const PdfObject* value) {
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind == KIND_INT) return v->intValue;
  if (v->kind == KIND_REAL) return static_cast<int32_t>(fixedShiftRight(fixedWrapAdd(v->real, FIXED26_HALF), 26));
  return 0;
}

LineEndingStyle endingOf(PdfDocument* doc, const PdfObject* item) {
  PdfValue v;
  resolveInto(doc, v.get(), item);
  if (v->kind == KIND_NAME) return lineEndingFromName(v->name);
  if (v->kind == KIND_STRING) return lineEndingFromName(reinterpret_cast<const char*>(v->bytes));
  return LINE_END_NONE;
}

// The colour and size a DA string sets: run on a device that only keeps
// its graphics state.
void readDaState(const uint8_t* text, int64_t length, uint32_t* fill, Fixed26* size) {
  CompiledContent content;
  (void)parseContentText(text, length, &content, nullptr);
  StateProbeDevice device;
  const Matrix identity = MATRIX_IDENTITY;
  concatCtm(&device, &identity);
  // A DA that selects no size reads as 12.0, not as the state's default.
  if (device.top != nullptr) device.top->fontSize = 0;
  ContentRun run;
  run.nested = 1;
  run.content = &content;
  run.device = &device;
  (void)replayContent(&run);
  *fill = getDeviceFillColor(&device);
  *size = getDeviceFontSize(&device);
  freeCompiledContent(&content);
}

}  // namespace

void AnnotFreeText::clearOwn() {
  font = nullptr;
  (void)border.setDefaults();
  strokeColor = 0;
  lineEndings[0] = lineEndings[1] = LINE_END_NONE;
  textColor = 0;
}

void AnnotFreeText::clear() {
  clearOwn();
  PdfAnnot::clear();
}

void AnnotFreeText::getTextRect(FixedRect* out) const {
  *out = {fixedWrapAdd(rect.x0, textMargins.x0), fixedWrapAdd(rect.y0, textMargins.y0),
          fixedWrapSub(rect.x1, textMargins.x1), fixedWrapSub(rect.y1, textMargins.y1)};
}

void AnnotFreeText::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  const bool hasColor = dictFind(dict, "C") != nullptr;
  const uint32_t alpha = colorWord & 0xFF000000u;

  align = readRoundedInt(doc, dictFind(dict, "Q"));
  // What an earlier load read is not kept: a reload sees the file alone.
  defaultAppearance.reset();
  unwrittenDa.reset();
  resolveInto(doc, defaultAppearance.get(), dictFind(dict, "DA"));
  textMargins = {0, 0, 0, 0};
  {
    // RD that is no array gives no margins (not the empty box).
    PdfValue rd;
    resolveInto(doc, rd.get(), dictFind(dict, "RD"));
    if (rd->kind == KIND_ARRAY) readRectArray(doc, &textMargins, rd.get());
  }
  rotate = readRoundedInt(doc, dictFind(dict, "Rotate"));

  // Text colour: RC (a stream or a string), else DS.
  {
    PdfValue rc;
    resolveInto(doc, rc.get(), dictFind(dict, "RC"));
    bool parsed = false;
    if (rc->kind == KIND_STREAM) {
      MemBlock<uint8_t> data;
      int32_t n = 0;
      if (readWholeStream(doc, rc.get(), kRichTextLimit, &data, &n)) {
        parseCssColor(reinterpret_cast<const char*>(data.get()), n, &textColor);
        parsed = true;
      }
    } else if (rc->kind == KIND_STRING) {
      parseCssColor(reinterpret_cast<const char*>(rc->bytes), rc->length, &textColor);
      parsed = true;
    } else {
      PdfValue ds;
      resolveInto(doc, ds.get(), dictFind(dict, "DS"));
      if (ds->kind == KIND_STRING) {
        parseCssColor(reinterpret_cast<const char*>(ds->bytes), ds->length, &textColor);
        parsed = true;
      }
    }
    if (parsed) textColor = (textColor & 0x00FFFFFFu) | alpha;
  }

  // Callout: two points from 4 or 5 numbers, three from 6 or more.
  calloutCount = 0;
  {
    PdfValue cl;
    resolveInto(doc, cl.get(), dictFind(dict, "CL"));
    if (cl->kind == KIND_ARRAY && cl->array->count >= 4) {
      const int32_t points = cl->array->count >= 6 ? 3 : 2;
      for (int32_t i = 0; i < points; ++i) {
        Fixed26 x = 0, y = 0;
        if (!readNumberValue(doc, &cl->array->items[2 * i], &x)) x = 0;
        if (!readNumberValue(doc, &cl->array->items[2 * i + 1], &y)) y = 0;
        calloutPoints[i] = {x, y};
      }
      calloutCount = points;
    }
  }

  // BS, else the old Border array (Border [0 0 0] draws no frame).
  readDrawnBorder(doc, dict, &border);

  {
    PdfValue le;
    resolveInto(doc, le.get(), dictFind(dict, "LE"));
    if (le->kind == KIND_NAME || le->kind == KIND_STRING) {
      lineEndings[0] = endingOf(doc, le.get());
    } else if (le->kind == KIND_ARRAY && le->array->count == 2) {
      lineEndings[0] = endingOf(doc, &le->array->items[0]);
      lineEndings[1] = endingOf(doc, &le->array->items[1]);
    }
  }

  fontSize = 12 * FIXED26_ONE;
  if (defaultAppearance->kind == KIND_STRING && defaultAppearance->length > 0) {
    uint32_t fill = 0;
    readDaState(defaultAppearance->bytes, defaultAppearance->length, &fill, &fontSize);
    strokeColor = (fill & 0x00FFFFFFu) | alpha;
  }

  if ((textColor >> 24) == 0) textColor = strokeColor;
  if (!hasColor) colorWord &= 0x00FFFFFFu;

  if (appearance == nullptr && createEmptyAppearance()) {
    ByteString text;
    if (setByteString(&text, contents.bytes, contents.length)) (void)setText(&text);
    clearByteString(&text);
  }
}

bool AnnotFreeText::rebuild() {
  ByteString text;
  if (!setByteString(&text, contents.bytes, contents.length)) return false;
  const bool ok = setText(&text);
  clearByteString(&text);
  return ok;
}

const char* AnnotFreeText::daText(int64_t* length) const {
  if (defaultAppearance->kind == KIND_STRING && defaultAppearance->length > 0) {
    *length = defaultAppearance->length;
    return reinterpret_cast<const char*>(defaultAppearance->bytes);
  }
  *length = static_cast<int64_t>(std::strlen(FREETEXT_DEFAULT_DA));
  return FREETEXT_DEFAULT_DA;
}

}  // namespace vex
