// Annotations that carry media for the application to play or extract:
// Sound (its sound stream and sample format), Movie (the movie file), Screen
// (its rendition action), 3D (the 3D stream) and RichMedia (the asset name
// tree and content instances, whose assets can be saved to files).
#pragma once

#include <cstdint>
#include <memory>

#include "annots/pdf_annot.h"
#include "base/grow_array.h"
#include "document/navigation/action.h"
#include "document/navigation/name_tree.h"

namespace vex {

// Sample encodings of a sound stream (E).
enum : int32_t {
  SOUND_RAW = 0,
  SOUND_SIGNED = 1,
  SOUND_MULAW = 2,
  SOUND_ALAW = 3,
};

class AnnotSound : public PdfAnnot {
 public:
  AnnotSound() : PdfAnnot(ANNOT_SOUND) {}
  ~AnnotSound() override { clearValue(&sound); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  bool exportable() const override { return false; }

  PdfObject sound;     // Sound, resolved (normally a stream)
  int32_t rate = 0;    // R, samples per second
  int32_t channels = 1;
  int32_t bits = 8;
  int32_t encoding = SOUND_RAW;  // kept across reloads that give no E
};

class AnnotMovie : public AnnotWithoutTexts {
 public:
  AnnotMovie() : AnnotWithoutTexts(ANNOT_MOVIE) {}
  ~AnnotMovie() override { fileSpec.clear(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;

  FileSpec fileSpec;  // F of Movie, only when it is a dictionary
};

class AnnotScreen : public AnnotWithoutTexts {
 public:
  AnnotScreen() : AnnotWithoutTexts(ANNOT_SCREEN) {}
  ~AnnotScreen() override;
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // For a Rendition action: the first non-empty file name its media clip
  // gives, and the clip's embedded stream; null otherwise.
  const ByteString* getMediaFileName() const;
  const PdfStream* getMediaStream() const;

  std::unique_ptr<Action> action;  // A
};

class Annot3D : public AnnotWithoutTexts {
 public:
  Annot3D() : AnnotWithoutTexts(ANNOT_3D) { clearStream(); }
  ~Annot3D() override { clearStream(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;

  // 3DD (or the 3DD of a 3D reference dictionary): the dictionary copied,
  // the data's place taken over. An empty dictionary when there is none.
  PdfStream stream3D;

 private:
  void clearStream();
};

// RichMedia content kinds (the Subtype of an instance's configuration).
enum : int32_t {
  RICH_MEDIA_OTHER = -1,
  RICH_MEDIA_VIDEO = 0,
  RICH_MEDIA_SOUND = 1,
  RICH_MEDIA_FLASH = 2,
  RICH_MEDIA_3D = 3,
};

struct RichMediaInstance {
  int32_t kind = RICH_MEDIA_OTHER;
  std::unique_ptr<FileSpec> asset;  // Asset
  ByteString params;                // Params /FlashVars

  RichMediaInstance() = default;
  ~RichMediaInstance() { clearByteString(&params); }
  RichMediaInstance(RichMediaInstance&& o) noexcept : kind(o.kind), asset(std::move(o.asset)), params(o.params) {
    o.params = ByteString();
  }
  RichMediaInstance& operator=(RichMediaInstance&& o) noexcept;
  RichMediaInstance(const RichMediaInstance&) = delete;
  RichMediaInstance& operator=(const RichMediaInstance&) = delete;
};

class AnnotRichMedia : public PdfAnnot {
 public:
  // FlashVars streams are read up to this many bytes.
  static constexpr int32_t kMaxFlashVars = 0x100000;

  AnnotRichMedia() : PdfAnnot(ANNOT_RICH_MEDIA) {}
  ~AnnotRichMedia() override { instances.clear(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  bool exportable() const override { return false; }

  // The embedded file (a stream) of the asset found by its key's bytes,
  // else by its decoded text, resolved into *stream; false (and *stream
  // null) for a missing asset or one without an embedded stream. The
  // application interface writes it to the file the application names.
  bool findAsset(const ByteString* key, PdfObject* stream);
  // The same with the asset found by its name as UTF-16 text.
  bool findAssetByName(const uint16_t* name, PdfObject* stream);

  int32_t activeConfig = 0;  // kept across reloads that name none
  NameTree assets;
  GrowArray<RichMediaInstance> instances;

 private:
  bool assetFile(const PdfObject* value, PdfObject* stream);
  void parseConfiguration(const PdfObject* item);
};

}  // namespace vex
