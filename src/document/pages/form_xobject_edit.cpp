// Editing a Form XObject: generated resource names, puts into its
// Resources, and new content.
#include <memory>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/pdf_value.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/mem_block.h"
#include "document/create/deflate_buffer.h"
#include "document/create/memory_stream_data.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/optional_content.h"
#include "document/pages/pdf_resources.h"
#include "document/services/color_services.h"
#include "document/services/content_services.h"
#include "document/services/font_services.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

// Picks the lookup, name prefix, table and Resources key in addNamedResource. The header declares
// the kind as a plain int, so the enum can stay local to this file.
enum NamedKind { NAMED_GSTATE, NAMED_FORM, NAMED_FONT, NAMED_IMAGE };

// 20 MiB, the limit that recompressContent passes to readStreamFully.
constexpr int32_t kMaxContentRead = 0x1400000;

}  // namespace

// An object already in the set keeps its entry, so adding it twice gives one name. The search goes
// by object number alone; gen only goes into a newly written reference. Null when there is no set,
// objNum is 0, all 1000 names are taken or the closing lookup finds no entry.
ResourceEntry* FormXObject::addNamedResource(int kind, int32_t objNum, int32_t gen) {
  // Must come before r is taken: a borrowed set is replaced here, and an entry added to it would
  // land in the holder's resources.
  ownResources();
  if (resources == nullptr || objNum == 0) return nullptr;
  PdfResources* r = resources;
  auto lookup = [&]() -> ResourceEntry* {
    switch (kind) {
      case NAMED_GSTATE: return r->findGStateByRef(objNum);
      case NAMED_FONT: return r->findFontByRef(objNum);
      default: return r->findXObjectByRef(objNum);
    }
  };
  ResourceEntry* found = lookup();
  if (found != nullptr) return found;
  // Forms and fonts share the prefix vxf but are checked against separate tables, so one form and
  // one font may both be called vxf000.
  const char* pattern = kind == NAMED_GSTATE ? "vxg%03d" : kind == NAMED_IMAGE ? "vxi%03d" : "vxf%03d";
  const ResourceTable* table = kind == NAMED_GSTATE ? &r->gstates : kind == NAMED_FONT ? &r->fonts : &r->xobjects;
  const char* key = kind == NAMED_GSTATE ? "ExtGState" : kind == NAMED_FONT ? "Font" : "XObject";
  char name[16];
  // Takes the first free number: with vxi000 and vxi001 in the table, a new image becomes vxi002.
  // The body returns after one attempt, so a failed put does not move on to the next number.
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(name, sizeof name, pattern, i);
    if (findResourceByName(table, name) != nullptr) continue;
    bool put = false;
    switch (kind) {
      case NAMED_GSTATE: put = r->putGState(name, objNum, gen); break;
      case NAMED_FORM: put = r->putForm(name, objNum, gen); break;
      case NAMED_FONT: put = r->putFont(name, objNum, gen); break;
      default: put = r->putImage(name, objNum, gen); break;
    }
    // When the set cannot store the reference itself, it is written into the stream's dictionary,
    // and the in-memory entry is then made by hand, since putResourceDirect leaves the resource
    // set untouched.
    if (!put) {
      putResourceDirect(key, name, objNum, gen);
      PdfValue ref;
      setRefValue(ref.get(), objNum, gen);
      switch (kind) {
        case NAMED_GSTATE: r->addGStateEntry(name, servicesOf(doc).color()->newExtGState(doc, ref.get())); break;
        // A font is only taken from the document's cache, not loaded here. Without a cached font
        // no entry is added at this point, though the reference has been put in the dictionary.
        case NAMED_FONT: {
          FontCacheEntry* cached = findCachedFont(doc, objNum);
          if (cached != nullptr) cached->useCount++;
          if (cached != nullptr && cached->font != nullptr) r->addFontEntry(name, cached->font);
          break;
        }
        default:
          r->enterXObject(name, objNum, gen, kind == NAMED_FORM);
          break;
      }
    }
    // The puts report only success or failure, so the entry itself is fetched by a second search.
    return lookup();
  }
  return nullptr;
}

