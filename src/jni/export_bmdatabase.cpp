// BMDatabase exports: the bookmark database file and the bookmark lists of
// its documents. Keys and names are stored as the VM's modified UTF-8 bytes
// of the Java strings (what existing files hold); names read back from the
// file reach Java decoded to UTF-16, whatever bytes the file holds.
#include <cstring>

#include "jni/jni_support.h"
#include "viewer/bookmark_db.h"

using namespace vex;

namespace {

// The modified UTF-8 bytes of a Java string, copied and released at once.
// Empty (get() null) for a null string, one past the record limit, or a
// failed copy.
class JavaModifiedUtf8 {
 public:
  JavaModifiedUtf8(JNIEnv* env, jstring s) {
    if (s == nullptr) return;
    const jsize units = env->GetStringLength(s);
    const jsize bytes = env->GetStringUTFLength(s);
    if (javaFailed(env) || units < 0 || bytes < 0 || bytes > kMaxJavaStringUnits * 3) return;
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (chars == nullptr) {
      javaFailed(env);
      return;
    }
    if (bytes_.allocate(static_cast<size_t>(bytes) + 1)) {
      std::memcpy(bytes_.get(), chars, static_cast<size_t>(bytes));
      bytes_[static_cast<size_t>(bytes)] = 0;
      length_ = bytes;
    }
    env->ReleaseStringUTFChars(s, chars);
  }
  const char* get() const { return bytes_.get(); }
  int32_t length() const { return length_; }

 private:
  MemBlock<char> bytes_;
  int32_t length_ = 0;
};

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_BMDatabase_openAndCreate(JNIEnv* env, jclass, jstring path) {
  if (path == nullptr) return 0;
  JavaUtf8 p(env, path);
  if (p.get() == nullptr) return 0;
  return toHandle(BookmarkDatabase::open(p.get()));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_BMDatabase_close(JNIEnv*, jclass, jlong db) {
  auto d = takeHandle<BookmarkDatabase>(db);
  if (d == nullptr) return;
  // Its lists stay closable: they keep their records, and only reading the
  // file again needed the database.
  orphanOwnedHandles(d, handleType<BookmarkList>(), nullptr);
  delete d;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_BMDatabase_recOpen(JNIEnv* env, jclass, jlong db, jstring key) {
  auto d = fromHandle<BookmarkDatabase>(db);
  if (d == nullptr || key == nullptr) return 0;
  JavaModifiedUtf8 k(env, key);
  if (k.get() == nullptr) return 0;
  return toHandle(BookmarkList::open(d, k.get(), k.length()), d);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_BMDatabase_recClose(JNIEnv*, jclass, jlong rec) {
  delete takeHandle<BookmarkList>(rec);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_BMDatabase_recGetCount(JNIEnv*, jclass, jlong rec) {
  auto l = fromHandle<BookmarkList>(rec);
  return l != nullptr ? l->count() : 0;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_BMDatabase_recItemGetName(JNIEnv* env, jclass, jlong rec, jint index) {
  auto l = fromHandle<BookmarkList>(rec);
  const BookmarkRecord* r = l != nullptr ? l->item(index) : nullptr;
  return r != nullptr ? newJavaString(env, r->name) : nullptr;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_BMDatabase_recItemGetPage(JNIEnv*, jclass, jlong rec, jint index) {
  auto l = fromHandle<BookmarkList>(rec);
  const BookmarkRecord* r = l != nullptr ? l->item(index) : nullptr;
  return r != nullptr ? r->page : -1;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_BMDatabase_recItemRemove(JNIEnv*, jclass, jlong rec, jint index) {
  auto l = fromHandle<BookmarkList>(rec);
  return l != nullptr && l->remove(index) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_BMDatabase_recItemInsert(JNIEnv* env, jclass, jlong rec, jstring name,
                                                                        jint page) {
  auto l = fromHandle<BookmarkList>(rec);
  if (l == nullptr || name == nullptr) return JNI_FALSE;
  JavaModifiedUtf8 n(env, name);
  return n.get() != nullptr && l->insert(n.get(), n.length(), page) ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
