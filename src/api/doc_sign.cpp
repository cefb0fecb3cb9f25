#include "api/doc_sign.h"

#include <cstring>
#include <memory>

#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/doc_save.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/pages/form_xobject.h"
#include "editing/page_annots.h"
#include "forms/acro_form.h"
#include "forms/form_field.h"
#include "forms/signature_record.h"
#include "forms/signature_verify.h"
#include "security/certificate.h"
#include "security/encryptor.h"
#include "security/security_handler.h"
#include "writer/incremental_save.h"
#include "writer/signature_bytes.h"
#include "writer/signature_staging.h"

namespace vex {

namespace {

// A PKCS#12 file larger than this is no signing identity.
constexpr int64_t kMaxIdentityBytes = 16 << 20;

// The loaded identity and the reserve its signatures fit in.
struct SigningIdentity {
  CertBundle* bundle = nullptr;
  int32_t reserve = 0;
  SigningIdentity() = default;
  ~SigningIdentity() { freeCertBundle(bundle); }
  SigningIdentity(const SigningIdentity&) = delete;
  SigningIdentity& operator=(const SigningIdentity&) = delete;
};

struct BioHolder {
  MemoryBio* bio = newMemoryBio();
  ~BioHolder() { memoryBioFree(bio); }
};

struct SizedHolder {
  SizedBuffer* buffer = nullptr;
  ~SizedHolder() { freeSizedBuffer(buffer); }
};

// Loads the identity and signs a few bytes with it, so that the reserve is
// known to hold its signatures before anything of the document changes.
int32_t loadIdentity(IoStream* stream, const char* password, SigningIdentity* out) {
  const int64_t size = stream->getSize();
  if (size <= 0 || size > kMaxIdentityBytes) return SIGN_BAD_IDENTITY;
  SizedHolder image;
  image.buffer = newSizedBuffer(static_cast<int32_t>(size));
  if (image.buffer == nullptr || stream->seek(SEEK_FROM_START, 0) == 0 ||
      stream->read(image.buffer->bytes(), size) != size) {
    return SIGN_BAD_IDENTITY;
  }
  out->bundle = loadPkcs12(image.buffer, password);
  if (out->bundle == nullptr) return SIGN_BAD_IDENTITY;
  BioHolder trial;
  static const char kTrial[] = "a trial of the signing identity";
  if (trial.bio == nullptr || memoryBioWrite(trial.bio, kTrial, sizeof kTrial - 1) != sizeof kTrial - 1) {
    return SIGN_NO_SIGNATURE;
  }
  SizedHolder der;
  der.buffer = signDetached(out->bundle, trial.bio);
  if (der.buffer == nullptr) return SIGN_NO_SIGNATURE;
  out->reserve = reserveForTrial(signatureReserve(size), der.buffer->length);
  return out->reserve > 0 ? SIGN_DONE : SIGN_NO_SIGNATURE;
}

// Info must be absent (it is made by the save) or a dictionary.
bool infoUsable(DocHandle* h) {
  const PdfObject& info = h->core.info;
  if (info.kind == KIND_NULL || info.kind == KIND_DICT) return true;
  if (info.kind != KIND_REF) return false;
  PdfValue loaded;
  h->core.getIndirectObject(loaded.get(), info.objNum, info.gen);
  return loaded->kind == KIND_DICT;
}

// ModDate becomes the signing time of the signature dictionary.
bool setInfoModDate(PdfDocument* doc, const char* date) {
  const int32_t n = static_cast<int32_t>(std::strlen(date));
  if (doc->info.kind == KIND_DICT && doc->info.dict != nullptr) {
    return dictSetString(doc->info.dict, "ModDate", date, n);
  }
  if (doc->info.kind != KIND_REF) return false;
  PdfValue info;
  doc->getIndirectObject(info.get(), doc->info.objNum, doc->info.gen);
  return info->kind == KIND_DICT && dictSetString(info->dict, "ModDate", date, n) &&
         storeDictCopy(doc, doc->info.objNum, doc->info.gen, info->dict);
}

// Whether the catalog names an AcroForm dictionary.
bool hasAcroForm(DocHandle* h) {
  if (h->catalog.kind != KIND_DICT) return false;
  const PdfObject* entry = dictFind(h->catalog.dict, "AcroForm");
  if (entry == nullptr) return false;
  PdfValue form;
  resolveInto(&h->core, form.get(), entry);
  return form->kind == KIND_DICT;
}

// The signature field a widget annotation shows (the field it is, or whose
// widget it is), or null.
FormField* widgetSignatureField(AcroForm* form, PdfAnnotBase* widget) {
  if (widget->annotType() != ANNOT_WIDGET) return nullptr;
  FormField* field = nullptr;
  if (FormFieldBase* linked = widget->widgetField()) {
    field = static_cast<FormField*>(linked);  // every field the form hands out
  } else if (widget->annotObjNum() > 0) {
    field = form->findFieldByRef(widget->annotObjNum());
  }
  return field != nullptr && field->kind == FIELD_KIND_SIGNATURE ? field : nullptr;
}

// The signature dictionary as it now stands in the file: the copy the
// writer kept, with the final ByteRange and Contents.
bool signedDictionary(const SignaturePlaceholder& ph, const int64_t range[4], const SizedBuffer* der,
                      int32_t reserve, PdfObject* out) {
  PdfDict* d = setDictValue(out);
  if (d == nullptr || !copyDict(d, &ph.dict)) return false;
  PdfValue array;
  PdfArray* a = setArrayValue(array.get());
  bool ok = a != nullptr;
  for (int i = 0; i < 4 && ok; ++i) {
    ok = range[i] <= INT32_MAX ? arrayAppendInt(a, static_cast<int32_t>(range[i]))
                               : arrayAppendReal(a, static_cast<Fixed26>(range[i]) << 26);
  }
  ok = ok && dictSet(d, "ByteRange", array.get());
  if (!ok) return false;
  dictReserveContents(d, reserve);
  PdfObject* contents = dictFind(d, "Contents");
  if (contents == nullptr || contents->kind != KIND_STRING || contents->length != reserve) return false;
  std::memcpy(contents->bytes, der->bytes(), static_cast<size_t>(der->length));
  return true;
}

// Everything after the changes of the form: the save through a staging
// stream, ByteRange, the signature and Contents, the file appended once.
// The caller holds the mutex. field (may be null) gets the signed V.
int32_t writeSigned(DocHandle* h, SigningIdentity* id, const SignatureFieldInfo& info, FormField* field) {
  PdfDocument* core = &h->core;
  IoStream* file = core->reader;
  if (file == nullptr) return SIGN_SAVE_FAILED;
  StagedAppendStream staged(file, core->fileLength);
  core->reader = &staged;
  struct ReaderBack {
    PdfDocument* core;
    IoStream* file;
    ~ReaderBack() { core->reader = file; }
  } back{core, file};

  if (!prepareIncrementalSave(h)) return SIGN_SAVE_FAILED;
  if (info.dateText != nullptr) (void)setInfoModDate(core, info.dateText);
  std::unique_ptr<EncryptorBase> encryptor;
  if (core->securityFilter[0] != 0 && core->security != nullptr) encryptor.reset(core->security->createEncryptor());
  SignaturePlaceholder ph;
  ph.objNum = info.signatureReference.objNum;
  ph.gen = info.signatureReference.gen;
  struct DictBack {
    PdfDict* d;
    ~DictBack() { clearDict(d); }
  } dictBack{&ph.dict};
  if (writeIncrementalUpdate(h, encryptor.get(), &ph) != SAVE_DONE) return SIGN_SAVE_FAILED;

  // The update is committed in memory from here: it reaches the file in
  // every case, signed or (when no signature could be made) with its zero
  // reserve, so that the document and its file agree.
  const int64_t base = staged.baseOffset;
  int64_t range[4] = {0, 0, 0, 0};
  bool ok = ph.slots.contentsPos >= 0 && ph.slots.byteRangePos >= 0 &&
            signatureByteRange(ph.slots.contentsPos + base, id->reserve, staged.getSize() + base, range) &&
            writeByteRangeValue(&staged, ph.slots.byteRangePos + base, range);
  SizedHolder der;
  if (ok) {
    BioHolder bio;
    ok = bio.bio != nullptr && copyFileBytes(&staged, 0, range[1], bio.bio) &&
         copyFileBytes(&staged, range[2], range[3], bio.bio);
    if (ok) der.buffer = signDetached(id->bundle, bio.bio);
    ok = der.buffer != nullptr && der.buffer->length <= id->reserve &&
         writeSignatureContents(&staged, ph.slots.contentsPos + base, id->reserve, der.buffer);
  }
  if (!staged.commit()) return SIGN_SAVE_FAILED;
  if (!ok) return SIGN_NO_SIGNATURE;
  if (field != nullptr) {
    PdfValue v;
    if (signedDictionary(ph, range, der.buffer, id->reserve, v.get())) {
      clearValue(&field->value);
      v.moveTo(&field->value);
    }
    (void)field->reloadSignature();
  }
  return SIGN_DONE;
}

// The last checks of both operations: Info usable (-3), the identity
// loaded and tried (-5, -6).
int32_t checkInfoAndIdentity(DocHandle* h, IoStream* identity, const char* password, SigningIdentity* id) {
  if (!infoUsable(h)) return SIGN_BAD_INFO;
  return loadIdentity(identity, password, id);
}

// Frees the signing time text the form made.
struct DateBack {
  SignatureFieldInfo* info;
  ~DateBack() { memFree(info->dateText); }
};

// The appearance form's stream, or {0, 0} for none.
ObjectRef appearanceRef(const FormXObject* appearance) {
  if (appearance == nullptr || appearance->value.kind != KIND_STREAM || appearance->value.stream == nullptr ||
      appearance->value.stream->objNum <= 0) {
    return ObjectRef{0, 0};
  }
  return ObjectRef{appearance->value.stream->objNum, appearance->value.stream->gen};
}

}  // namespace

int32_t signField(DocHandle* doc, PdfAnnotBase* widget, FormXObject* appearance, IoStream* identity,
                  const char* password, const SignTexts& texts) {
  if (doc == nullptr || widget == nullptr || identity == nullptr || password == nullptr) return SIGN_MISSING_ARGUMENT;
  MutexHold hold(&doc->mutex);
  // Every check before the first change: a refusal leaves the document as
  // it was.
  AcroForm* form = hasAcroForm(doc) ? doc->getForm() : nullptr;
  if (form == nullptr) return SIGN_NO_FIELD;
  FormField* field = widgetSignatureField(form, widget);
  if (field == nullptr || field->isSigned()) return SIGN_NO_FIELD;
  SigningIdentity id;
  const int32_t ready = checkInfoAndIdentity(doc, identity, password, &id);
  if (ready != SIGN_DONE) return ready;

  if (!form->setSigFlags(1)) return SIGN_NO_FIELD;
  SignatureFieldInfo info;
  DateBack dateBack{&info};
  if (!field->buildSignatureValue(&info, id.reserve, texts.name, texts.reason, texts.location, texts.contact)) {
    return SIGN_NO_FIELD;
  }
  const ObjectRef shown = appearanceRef(appearance);
  if (shown.objNum > 0) (void)static_cast<PdfAnnot*>(widget)->setNormalAppearance(shown.objNum, shown.gen);
  return writeSigned(doc, &id, info, field);
}

int32_t signPage(DocHandle* doc, PdfPage* page, FormXObject* appearance, const FixedRect& rect, IoStream* identity,
                 const char* password, const SignTexts& texts) {
  if (doc == nullptr || page == nullptr || identity == nullptr || password == nullptr) return SIGN_MISSING_ARGUMENT;
  MutexHold hold(&doc->mutex);
  // Every check before the first change: a refusal leaves the document as
  // it was. Without an AcroForm one is made in the catalog, which must then
  // be a dictionary.
  if (!hasAcroForm(doc) && (doc->catalog.kind != KIND_DICT || doc->core.root.kind != KIND_REF)) return SIGN_NO_FIELD;
  AcroForm* form = doc->getForm();
  if (form == nullptr) return SIGN_NO_FIELD;
  SigningIdentity id;
  const int32_t ready = checkInfoAndIdentity(doc, identity, password, &id);
  if (ready != SIGN_DONE) return ready;

  if (!form->setSigFlags(1)) return SIGN_NO_FIELD;
  SignatureFieldInfo info;
  DateBack dateBack{&info};
  if (!form->buildSignatureField(&info, id.reserve, texts.name, texts.reason, texts.location, texts.contact) ||
      !addSignatureWidget(page, ObjectRef{info.fieldReference.objNum, info.fieldReference.gen},
                          appearanceRef(appearance), rect)) {
    return SIGN_NO_FIELD;
  }
  return writeSigned(doc, &id, info, form->findFieldByRef(info.fieldReference.objNum));
}

}  // namespace vex
