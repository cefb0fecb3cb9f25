/*
 * Makes annotations that carry files: an attachment with an icon, and a rich media annotation with
 * a poster image, a media file and an optional player. Both test their input first, then store the
 * objects the annotation will refer to, and link the annotation to the page as the last step that
 * can fail. Each new object is recorded in a MadeObjects as soon as it exists, and commit is
 * called once the page has accepted the annotation. A return before that point lets the destructor
 * undo what was stored. For rich media the order is form, filespecs, instances, configuration,
 * annotation, since each later object names earlier ones.
 */
#include "editing/annot_create_media.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_string.h"
#include "base/pdf_value.h"
#include "document/create/embedded_file.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/annot_stamp_create.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// The third component of an attachment's colour, 0x2020202 / 2^26 (about
// 0.50196, 128/255).
constexpr Fixed26 kAttachmentBlue = 33686018;

// Whether the file at path can be opened and embedded: a regular file within
// the embedding limit (anything else that opens, a pipe say, is tried).
bool canEmbed(const char* path) {
  if (path == nullptr || path[0] == 0) return false;
  struct stat st;
  // Directories are refused by type because on some platforms fopen opens one for reading without
  // complaint, and the failure would come only when it is read.
  if (stat(path, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (S_ISREG(st.st_mode) && st.st_size > kMaxEmbeddedFileBytes) return false;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// The objects a creation has made so far. Unless the creation commits, each
// is stored as null at the end, so that a refused creation leaves nothing
// of its files for a save to write.
class MadeObjects {
 public:
  explicit MadeObjects(PdfDocument* doc) : doc_(doc) {}
  // A copy would carry its own committed_ flag, and its destructor could null objects that the
  // original had committed.
  MadeObjects(const MadeObjects&) = delete;
  MadeObjects& operator=(const MadeObjects&) = delete;
  ~MadeObjects() {
    if (committed_) return;
    for (const ObjectRef& r : made_) {
      // The object number stays in use but now yields null, so a reference to it that is left
      // somewhere still resolves. A destructor cannot report a failed store, hence the dropped
      // result.
      PdfObject null;
      (void)storeObjectCopy(doc_, r.objNum, r.gen, &null);
    }
  }
  void add(ObjectRef r) {
    // A reference with no object is skipped, so callers can record a result first and test it
    // afterwards.
    if (r.objNum > 0) made_.push_back(r);
  }
  // A filespec and the embedded-file stream it names.
  void addFileSpec(ObjectRef filespec) {
    if (filespec.objNum <= 0) return;
    add(filespec);
    // The creator returns the filespec's reference alone, so the stream's is found by reading the
    // filespec back and following EF, then F. The filespec is recorded before this lookup and is
    // undone even if the lookup finds nothing.
    PdfValue v;
    doc_->getIndirectObject(v.get(), filespec.objNum, filespec.gen);
    const PdfObject* ef = v->kind == KIND_DICT ? dictFind(v->dict, "EF") : nullptr;
    const PdfObject* f = ef != nullptr && ef->kind == KIND_DICT ? dictFind(ef->dict, "F") : nullptr;
    if (f != nullptr && f->kind == KIND_REF) add({f->objNum, f->gen});
  }
  void commit() { committed_ = true; }

 private:
  PdfDocument* doc_;
  std::vector<ObjectRef> made_;
  bool committed_ = false;
};

bool isStreamObject(PdfDocument* doc, ObjectRef ref) {
  if (ref.objNum <= 0) return false;
  PdfValue v;
  doc->getIndirectObject(v.get(), ref.objNum, ref.gen);
  return v->kind == KIND_STREAM;
}

bool setString(PdfDict* d, const char* key, const std::string& text) {
  return text.size() <= INT32_MAX && dictSetString(d, key, text.data(), static_cast<int32_t>(text.size()));
}

bool appendString(PdfArray* a, const ByteString& text) {
  // A string without bytes is passed as a pointer to an empty literal, so the callee gets no null
  // pointer.
  return arrayAppendString(a, text.bytes != nullptr ? text.bytes : reinterpret_cast<const uint8_t*>(""),
                           text.length);
}

// Stores value as a new object: its reference, {0, 0} when that failed.
ObjectRef storeNew(PdfDocument* doc, PdfValue* value, MadeObjects* made) {
  // The reference is recorded only once the value is stored; a failed store leaves nothing in made
  // to undo.
  const ObjectRef ref = takeNewObject(doc);
  if (ref.objNum == 0 || !storeNewObject(doc, ref, value->get())) return {0, 0};
  made->add(ref);
  return ref;
}

// The embedded files of one rich media annotation and the names they were given. The struct owns
// both names and frees them at its end, so it must outlive storeConfiguration and
// setRichMediaTrees, which read them.
struct RichMediaFiles {
  ObjectRef media;
  ByteString mediaName;
  ObjectRef player;  // {0, 0}: none
  ByteString playerName;
  ~RichMediaFiles() {
    clearByteString(&mediaName);
    clearByteString(&playerName);
  }
};

// The configuration (and the instances array it names) as new objects.
ObjectRef storeConfiguration(PdfDocument* doc, const RichMediaFiles& files, const char* subtype,
                             MadeObjects* made) {
  PdfDict instance;
  // With a player, the instance runs the player, and the media file is handed to it by name below;
  // without one, the media file is the asset itself.
  const ObjectRef asset = files.player.objNum != 0 ? files.player : files.media;
  bool ok = dictSetName(&instance, "Type", "RichMediaInstance") && dictSetName(&instance, "Subtype", subtype) &&
            dictSetRef(&instance, "Asset", asset.objNum, asset.gen);
  if (ok && files.player.objNum != 0) {
    // A media file named clip.mp4 gives source=clip.mp4&volume=1.00. The name comes from the same
    // mediaName that keys the file in Assets, so the player's lookup and the stored key agree.
    std::string vars = "source=";
    vars.append(reinterpret_cast<const char*>(files.mediaName.bytes), static_cast<size_t>(files.mediaName.length));
    vars += "&volume=1.00";
    PdfDict params;
    ok = dictSetName(&params, "Type", "RichMediaParams") && setString(&params, "FlashVars", vars) &&
         dictSetDict(&instance, "Params", &params);
  }
  PdfValue instances;
  PdfArray* list = setArrayValue(instances.get());
  PdfObject item;
  PdfDict* itemDict = setDictValue(&item);
  ok = ok && list != nullptr && itemDict != nullptr && copyDict(itemDict, &instance) && arrayAppend(list, &item);
  // item is a bare PdfObject and has to be cleared by hand, on failure too. That is why the steps
  // above lower ok and do not return early.
  clearValue(&item);
  // The array is stored before the configuration is built, because the configuration needs its
  // object number.
  const ObjectRef instancesRef = ok ? storeNew(doc, &instances, made) : ObjectRef{0, 0};
  if (instancesRef.objNum == 0) return {0, 0};
  PdfValue config;
  PdfDict* c = setDictValue(config.get());
  ok = c != nullptr && dictSetName(c, "Type", "RichMediaConfiguration") && dictSetName(c, "Subtype", subtype) &&
       dictSetRef(c, "Instances", instancesRef.objNum, instancesRef.gen);
  return ok ? storeNew(doc, &config, made) : ObjectRef{0, 0};
}

// RichMediaContent and RichMediaSettings into the annotation dictionary.
bool setRichMediaTrees(PdfDict* d, const RichMediaFiles& files, ObjectRef config) {
  // Names holds pairs of a name and a filespec reference: two entries for the media file alone,
  // four with a player.
  PdfArray names;
  bool ok = appendString(&names, files.mediaName) && arrayAppendRef(&names, files.media.objNum, files.media.gen);
  if (files.player.objNum != 0)
    ok = ok && appendString(&names, files.playerName) &&
         arrayAppendRef(&names, files.player.objNum, files.player.gen);
  PdfDict assets, content;
  PdfArray configurations;
  ok = ok && dictSetArray(&assets, "Names", &names) && dictSetName(&content, "Type", "RichMediaContent") &&
       dictSetDict(&content, "Assets", &assets) && arrayAppendRef(&configurations, config.objNum, config.gen) &&
       dictSetArray(&content, "Configurations", &configurations);
  // Activation names the same configuration object that Configurations lists above, so the two
  // places cannot drift apart.
  PdfDict activation, deactivation, settings;
  ok = ok && dictSetName(&activation, "Type", "RichMediaActivation") && dictSetName(&activation, "Condition", "XA") &&
       dictSetRef(&activation, "Configuration", config.objNum, config.gen) &&
       dictSetName(&deactivation, "Type", "RichMediaDeactivation") &&
       dictSetName(&deactivation, "Condition", "XD") && dictSetName(&settings, "Type", "RichMediaSettings") &&
       dictSetDict(&settings, "Activation", &activation) && dictSetDict(&settings, "Deactivation", &deactivation);
  return ok && dictSetDict(d, "RichMediaContent", &content) && dictSetDict(d, "RichMediaSettings", &settings);
}

}  // namespace

const char* attachmentIconName(int32_t icon) {
  // Zero and unknown codes fall to PushPin, so the Name entry gets a value whatever the caller
  // passes.
  switch (icon) {
    case 1:
      return "Graph";
    case 2:
      return "Paperclip";
    case 3:
      return "Tag";
    default:
      return "PushPin";
  }
}

const char* richMediaSubtype(int32_t type) {
  switch (type) {
    case 1:
      return "Sound";
    case 2:
      return "Flash";
    case 3:
      return "3D";
    default:
      return "Video";
  }
}

bool addAnnotAttachment(PdfPage* page, const char* path, const FixedRect& rect, int32_t icon) {
  if (page == nullptr || page->doc == nullptr || !canEmbed(path)) return false;
  PdfDocument* doc = page->doc;
  // The dictionary first: only the embedding and the frame are left to fail.
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  PdfArray color;
  bool ok = d != nullptr &&
            initAnnotDict(page, d, "FileAttachment", uprightRectToUser(page, rect), {0, 0},
                          uprightAnnotFlags(page)) &&
            dictSetName(d, "Name", attachmentIconName(icon)) && arrayAppendReal(&color, FIXED26_ONE) &&
            arrayAppendReal(&color, FIXED26_ONE) && arrayAppendReal(&color, kAttachmentBlue) &&
            dictSetArray(d, "C", &color);
  if (!ok) return false;
  // From here on, a return without commit nulls the filespec and its stream.
  MadeObjects made(doc);
  const ObjectRef filespec = newFileSpec(doc, path);
  made.addFileSpec(filespec);
  if (filespec.objNum == 0 || !dictSetRef(d, "FS", filespec.objNum, filespec.gen)) return false;
  if (addAnnotToPage(page, d, false).objNum == 0) return false;
  made.commit();
  return true;
}

bool addAnnotRichMedia(PdfPage* page, const char* playerPath, const char* mediaPath, const FixedRect& rect,
                       int32_t type, ObjectRef poster) {
  if (page == nullptr || page->doc == nullptr || mediaPath == nullptr) return false;
  PdfDocument* doc = page->doc;
  // An empty player path means no player, the same as null, and is not treated as a file that
  // cannot be opened.
  const bool withPlayer = playerPath != nullptr && playerPath[0] != 0;
  // Every refusal that needs no new object comes before the first file is
  // embedded.
  if (!isStreamObject(doc, poster) || !canEmbed(mediaPath) || (withPlayer && !canEmbed(playerPath))) return false;

  MadeObjects made(doc);
  const FixedRect box = pageRectToUser(page, rect);
  // The corner is mapped as a point of its own, since on a rotated page x0, y0 of rect can land on
  // a different corner of box.
  FixedPoint origin = {rect.x0, rect.y0};
  mapPoint(pageToUserMatrix(page), origin);
  const ObjectRef form = createImageForm(page, poster, box, origin);
  // The poster is not recorded: it belongs to the caller and must survive a refused creation.
  made.add(form);
  if (form.objNum == 0) return false;

  RichMediaFiles files;
  files.media = newFileSpecWithName(doc, mediaPath, &files.mediaName);
  made.addFileSpec(files.media);
  if (files.media.objNum == 0) return false;
  // The zero reference is what storeConfiguration and setRichMediaTrees test to learn that there
  // is no player, so it is set even when the block below is skipped.
  files.player = {0, 0};
  if (withPlayer) {
    files.player = newFileSpecWithName(doc, playerPath, &files.playerName);
    made.addFileSpec(files.player);
    if (files.player.objNum == 0) return false;
  }

  const char* subtype = richMediaSubtype(type);
  const ObjectRef config = storeConfiguration(doc, files, subtype, &made);
  if (config.objNum == 0) return false;
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  const bool ok = d != nullptr && initAnnotDict(page, d, "RichMedia", box, form, ANNOT_F_PRINT) &&
                  setRichMediaTrees(d, files, config);
  if (!ok || addAnnotToPage(page, d, false).objNum == 0) return false;
  // The page now refers to the annotation, so nulling its objects after this point would break it.
  made.commit();
  return true;
}

}  // namespace vex
