// vexdoc fonts FILE [--page N]: one line per font the pages use (their
// resources, Form XObjects, patterns and the annotations' normal
// appearances), in the columns of pdffonts: name, type, encoding, whether
// the program is embedded (and FreeType opened it; always for Type 3), a
// subset, has a ToUnicode map, and the object number and generation
// ("[none]" for a direct font dictionary).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "base/pdf_value.h"
#include "command.h"
#include "doc_args.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/services/resource_registry.h"
#include "fonts/font_service_impl.h"
#include "fonts/pdf_font.h"
#include "fonts/registry/global_instance.h"

namespace vex {

namespace {

// Lists fonts in two passes. First runFonts sends each chosen page through FontWalk, which follows
// resource dictionaries into forms, patterns and annotation appearances and collects the font
// values it meets; then printFont resolves, loads, prints and unloads them one at a time. One
// seenObjects set serves the whole run, so a font referenced from ten pages gets one line, while a
// direct font dictionary is listed at each place it is met. The collected values are copies,
// because the pages are released before printing starts. The walk is declared after the
// CommandDocument, so its destructor clears them while the document still exists.
struct FontWalk {
  PdfDocument* doc;
  // Keyed by object number alone and shared by all kinds of value, so an object reached once as a
  // form is not walked again as something else.
  std::set<int32_t> seenObjects;  // resources, XObjects, fonts already walked
  std::vector<PdfObject> fonts;   // font values in the order met (references or direct dictionaries)

  ~FontWalk() {
    for (PdfObject& f : fonts) clearValue(&f);
  }

  // True the first time a reference is met (direct values are always new).
  bool first(const PdfObject* v) { return v->kind != KIND_REF || seenObjects.insert(v->objNum).second; }

  void resources(const PdfObject* value, int32_t depth) {
    // The seen set ends cycles through references; the depth limit bounds the recursion through
    // long chains of distinct forms. Depth is tested before first(), so a dictionary refused for
    // its depth is not marked and can still be walked from a stream nearer the page.
    if (value == nullptr || depth > 32 || !first(value)) return;
    PdfValue r;
    resolveInto(doc, r.get(), value);
    if (r->kind != KIND_DICT) return;
    PdfValue fontDict;
    resolveInto(doc, fontDict.get(), dictFind(r->dict, "Font"));
    if (fontDict->kind == KIND_DICT) {
      // Passes the entry as it stands, not resolved: first() and the object ID column both need
      // the reference.
      for (int32_t i = 0; i < fontDict->dict->count; ++i) font(&fontDict->dict->entries[i]->value, depth);
    }
    // Image XObjects go through stream() as well, but without a Resources entry they add nothing.
    for (const char* key : {"XObject", "Pattern"}) {
      PdfValue sub;
      resolveInto(doc, sub.get(), dictFind(r->dict, key));
      if (sub->kind != KIND_DICT) continue;
      for (int32_t i = 0; i < sub->dict->count; ++i) stream(&sub->dict->entries[i]->value, depth);
    }
  }

  // A Form XObject, pattern or appearance stream: its own resources.
  void stream(const PdfObject* value, int32_t depth) {
    if (value == nullptr || !first(value)) return;
    PdfValue s;
    resolveInto(doc, s.get(), value);
    // A shading pattern is a plain dictionary rather than a stream, so both kinds are accepted.
    const PdfDict* d = s->kind == KIND_STREAM ? &s->stream->dict : s->kind == KIND_DICT ? s->dict : nullptr;
    if (d != nullptr) resources(dictFind(d, "Resources"), depth + 1);
  }

  // The fonts that Type 3 glyphs use are not listed, as pdffonts does not
  // list them.
  void font(const PdfObject* value, int32_t depth) {
    (void)depth;
    if (!first(value)) return;
    // The value passed in lives in a dictionary that the caller's PdfValue or page holds for a
    // short time, hence the copy. It is not cleared here: the vector's element takes over its
    // contents and ~FontWalk clears them.
    PdfObject copy;
    (void)copyValue(&copy, value);
    fonts.push_back(copy);
  }

