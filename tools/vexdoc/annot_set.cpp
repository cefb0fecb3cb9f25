// vexdoc annot set: changes the properties of one annotation as an
// application does through the Page property calls (the same API
// operations), saving OUT as IN with an incremental update.
//   annot set IN OUT --page N --index I [--rect R] [--color C] [--fill C]
//                    [--width W] [--dash D,..] [--icon I] [--hide] [--lock]
//                    [--name NM]
// R is X0,Y0,X1,Y1 in page coordinates; C a colour RRGGBB or AARRGGBB in
// hexadecimal (alpha FF when left out); --color sets the stroke colour
// (alpha 0 refused), --fill the fill colour; W a width above 0; D dash
// lengths, "" or "solid" for a solid border; I an icon number of the kind
// (Text 0-15, Stamp 0-22, FileAttachment 0-3). Every setter the kind does
// not take is an error, and nothing is saved then.
#include <cstdint>
#include <string>
#include <vector>

#include "annot_cli.h"
#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_annot_props_api.h"
#include "api/page_annots_api.h"
#include "base/utf.h"
#include "command.h"
#include "document/pages/pdf_page.h"

namespace vex {

namespace {

bool toNumbers(const std::string& s, std::vector<double>* out) {
  size_t start = 0;
  while (start <= s.size()) {
    const size_t comma = s.find(',', start);
    double v = 0;
    if (!annotNumber(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &v)) return false;
    out->push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// RRGGBB or AARRGGBB, an optional "#" or "0x" first.
bool toColor(std::string s, uint32_t* out) {
  if (s.rfind('#', 0) == 0) s = s.substr(1);
  else if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) s = s.substr(2);
  if (s.size() != 6 && s.size() != 8) return false;
  uint32_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  *out = s.size() == 6 ? (0xFF000000u | v) : v;
  return true;
}

// The changes asked for, in the order they are made.
struct SetRequest {
  bool hasRect = false, hasColor = false, hasFill = false, hasWidth = false, hasDash = false, hasIcon = false;
  bool hide = false, lock = false, hasName = false;
  FixedRect rect{};
  uint32_t color = 0, fill = 0;
  double width = 0;
  std::vector<float> dash;
  int icon = 0;
  std::string name;
};

// Takes the set options out of args; false with a message when one is
// malformed.
bool takeSetOptions(std::vector<std::string>* args, SetRequest* r) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args->size(); ++i) {
    const std::string& o = (*args)[i];
    if (o == "--hide") { r->hide = true; continue; }
    if (o == "--lock") { r->lock = true; continue; }
    const bool takesValue = o == "--rect" || o == "--color" || o == "--fill" || o == "--width" || o == "--dash" ||
                            o == "--icon" || o == "--name";
    if (!takesValue) {
      rest.push_back(o);
      continue;
    }
    if (i + 1 >= args->size()) return commandError(o + " needs a value"), false;
    const std::string v = (*args)[++i];
    if (o == "--rect") {
      if (!annotRect(v, &r->rect)) return commandError("--rect takes X0,Y0,X1,Y1"), false;
      r->hasRect = true;
    } else if (o == "--color" || o == "--fill") {
      uint32_t c = 0;
      if (!toColor(v, &c)) return commandError(o + " takes RRGGBB or AARRGGBB (hexadecimal)"), false;
      if (o == "--color" && (c >> 24) == 0) return commandError("--color needs an alpha above 0"), false;
      (o == "--color" ? r->color : r->fill) = c;
      (o == "--color" ? r->hasColor : r->hasFill) = true;
    } else if (o == "--width") {
      if (!annotNumber(v, &r->width) || !(r->width > 0)) return commandError("--width takes a number above 0"), false;
      r->hasWidth = true;
    } else if (o == "--dash") {
      std::vector<double> n;
      if (v != "" && v != "solid") {
        if (!toNumbers(v, &n) || n.size() > 64) return commandError("--dash takes D,.. (or solid)"), false;
        for (double d : n) {
          if (!(d >= 0)) return commandError("--dash lengths are not negative"), false;
          r->dash.push_back(static_cast<float>(d));
        }
      }
      r->hasDash = true;
    } else if (o == "--icon") {
      if (!annotInt(v, 0, 22, &r->icon)) return commandError("--icon takes 0-22"), false;
      r->hasIcon = true;
    } else {
      r->name = v;
      r->hasName = true;
    }
  }
  *args = rest;
  return true;
}

// Why an annotation refused a new rectangle, as far as the annotation shows
// it (asked after the refusal; the first reason that holds).
std::string rectRefusal(const PdfAnnot* a, const FixedRect& wanted) {
  if ((a->flags & ANNOT_FLAG_LOCKED) != 0) return "the annotation is Locked";
  if (wanted.x0 >= wanted.x1 || wanted.y0 >= wanted.y1) return "the new rectangle has no width or height";
  if (a->annotObjNum() == 0) return "the annotation has no object of its own";
  const bool drawn = a->type == ANNOT_LINE || a->type == ANNOT_POLYGON || a->type == ANNOT_POLYLINE ||
                     a->type == ANNOT_INK;
  if (drawn && a->appearance == nullptr) {
    // Nothing was drawn at load: the file gave no points to draw.
    if (a->type == ANNOT_LINE) return "the line has no L of four numbers: it has no points to move";
    if (a->type == ANNOT_INK) return "the ink has no strokes to move";
    return "the annotation has no vertices to move";
  }
  if (a->rect.x0 >= a->rect.x1 || a->rect.y0 >= a->rect.y1)
    return "its present rectangle has no width or height to scale from";
  if (drawn) return "the border width would scale to nothing";
  return "the annotation kind keeps its rectangle";
}

// Makes the changes through the API operations; false with a message at the
// first one refused (the caller then saves nothing).
bool applySet(DocHandle* h, PdfPage* page, PdfAnnot* a, const SetRequest& r) {
  auto refused = [](const char* what) {
    return commandError(std::string("this annotation does not take ") + what + " (or the change cannot be drawn)"), false;
  };
  // A direct annotation (its dictionary inside Annots) is given its own
  // object first, so that every change below is written.
  if (!apiAnnotForChange(h, page, a)) return commandError("the annotation could not be given an object of its own"), false;
  if (r.hasRect) {
    if (!apiSetAnnotRect(h, page, a, r.rect))
      return commandError("the rectangle was refused: " + rectRefusal(a, r.rect)), false;
  }
  if (r.hasColor && !apiSetAnnotStrokeColor(h, a, r.color)) return refused("--color");
  if (r.hasFill && !apiSetAnnotFillColor(h, a, r.fill)) return refused("--fill");
  if (r.hasWidth && !apiSetAnnotStrokeWidth(h, a, annotFixed(r.width))) return refused("--width");
  if (r.hasDash &&
      !apiSetAnnotStrokeDash(h, a, r.dash.empty() ? nullptr : r.dash.data(), static_cast<int32_t>(r.dash.size())))
    return refused("--dash");
  if (r.hasIcon) {
    const int32_t kind = a->type;
    const int limit = kind == ANNOT_TEXT ? 15 : kind == ANNOT_STAMP ? 22 : kind == ANNOT_FILE_ATTACHMENT ? 3 : -1;
    if (limit < 0) return refused("--icon");
    if (r.icon > limit) return commandError("--icon of this kind is 0-" + std::to_string(limit)), false;
    if (!apiSetAnnotIcon(h, a, r.icon)) return refused("--icon");
  }
  if (r.hasName) {
    std::vector<uint16_t> units(r.name.size() + 1);
    utf8ToUtf16(r.name.c_str(), units.data(), static_cast<int32_t>(r.name.size()));
    if (!apiSetAnnotName(h, a, units.data())) return commandError("the name could not be set"), false;
  }
  if (r.hide) apiSetAnnotHide(h, a, true);
  if (r.lock) apiSetAnnotLock(h, a, true);
  return true;
}

bool anyChange(const SetRequest& r) {
  return r.hasRect || r.hasColor || r.hasFill || r.hasWidth || r.hasDash || r.hasIcon || r.hide || r.lock ||
         r.hasName;
}

// The request of the run under way (the edit callback takes no context).
SetRequest request;

bool setAnnot(AnnotSession* s, PdfPage* page, const AnnotArgs& a) {
  int index = 0;
  if (a.plain.size() != 2) return commandError(annotUsage()), false;
  if (!annotInt(a.option("--index"), 0, 0x7FFFFFFF, &index))
    return commandError("--index I (from 0) is needed"), false;
  if (index >= page->annotCount || page->annots[index] == nullptr)
    return commandError("page has no annotation " + std::to_string(index)), false;
  return applySet(s->h, page, static_cast<PdfAnnot*>(page->annots[index]), request);
}

int runSet(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  SetRequest r;
  if (!takeSetOptions(&args, &r)) return 1;
  if (!anyChange(r)) return commandError("annot set: nothing to change (see the usage of annot)");
  request = r;
  return runAnnotEdit(args, {}, setAnnot, "changed");
}

AnnotVerbRegistration reg({"set",
                           "IN OUT --page N --index I [--rect R] [--color C] [--fill C] [--width W] "
                           "[--dash D,..] [--icon I] [--hide] [--lock] [--name NM]",
                           runSet});

}  // namespace

}  // namespace vex
