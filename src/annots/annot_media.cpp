// Loading the media annotations: Sound, Movie, Screen, 3D and RichMedia.
#include "annots/annot_media.h"

#include <cstring>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

int32_t numberOf(PdfDocument* doc, const PdfDict* dict, const char* key) {
  return readIntValue(doc, dictFind(dict, key));
}

}  // namespace

// ---- Sound ----

void AnnotSound::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  // The old sound goes before anything is looked up, so a reload without a Sound entry does not
  // keep it.
  clearValue(&sound);
  if (dict == nullptr) return;
  resolveInto(doc, &sound, dictFind(dict, "Sound"));
  // Without a stream there is no sample format to read, so rate, channels and bits return to fixed
  // values; encoding is left alone.
  if (sound.kind != KIND_STREAM) {
    rate = 0;
    channels = 1;
    bits = 8;
    return;
  }
  // Points into the resolved value held by sound, so sound must not be cleared while s is in use.
  const PdfDict* s = &sound.stream->dict;
  rate = numberOf(doc, s, "R");
  const int32_t c = numberOf(doc, s, "C");
  // A count of zero or less becomes one channel, and a B of zero becomes 8 bits below.
  channels = c > 0 ? c : 1;
  const int32_t b = numberOf(doc, s, "B");
  bits = b != 0 ? b : 8;
  PdfValue e;
  resolveInto(doc, e.get(), dictFind(s, "E"));
  // Names are compared with case. Any other name, or no name at all, leaves encoding as it was.
  if (e->kind == KIND_NAME && e->name != nullptr) {
    if (std::strcmp(e->name, "Signed") == 0) encoding = SOUND_SIGNED;
    else if (std::strcmp(e->name, "muLaw") == 0) encoding = SOUND_MULAW;
    else if (std::strcmp(e->name, "ALaw") == 0) encoding = SOUND_ALAW;
  }
}

// ---- Movie ----

void AnnotMovie::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  PdfValue movie;
  resolveInto(doc, movie.get(), dictFind(dict, "Movie"));
  // Movie must resolve to a dictionary; otherwise fileSpec is not touched.
  if (movie->kind != KIND_DICT) return;
  PdfValue f;
  resolveInto(doc, f.get(), dictFind(movie->dict, "F"));
  // A file named by a plain string is not loaded.
  if (f->kind == KIND_DICT) fileSpec.load(doc, f.get());
}

void AnnotMovie::clear() {
  fileSpec.clear();
  PdfAnnot::clear();
}

// ---- Screen ----

AnnotScreen::~AnnotScreen() = default;

void AnnotScreen::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  const PdfObject* a = dictFind(dict, "A");
  // The item is handed over unresolved, as the dictionary holds it. Without an A entry the
  // previous action is dropped, so a reload does not keep a stale one.
  action.reset(a != nullptr ? createAction(doc, a) : nullptr);
}

void AnnotScreen::clear() {
  action.reset();
  PdfAnnot::clear();
}

const ByteString* AnnotScreen::getMediaFileName() const {
  // The kind check is what makes the downcast below valid. The name returned belongs to the
  // action, so it must not be used after a reload or clear().
  if (action == nullptr || action->kind != ACTION_RENDITION) return nullptr;
  return static_cast<const ActionRendition*>(action.get())->file.firstName();
}

const PdfStream* AnnotScreen::getMediaStream() const {
  if (action == nullptr || action->kind != ACTION_RENDITION) return nullptr;
  const FileSpec& f = static_cast<const ActionRendition*>(action.get())->file;
  // Only a file specification given as a dictionary or a stream is asked for its embedded file,
  // and that must be a stream. The pointer returned lives as long as the action.
  if ((f.kind != FILESPEC_DICT && f.kind != FILESPEC_STREAM) || f.embeddedFile.kind != KIND_STREAM) return nullptr;
  return f.embeddedFile.stream;
}

// ---- 3D ----

void Annot3D::clearStream() {
  clearDict(&stream3D.dict);
  stream3D.dataOffset = 0;
  stream3D.dataLength = 0;
  stream3D.objNum = 0;
  stream3D.gen = 0;
  stream3D.decodedSizeHint = 0;
  stream3D.source = nullptr;
  stream3D.sourceOwner.reset();
  stream3D.plainData = 1;
}

void Annot3D::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  PdfValue dd;
  resolveInto(doc, dd.get(), dictFind(dict, "3DD"));
  // One level is followed: if the inner 3DD is again a dictionary, the stream check below ends the
  // load.
  if (dd->kind == KIND_DICT) {
    // A 3D reference dictionary names the stream in its own 3DD.
    PdfValue inner;
    // The inner item lies in dd's own dictionary, so it has to be resolved before dd is replaced.
    resolveInto(doc, inner.get(), dictFind(dd->dict, "3DD"));
    dd = std::move(inner);
  }
  if (dd->kind != KIND_STREAM) return;
  const PdfStream* s = dd->stream;
  clearStream();
  // A copy that fails part way is cleared again, so that no partial dictionary stays behind.
  if (!copyDict(&stream3D.dict, &s->dict)) {
    clearStream();
    return;
  }
  // No stream data is read here. Only its offset, length and source are taken over, and
  // sourceOwner goes along with the source pointer it belongs to.
  stream3D.dataOffset = s->dataOffset;
  stream3D.dataLength = s->dataLength;
  stream3D.objNum = s->objNum;
  stream3D.gen = s->gen;
  stream3D.decodedSizeHint = s->decodedSizeHint;
  stream3D.plainData = s->plainData;
  stream3D.source = s->source;
  stream3D.sourceOwner = s->sourceOwner;
}