  void annotations(const PdfDict* page) {
    PdfValue annots;
    resolveInto(doc, annots.get(), dictFind(page, "Annots"));
    if (annots->kind != KIND_ARRAY) return;
    for (int32_t i = 0; i < annots->array->count; ++i) {
      PdfValue a;
      resolveInto(doc, a.get(), &annots->array->items[i]);
      if (a->kind != KIND_DICT) continue;
      PdfValue ap;
      resolveInto(doc, ap.get(), dictFind(a->dict, "AP"));
      if (ap->kind != KIND_DICT) continue;
      // The normal appearance the annotation shows: the stream, or the one
      // its appearance state names.
      PdfValue n;
      // Resolved just to learn whether N is a stream or a dictionary of states; stream() gets the
      // unresolved entry, so an appearance shared by several annotations is walked once.
      resolveInto(doc, n.get(), dictFind(ap->dict, "N"));
      if (n->kind == KIND_STREAM) {
        stream(dictFind(ap->dict, "N"), 0);
      } else if (n->kind == KIND_DICT) {
        PdfValue state;
        resolveInto(doc, state.get(), dictFind(a->dict, "AS"));
        if (state->kind == KIND_NAME) stream(dictFind(n->dict, state->name), 0);
      }
    }
  }
};

// The page's Resources, inherited through Parent when it has none.
const PdfObject* pageResources(PdfDocument* doc, const PdfDict* page, PdfValue* holder) {
  // This pointer leads into the page's dictionary, while an inherited one leads into holder; the
  // caller must keep both alive while it uses the result.
  if (const PdfObject* r = dictFind(page, "Resources")) return r;
  PdfValue node;
  resolveInto(doc, node.get(), dictFind(page, "Parent"));
  // The limit of 64 levels ends the climb when Parent links form a loop.
  for (int32_t depth = 0; depth < 64 && node->kind == KIND_DICT; ++depth) {
    // The nearest ancestor wins. Its entry is copied into holder because node, which owns the
    // dictionary found, is destroyed on return.
    if (const PdfObject* r = dictFind(node->dict, "Resources")) {
      (void)holder->copyFrom(r);
      return holder->get();
    }
    PdfValue parent;
    resolveInto(doc, parent.get(), dictFind(node->dict, "Parent"));
    node = std::move(parent);
  }
  return nullptr;
}

// Text of a name or string entry, empty for other kinds. strnlen keeps the read within the
// string's length and cuts it at the first zero byte.
std::string nameText(PdfDocument* doc, const PdfDict* d, const char* key) {
  PdfValue v;
  resolveInto(doc, v.get(), dictFind(d, key));
  if (v->kind == KIND_NAME && v->name != nullptr) return v->name;
  if (v->kind == KIND_STRING && v->bytes != nullptr) return std::string(reinterpret_cast<const char*>(v->bytes), strnlen(reinterpret_cast<const char*>(v->bytes), static_cast<size_t>(v->length)));
  return "";
}

// What the program's first bytes say it is.
enum class Program { none, type1, cff, trueType, openTypeCff };

// Goes by the leading bytes alone. Fewer than four bytes count as no program, since the
// comparisons read four. 00 01 00 00 is TrueType and a leading 01 00 is a bare CFF header;
// whatever matches nothing falls through to type1, so that result is a default and not a positive
// match.
Program sniff(const FontDescriptor& d) {
  if (!d.fontProgram || d.fontProgramSize < 4) return Program::none;
  const uint8_t* p = d.fontProgram.get();
  if (std::memcmp(p, "OTTO", 4) == 0) return Program::openTypeCff;
  if ((p[0] == 0 && p[1] == 1 && p[2] == 0 && p[3] == 0) || std::memcmp(p, "true", 4) == 0 ||
      std::memcmp(p, "ttcf", 4) == 0)
    return Program::trueType;
  if (p[0] == 1 && p[1] == 0) return Program::cff;
  return Program::type1;
}

// The embedded program's bytes take precedence over the dictionary's Subtype: a font declared
// TrueType whose program starts with 01 00 is printed as "Type 1C". Subtype picks the family of
// names and decides alone when the bytes settle nothing.
std::string typeName(const PdfFont* font, const std::string& subtype, bool hasDescendant,
                     const std::string& descendantSubtype, const FontDescriptor& d) {
  const Program p = sniff(d);
  if (subtype == "Type3") return "Type 3";
  if (subtype == "Type0") {
    if (!hasDescendant) return "unknown";
    const bool trueType = descendantSubtype == "CIDFontType2";
    if (p == Program::openTypeCff) return "CID Type 0C (OT)";
    if (p == Program::trueType) return d.fontFileKind == FONT_FILE_OPENTYPE ? "CID TrueType (OT)" : "CID TrueType";
    if (p == Program::cff) return "CID Type 0C";
    // Reached with no program or one sniffed as type1, so the descendant's Subtype has the last
    // word: CIDFontType2 gives "CID TrueType", others "CID Type 0".
    return trueType ? "CID TrueType" : "CID Type 0";
  }
  if (subtype == "TrueType" || font->kind == FONT_KIND_TRUETYPE) {
    if (p == Program::openTypeCff) return "Type 1C (OT)";
    if (p == Program::cff) return "Type 1C";
    return d.fontFileKind == FONT_FILE_OPENTYPE ? "TrueType (OT)" : "TrueType";
  }
  if (p == Program::openTypeCff) return "Type 1C (OT)";
  if (p == Program::trueType) return d.fontFileKind == FONT_FILE_OPENTYPE ? "TrueType (OT)" : "TrueType";
  if (p == Program::cff) return "Type 1C";
  // Without bytes to inspect, the kind of font file recorded in the descriptor still tells Type 1C
  // apart.
  if (p == Program::none && d.fontFileKind == FONT_FILE_TYPE1C) return "Type 1C";
  return "Type 1";
}

std::string encodingName(PdfDocument* doc, const PdfDict* fontDict, const std::string& subtype, const PdfFont* font) {
  PdfValue enc;
  resolveInto(doc, enc.get(), dictFind(fontDict, "Encoding"));
  if (subtype == "Type0") {
    if (enc->kind == KIND_NAME) return enc->name;
    return "Custom";  // an embedded CMap, whatever its CMapName
  }
  auto shortName = [](std::string n) {
    // Cuts the word just at the end of the name: in "WinAnsiEncoding" it is found at 7, and 7 + 8
    // equals the length 15, which leaves "WinAnsi".
    const size_t at = n.rfind("Encoding");
    if (at != std::string::npos && at + 8 == n.size()) n.resize(at);
    return n;
  };
  if (enc->kind == KIND_NAME) return shortName(enc->name);
  if (enc->kind == KIND_DICT) return "Custom";
  if (subtype == "Type3") return "Custom";
  // From here on the dictionary has neither a named nor a dictionary encoding. An embedded Type 1
  // program brings its own; for the rest the base font's name decides, matched anywhere so that a
  // subset prefix does not matter.
  if (font->descriptor.embedded() && font->kind == FONT_KIND_TYPE1) return "Builtin";
  const std::string base = font->baseFontName() != nullptr ? font->baseFontName() : "";
  if (base.find("Symbol") != std::string::npos) return "Symbol";
  if (base.find("Dingbats") != std::string::npos) return "ZapfDingbats";
  return subtype == "TrueType" ? "Custom" : "Standard";
}

// A subset tag is six capital letters and a plus sign, as in "ABCDEF+Arial"; "Abcdef+Arial" fails
// at its second letter.
bool isSubsetName(const std::string& n) {
  if (n.size() < 7 || n[6] != '+') return false;
  for (int i = 0; i < 6; ++i) {
    if (n[i] < 'A' || n[i] > 'Z') return false;
  }
  return true;
}

// Prints one line, or none when the value does not resolve to a dictionary. A font that cannot be
// loaded still gets its line, with type "unknown" and an empty encoding.
void printFont(PdfDocument* doc, const PdfObject* value) {
  PdfValue fd;
  resolveInto(doc, fd.get(), value);
  if (fd->kind != KIND_DICT) return;
  const std::string subtype = nameText(doc, fd->dict, "Subtype");
  PdfFont* font = loadFont(doc, value);
  std::string name = nameText(doc, fd->dict, "BaseFont");
  std::string descendantSubtype;
  bool hasDescendant = false;
  FontDescriptor composite;
  const FontDescriptor* d = nullptr;
  if (font != nullptr) {
    if (!font->loaded()) font->load();
    d = &font->descriptor;
    if (subtype == "Type0") {
      // The font reads its descendant's descriptor while loading, unless the
      // descendant lacks CIDSystemInfo; the descriptor is read here then.
      PdfValue desc;
      resolveInto(doc, desc.get(), dictFind(fd->dict, "DescendantFonts"));
      if (desc->kind == KIND_ARRAY && desc->array->count > 0) {
        PdfValue cid;
        resolveInto(doc, cid.get(), &desc->array->items[0]);
        if (cid->kind == KIND_DICT) {
          hasDescendant = true;
          descendantSubtype = nameText(doc, cid->dict, "Subtype");
          PdfValue fdesc;
          resolveInto(doc, fdesc.get(), dictFind(cid->dict, "FontDescriptor"));
          // d moves to the local descriptor just when the font itself has no embedded program, so
          // the type and emb columns describe the descendant's program in that case.
          if (fdesc->kind == KIND_DICT && !font->descriptor.embedded()) {
            readFontDescriptor(font, &composite, doc, fdesc->dict);
            d = &composite;
          }
        }
      }
    }
  }
  // Stands in when no font was loaded, so that d can be dereferenced below without a test.
  static const FontDescriptor kNone;
  if (d == nullptr) d = &kNone;
  const std::string type = font != nullptr ? typeName(font, subtype, hasDescendant, descendantSubtype, *d) : "unknown";
  const std::string encoding = font != nullptr ? encodingName(doc, fd->dict, subtype, font) : "";
  // A Type 3 font's glyphs are always in the file.
  const bool emb = subtype == "Type3" || d->embedded();
  PdfValue toUnicode;
  resolveInto(doc, toUnicode.get(), dictFind(fd->dict, "ToUnicode"));
  const bool uni = toUnicode->kind == KIND_STREAM;
  if (name.empty()) name = "[none]";
  std::printf("%-36s %-17s %-16s %-3s %-3s %-3s ", name.c_str(), type.c_str(), encoding.c_str(), emb ? "yes" : "no",
              isSubsetName(name) ? "yes" : "no", uni ? "yes" : "no");
  if (value->kind == KIND_REF) std::printf("%6d %2d\n", value->objNum, value->gen);
  else std::printf("[none]\n");
  // The face opened for the local descriptor belongs to no font, so it is released here by hand;
  // the pointer is then reset so that composite does not keep a freed face.
  if (composite.embeddedFace != nullptr && doc->resources != nullptr) doc->resources->freeFontFace(composite.embeddedFace);
  composite.embeddedFace = nullptr;
  unloadFont(doc, font);
}

int runFonts(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  CommandDocument cd;
  if (!cd.takeOptions(&args)) return 1;
  int32_t onlyPage = 0;
  std::vector<std::string> plain;
  for (size_t i = 0; i < args.size(); ++i) {
    // A trailing --page without a number falls through to the plain arguments, so "FILE --page"
    // makes two of them and ends in the usage message.
    if (args[i] == "--page" && i + 1 < args.size()) {
      onlyPage = std::atoi(args[++i].c_str());
      // atoi gives 0 for text that is no number, so this test refuses that too.
      if (onlyPage <= 0) return commandError("--page takes a page number from 1");
    } else {
      plain.push_back(args[i]);
    }
  }
  if (plain.size() != 1) return commandError("usage: fonts FILE [--page N]");
  EngineContext engine;
  engine.registry = &globalResources();
  engine.services.install(fontServiceImpl());
  if (cd.open(plain[0], true, &engine) != OPEN_CODE_OK) return 1;
  DocHandle* h = cd.file.handle;
  PdfDocument* doc = cd.file.doc();
  const int32_t count = h->getPageCount();
  if (onlyPage > count) return commandError("the document has " + std::to_string(count) + " pages");
  FontWalk walk{doc, {}, {}};
  // Page numbers count from 1 and indexes from 0: --page 3 runs i = 2 alone, and without the
  // option i goes from 0 to count - 1.
  for (int32_t i = onlyPage > 0 ? onlyPage - 1 : 0; i < (onlyPage > 0 ? onlyPage : count); ++i) {
    PdfPage* page = h->getPage(i);
    // An unreadable page is skipped and the others are still listed.
    if (page == nullptr) continue;
    // Must outlive the resources() call, as the inherited Resources may be stored in it.
    PdfValue holder;
    walk.resources(pageResources(doc, &page->dict, &holder), 0);
    walk.annotations(&page->dict);
    h->releasePage(page);
  }
  // The column widths repeat those of printFont's format (36, 17, 16, 3, 3, 3, then 6 + 1 + 2 for
  // the object ID); change them together.
  std::printf("name                                 type              encoding         emb sub uni object ID\n");
  std::printf("------------------------------------ ----------------- ---------------- --- --- --- ---------\n");
  for (const PdfObject& f : walk.fonts) printFont(doc, &f);
  return 0;
}

CommandRegistration reg({"fonts", "FILE [--page N]", "list the fonts the pages use, in the columns of pdffonts",
                         runFonts});

}  // namespace

}  // namespace vex
