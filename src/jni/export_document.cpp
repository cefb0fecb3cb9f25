// Document lifecycle exports: open from a path, a byte array or a Java
// stream (with a password or a certificate), create, the open flag, the
// cache file, the font delegate, the linearization status and close.
#include <memory>
#include <new>

#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "base/mem.h"
#include "document/pages/pdf_page.h"
#include "jni/binding_state.h"
#include "jni/engine_instance.h"
#include "jni/font_delegate.h"
#include "jni/import_session.h"
#include "jni/java_stream.h"
#include "jni/jni_support.h"
#include "jni/page_release.h"
#include "security/pubkey_security_handler.h"
#include "security/standard_security_handler.h"
#include "viewer/vn_block.h"
#include "viewer/vn_cache.h"
#include "viewer/vn_page.h"

using namespace vex;

namespace {

// What an open builds before the document exists; whatever is left here
// when the open fails is released after the document.
struct OpenParts {
  std::unique_ptr<IoStream> reader;
  MemBlock<uint8_t> copy;
  std::unique_ptr<SecurityHandler> handler;
  bool writable = false;
};

// Releases a document and what its open made, the document first (nothing
// in its teardown reads the stream or the handler).
void destroyDocument(DocHandle* doc) {
  IoStream* reader = doc->readerStream;
  SecurityHandler* handler = doc->securityHandler;
  uint8_t* copy = doc->memoryCopy;
  FontProvider* fonts = doc->fontDelegate;
  doc->close();
  delete doc;
  delete reader;
  delete handler;
  memFree(copy);
  delete fonts;
}

jlong finishOpen(OpenParts& parts, bool create) {
  DocHandle* doc = new (std::nothrow) DocHandle;
  if (doc == nullptr) return 0;
  int code;
  if (create) {
    doc->create(parts.reader.get());
    code = doc->loadCatalog(&bindingEngine()) != 0 ? OPEN_CODE_DAMAGED : OPEN_CODE_OK;
  } else {
    code = openDocumentCode(doc, parts.reader.get(), parts.handler.get(), &bindingEngine(),
                            gOpenFlag.load(std::memory_order_acquire));
  }
  if (code != OPEN_CODE_OK) {
    destroyDocument(doc);
    return code;
  }
  doc->readerStream = parts.reader.release();
  doc->memoryCopy = parts.copy.release();
  doc->securityHandler = parts.handler.release();
  doc->writable = parts.writable ? 1 : 0;
  return registerRootHandle(doc, handleType<DocHandle>());
}

std::unique_ptr<SecurityHandler> passwordHandler(JNIEnv* env, jstring password) {
  // The copy is wiped when it goes; the handler wipes its own after the open.
  JavaUtf8 pw(env, password, true);
  return std::make_unique<StandardSecurityHandler>(reinterpret_cast<const uint8_t*>(pw.get()), pw.length());
}

// Null when the certificate path or its password is missing; a file that
// cannot be read gives a handler without a certificate.
std::unique_ptr<SecurityHandler> certificateHandler(JNIEnv* env, jstring certPath, jstring certPassword) {
  JavaUtf8 path(env, certPath);
  JavaUtf8 pw(env, certPassword, true);
  if (path.get() == nullptr || pw.get() == nullptr) return nullptr;
  FileStream file(path.get(), 1);
  return std::make_unique<PubKeySecurityHandler>(file.file != nullptr ? &file : nullptr, pw.get());
}

// A file opened for reading and writing, else for reading only.
bool openFileReader(JNIEnv* env, jstring path, OpenParts& parts) {
  JavaUtf8 p(env, path);
  if (p.get() == nullptr) return false;
  auto file = std::make_unique<FileStream>();
  parts.writable = file->open(p.get(), 3) == 0;
  if (!parts.writable && file->open(p.get(), 1) != 0) return false;
  parts.reader = std::move(file);
  return true;
}

// 1 ok, 0 the bytes could not be copied.
bool copyByteArray(JNIEnv* env, jbyteArray data, OpenParts& parts) {
  const jsize n = env->GetArrayLength(data);
  if (javaFailed(env) || n < 0 || !parts.copy.allocate(static_cast<size_t>(n))) return false;
  env->GetByteArrayRegion(data, 0, n, reinterpret_cast<jbyte*>(parts.copy.get()));
  if (javaFailed(env)) return false;
  parts.reader = std::make_unique<MemoryStream>(parts.copy.get(), n);
  return true;
}

bool javaStreamReader(JNIEnv* env, jobject stream, OpenParts& parts) {
  auto s = std::make_unique<JavaStream>(env, stream);
  if (!s->valid()) return false;
  parts.writable = s->writeable();
  parts.reader = std::move(s);
  return true;
}

jlong openWithPassword(JNIEnv* env, OpenParts& parts, jstring password) {
  parts.handler = passwordHandler(env, password);
  return finishOpen(parts, false);
}

jlong openWithCertificate(JNIEnv* env, OpenParts& parts, jstring certPath, jstring certPassword) {
  parts.handler = certificateHandler(env, certPath, certPassword);
  if (!parts.handler) return OPEN_CODE_NO_FILE;
  return finishOpen(parts, false);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Document_setOpenFlag(JNIEnv*, jclass, jint flag) {
  gOpenFlag.store(flag, std::memory_order_release);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_open(JNIEnv* env, jclass, jstring path, jstring password) {
  OpenParts parts;
  if (path == nullptr || !openFileReader(env, path, parts)) return OPEN_CODE_NO_FILE;
  return openWithPassword(env, parts, password);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_openWithCert(JNIEnv* env, jclass, jstring path,
                                                                  jstring certPath, jstring certPassword) {
  OpenParts parts;
  if (path == nullptr || !openFileReader(env, path, parts)) return OPEN_CODE_NO_FILE;
  return openWithCertificate(env, parts, certPath, certPassword);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_openMem(JNIEnv* env, jclass, jbyteArray data,
                                                             jstring password) {
  OpenParts parts;
  if (data == nullptr) return OPEN_CODE_NO_FILE;
  if (!copyByteArray(env, data, parts)) return 0;
  return openWithPassword(env, parts, password);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_openMemWithCert(JNIEnv* env, jclass, jbyteArray data,
                                                                     jstring certPath, jstring certPassword) {
  OpenParts parts;
  if (data == nullptr) return OPEN_CODE_NO_FILE;
  if (!copyByteArray(env, data, parts)) return 0;
  return openWithCertificate(env, parts, certPath, certPassword);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_openStream(JNIEnv* env, jclass, jobject stream,
                                                                jstring password) {
  OpenParts parts;
  if (stream == nullptr || !javaStreamReader(env, stream, parts)) return OPEN_CODE_NO_FILE;
  return openWithPassword(env, parts, password);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_openStreamWithCert(JNIEnv* env, jclass, jobject stream,
                                                                        jstring certPath, jstring certPassword) {
  OpenParts parts;
  if (stream == nullptr || !javaStreamReader(env, stream, parts)) return OPEN_CODE_NO_FILE;
  return openWithCertificate(env, parts, certPath, certPassword);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_create(JNIEnv* env, jclass, jstring path) {
  JavaUtf8 p(env, path);
  if (p.get() == nullptr) return OPEN_CODE_NO_FILE;
  OpenParts parts;
  auto file = std::make_unique<FileStream>();
  if (file->open(p.get(), 15) != 0) return OPEN_CODE_NO_FILE;
  parts.reader = std::move(file);
  parts.writable = true;
  parts.handler = std::make_unique<StandardSecurityHandler>(nullptr, 0);
  return finishOpen(parts, true);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_createForStream(JNIEnv* env, jclass, jobject stream) {
  OpenParts parts;
  if (stream == nullptr || !javaStreamReader(env, stream, parts) || !parts.writable) return OPEN_CODE_NO_FILE;
  parts.handler = std::make_unique<StandardSecurityHandler>(nullptr, 0);
  return finishOpen(parts, true);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setCache(JNIEnv* env, jclass, jlong doc, jstring path) {
  auto d = fromHandle<DocHandle>(doc);
  if (d == nullptr) return JNI_FALSE;
  JavaUtf8 p(env, path);
  return p.get() != nullptr && d->core.openCacheFile(p.get()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Document_setFontDel(JNIEnv* env, jclass, jlong doc, jobject delegate) {
  auto d = fromHandle<DocHandle>(doc);
  if (d == nullptr) return 0;
  if (delegate == nullptr) {
    // The reference stays until close; the engine stops asking now.
    d->core.fontProvider = nullptr;
    return 0;
  }
  if (d->fontDelegate == nullptr) d->fontDelegate = new (std::nothrow) FontDelegate;
  auto* fd = static_cast<FontDelegate*>(d->fontDelegate);
  if (fd == nullptr || !fd->set(env, delegate)) {
    d->core.fontProvider = nullptr;
    return 0;
  }
  d->core.fontProvider = fd;
  return 1;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Document_getLinearizedStatus(JNIEnv*, jclass, jlong doc) {
  auto d = fromHandle<DocHandle>(doc);
  return d != nullptr ? d->linearization : 0;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Document_close(JNIEnv*, jclass, jlong doc) {
  // From here every call on the document or on what it gave out answers its
  // failure value; renders already running are asked to stop, and the
  // document goes once the calls that began before have returned. Pages
  // still open give back what they hold of it and stay closable, and so do
  // viewer pages, cells and blocks, whose memory the application frees.
  static const HandleType closable[] = {handleType<PageHandle>(), handleType<ImportSession>(),
                                        handleType<VNPage>(), handleType<VNCache>(), handleType<VNBlock>()};
  static const RootClose how = {
      [](void* object, HandleType type) {
        std::atomic<int32_t>* word = nullptr;
        if (type == handleType<PageHandle>()) word = &static_cast<PageHandle*>(object)->status;
        if (type == handleType<VNCache>()) word = &static_cast<VNCache*>(object)->cancel;
        if (type == handleType<VNBlock>()) word = &static_cast<VNBlock*>(object)->cancel;
        if (word != nullptr) word->fetch_or(RENDER_CANCELLED, std::memory_order_acq_rel);
      },
      closable, 5,
      [](void* object, HandleType type) {
        if (type == handleType<PageHandle>()) releasePageHandle(static_cast<PageHandle*>(object));
        if (type == handleType<ImportSession>()) dropImportSession(static_cast<ImportSession*>(object));
        if (type == handleType<VNPage>()) detachViewerPage(static_cast<VNPage*>(object));
        if (type == handleType<VNCache>()) detachCell(static_cast<VNCache*>(object));
        if (type == handleType<VNBlock>()) detachBlock(static_cast<VNBlock*>(object));
      },
      [](void* d) { destroyDocument(static_cast<DocHandle*>(d)); }};
  closeRootHandle(doc, handleType<DocHandle>(), &how);
}

}  // extern "C"