void Annot3D::clear() {
  clearStream();
  PdfAnnot::clear();
}

// ---- RichMedia ----

RichMediaInstance& RichMediaInstance::operator=(RichMediaInstance&& o) noexcept {
  // Without this test a self-assignment would free params and then copy the freed value back.
  if (this != &o) {
    clearByteString(&params);
    kind = o.kind;
    asset = std::move(o.asset);
    params = o.params;
    // params is copied as a plain value and the destructor clears it, so the source must be
    // emptied or both objects would free the same bytes.
    o.params = ByteString();
  }
  return *this;
}

void AnnotRichMedia::parseConfiguration(const PdfObject* item) {
  PdfValue config;
  resolveInto(doc, config.get(), item);
  if (config->kind != KIND_DICT) return;
  // Stays for a missing Subtype or one not in the list; the instances are still recorded.
  int32_t kind = RICH_MEDIA_OTHER;
  PdfValue subtype;
  resolveInto(doc, subtype.get(), dictFind(config->dict, "Subtype"));
  if (subtype->kind == KIND_NAME && subtype->name != nullptr) {
    // The index becomes the kind, so the order must match the RICH_MEDIA_ values: "Flash" at index
    // 2 is RICH_MEDIA_FLASH.
    const char* kinds[] = {"Video", "Sound", "Flash", "3D"};
    for (int32_t k = 0; k < 4; ++k)
      if (std::strcmp(subtype->name, kinds[k]) == 0) kind = k;
  }
  PdfValue list;
  resolveInto(doc, list.get(), dictFind(config->dict, "Instances"));
  if (list->kind != KIND_ARRAY) return;
  for (int32_t i = 0; i < list->array->count; ++i) {
    PdfValue inst;
    resolveInto(doc, inst.get(), &list->array->items[i]);
    // Items that are not dictionaries are skipped, so a position in instances need not match the
    // position in the file's array.
    if (inst->kind != KIND_DICT) continue;
    RichMediaInstance record;
    record.kind = kind;
    record.asset.reset(new FileSpec());
    record.asset->load(doc, dictFind(inst->dict, "Asset"));
    PdfValue params;
    resolveInto(doc, params.get(), dictFind(inst->dict, "Params"));
    if (params->kind == KIND_DICT) {
      PdfValue vars;
      resolveInto(doc, vars.get(), dictFind(params->dict, "FlashVars"));
      // FlashVars may be a string, copied directly, or a stream, decoded up to kMaxFlashVars
      // bytes. If reading or copying fails, the instance is still recorded.
      if (vars->kind == KIND_STRING) {
        (void)setByteString(&record.params, vars->bytes, vars->length);
      } else if (vars->kind == KIND_STREAM) {
        std::unique_ptr<StreamFilter> reader(doc->openStreamReader(vars->stream));
        int32_t length = 0;
        MemBlock<uint8_t> data(reader != nullptr ? readStreamFully(reader.get(), kMaxFlashVars, &length) : nullptr);
        if (data) (void)setByteString(&record.params, data.get(), length);
      }
    }
    // When the list cannot grow, the rest of this configuration is given up and the instances
    // already added stay.
    if (!instances.append(std::move(record))) return;
  }
}

void AnnotRichMedia::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  PdfValue content, settings;
  resolveInto(doc, content.get(), dictFind(dict, "RichMediaContent"));
  resolveInto(doc, settings.get(), dictFind(dict, "RichMediaSettings"));
  int32_t activation = 0;
  if (settings->kind == KIND_DICT) {
    PdfValue act;
    resolveInto(doc, act.get(), dictFind(settings->dict, "Activation"));
    // The configuration is not resolved, because the reference itself is what identifies it: its
    // object number is compared with the items of Configurations below.
    const PdfObject* cfg = act->kind == KIND_DICT ? dictFind(act->dict, "Configuration") : nullptr;
    if (cfg != nullptr && cfg->kind == KIND_REF) activation = cfg->objNum;
  }
  if (content->kind != KIND_DICT) return;
  PdfValue assetTree, configs;
  resolveInto(doc, assetTree.get(), dictFind(content->dict, "Assets"));
  resolveInto(doc, configs.get(), dictFind(content->dict, "Configurations"));
  // Both the assets and at least one configuration are needed. Returning here, before the clear,
  // leaves an earlier tree in place.
  if (assetTree->kind != KIND_DICT || configs->kind != KIND_ARRAY || configs->array->count == 0) return;
  assets.clear();  // a reload replaces the tree
  assets.loadNode(doc, assetTree->dict);
  for (int32_t i = 0; i < configs->array->count; ++i) {
    const PdfObject* item = &configs->array->items[i];
    // With Activation naming object 12 and Configurations holding references to objects 10 and 12,
    // activeConfig becomes 1. If nothing matches it keeps its value.
    if (item->kind == KIND_REF && item->objNum == activation) activeConfig = i;
    parseConfiguration(item);
  }
}

void AnnotRichMedia::clear() {
  instances.clear();
  PdfAnnot::clear();
}

}  // namespace vex