ResourceEntry* FormXObject::addGStateResource(int32_t objNum, int32_t gen) {
  return addNamedResource(NAMED_GSTATE, objNum, gen);
}
ResourceEntry* FormXObject::addFormResource(int32_t objNum, int32_t gen) {
  return addNamedResource(NAMED_FORM, objNum, gen);
}
ResourceEntry* FormXObject::addFontResource(int32_t objNum, int32_t gen) {
  return addNamedResource(NAMED_FONT, objNum, gen);
}
ResourceEntry* FormXObject::addImageResource(int32_t objNum, int32_t gen) {
  return addNamedResource(NAMED_IMAGE, objNum, gen);
}

// Works from the inside out: the reference goes into the category dictionary, that into Resources,
// and that into the stream dictionary. The form is stored only when all three steps succeed.
// Resources ends up as a direct value even if it was a reference before.
void FormXObject::putResourceDirect(const char* key, const char* name, int32_t objNum, int32_t gen) {
  if (value.kind != KIND_STREAM) return;
  PdfDict* d = &value.stream->dict;
  PdfValue res;
  resolveInto(doc, res.get(), dictFind(d, "Resources"));
  // A missing or malformed Resources starts as an empty dictionary. The kind is tested again below
  // because making the dictionary can fail.
  if (res->kind != KIND_DICT) setDictValue(res.get());
  PdfValue sub;
  if (res->kind == KIND_DICT) resolveInto(doc, sub.get(), dictFind(res->dict, key));
  if (sub->kind != KIND_DICT) setDictValue(sub.get());
  if (res->kind == KIND_DICT && sub->kind == KIND_DICT && dictSetRef(sub->dict, name, objNum, gen) &&
      dictSet(res->dict, key, sub.get()) && dictSet(d, "Resources", res.get()))
    storeSelf();
}

// The Resources dictionary rebuilt with name -> reference added under key,
// set directly into the stream dictionary; the resource set re-bound to it.
void FormXObject::rebuildResources(const char* key, const char* name, int32_t objNum, int32_t gen) {
  // Without this, the clear() below could empty a set that belongs to the holder.
  ownResources();
  PdfDict* d = &value.stream->dict;
  PdfValue res;
  resolveInto(doc, res.get(), dictFind(d, "Resources"));
  if (res->kind != KIND_DICT) setDictValue(res.get());
  if (res->kind != KIND_DICT) return;
  PdfValue sub;
  resolveInto(doc, sub.get(), dictFind(res->dict, key));
  if (sub->kind != KIND_DICT) setDictValue(sub.get());
  if (sub->kind == KIND_DICT && dictSetRef(sub->dict, name, objNum, gen) && dictSet(res->dict, key, sub.get())) {
    if (resources == nullptr) {
      resources = new PdfResources();
    } else {
      // Entries read from the earlier dictionary must go before the set is bound to the rebuilt
      // one and loaded again.
      resources->clear();
    }
    resources->bindDictionary(doc, res->dict);
    resources->loadResources(doc);
    dictSet(d, "Resources", res.get());
    storeSelf();
  }
}

// The resource set gets the first try; the dictionary is rebuilt only when there is no set or it
// refuses. The stream test has to come first because rebuildResources uses value.stream unchecked.
bool FormXObject::putGState(PdfDocument* document, const char* name, int32_t objNum, int32_t gen) {
  if (document != nullptr) doc = document;
  ownResources();
  if (value.kind != KIND_STREAM || name == nullptr) return true;
  if (resources != nullptr && resources->putGState(name, objNum, gen)) return true;
  rebuildResources("ExtGState", name, objNum, gen);
  return true;
}

// Same route as putGState, with the reference filed under Font.
bool FormXObject::putFont(PdfDocument* document, const char* name, int32_t objNum, int32_t gen) {
  if (document != nullptr) doc = document;
  ownResources();
  if (value.kind != KIND_STREAM || name == nullptr) return true;
  if (resources != nullptr && resources->putFont(name, objNum, gen)) return true;
  rebuildResources("Font", name, objNum, gen);
  return true;
}

// The steps that can return false, from writing fonts to making the memory stream, come before the
// first change to the stream dictionary. A null box keeps the present Matrix and BBox.
bool FormXObject::replaceContent(const FixedRect* box, const char* text, int32_t length) {
  if (text == nullptr || length <= 0 || value.kind != KIND_STREAM || doc == nullptr) return false;
  PdfStream* s = value.stream;
  // The new data is registered under the stream's object number, so a stream without one cannot
  // take it.
  if (s->objNum <= 0) return false;
  // Text whose font cannot be written would vanish from the new content.
  if (resources != nullptr && !isOk(resources->flushFonts())) return false;
  int64_t packedLength = 0;
  uint8_t* packed = deflateBuffer(reinterpret_cast<const uint8_t*>(text), length, &packedLength);
  if (packed == nullptr) return false;
  StreamDataRef source = newMemoryStreamForObject(doc, s->objNum, s->gen, packed, packedLength);
  if (!source) return false;
  PdfDict* d = &s->dict;
  if (box != nullptr) {
    // The dictionary and the matching fields change together; otherwise drawing from memory would
    // differ from the stored form.
    dictRemove(d, "Matrix");
    matrix = MATRIX_IDENTITY;
    dictSetRect(d, "BBox", box);
    bbox = *box;
  }
  dictSetName(d, "Type", "XObject");
  dictSetName(d, "Subtype", "Form");
  // Parameters left from an earlier filter would be applied to the new Flate data. Length is the
  // packed size, not the length of the text.
  dictRemove(d, "DecodeParms");
  dictSetName(d, "Filter", "FlateDecode");
  dictSetInt(d, "Length", static_cast<int32_t>(packedLength));
  // The data now starts at the beginning of its own memory stream, so an offset into the former
  // source would be wrong.
  s->dataOffset = 0;
  s->dataLength = packedLength;
  s->decodedSizeHint = 0;
  s->plainData = 1;
  // The plain pointer is taken before the reference is moved into sourceOwner, which then keeps
  // the stream alive.
  s->source = source.stream();
  s->sourceOwner = std::move(source);  // the data this form read before goes with its last reader
  storeSelf();
  // Cleared because compileIfVisible compiles nothing when the form's OC hides it, and the pointer
  // would then refer to deleted content.
  servicesOf(doc).content()->deleteCompiledContent(content);
  content = nullptr;
  // Compiled from the text itself rather than by inflating what was just
  // deflated (the same bytes).
  compileIfVisible(text, length);
  return true;
}

bool FormXObject::setContent(const FixedRect& box, const char* text, int32_t length) {
  return replaceContent(&box, text, length);
}

bool FormXObject::storeContent(const char* text, int32_t length) { return replaceContent(nullptr, text, length); }

// Decodes the whole content, strips the operators within that buffer and hands the shorter text to
// storeContent, which compiles the form anew.
void FormXObject::recompressContent() {
  if (value.kind != KIND_STREAM || doc == nullptr) return;
  ContentServices* cs = servicesOf(doc).content();
  // The -1 ends the list, which is passed without a count.
  const int32_t ops[] = {cs->operatorIndex("BDC"), cs->operatorIndex("BMC"), cs->operatorIndex("EMC"), -1};
  // Without the operator table nothing can be removed.
  if (ops[0] < 0 || ops[1] < 0 || ops[2] < 0) return;
  std::unique_ptr<StreamFilter> reader(doc->openStreamReader(value.stream));
  if (reader == nullptr) return;
  int32_t length = 0;
  MemBlock<char> text(reinterpret_cast<char*>(readStreamFully(reader.get(), kMaxContentRead, &length)));
  // Closed first, since storeContent may replace the source this reader draws from.
  reader.reset();
  if (!text) return;
  const int32_t shorter = cs->removeContentOperators(text.get(), length, ops);
  // An equal length means nothing was removed, so the stream stays as it is: 500 bytes cut to 460
  // are stored, 500 left at 500 are not. A result of 0 is not stored either.
  if (shorter != length && shorter > 0 && shorter < length) storeContent(text.get(), shorter);
}

}  // namespace vex
