// What every export shares: checked handles (full 64-bit native addresses
// with a generation, entered in the registry of live handles), the
// float <-> Fixed26 conversions, Java exception checks after calls that can
// raise one, and the string copies in both directions (paths and passwords
// through UTF-16, so supplementary characters reach the file system as
// standard UTF-8, and Java strings made from UTF-16 with NewString).
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "base/fixed26.h"
#include "base/mem_block.h"
#include "jni/handle_registry.h"

namespace vex {

// ---- Handles ----
// Every handle an export gives out goes through toHandle and every handle
// it takes through fromHandle: both go through the registry of live handles
// (jni/handle_registry.h), so a handle that is 0, closed, freed, of another
// type or made up gives null and the export answers its failure value. The
// type is the one named at the call: an object handed out as a Page is
// refused where a Document is asked for.
template <typename T>
HandleType handleType() {
  static const char tag = 0;
  return &tag;
}

// The object behind a handle, held for the length of an export: while a
// holder lives, the document the object belongs to (if any) is not freed,
// and its close waits. The object is reached only through a named holder,
// never through a temporary, whose hold would end with its statement.
template <typename T>
class HandleUse {
 public:
  HandleUse() = default;
  // `held` is the object whose call the lookup counted (null for none).
  HandleUse(T* object, const void* root, const void* held = nullptr) : object_(object), root_(root), held_(held) {}
  ~HandleUse() { release(); }
  HandleUse(HandleUse&& other) noexcept
      : object_(other.object_), root_(other.root_), held_(other.held_), lock_(other.lock_) {
    other.object_ = nullptr;
    other.root_ = other.held_ = nullptr;
    other.lock_ = nullptr;
  }
  HandleUse& operator=(HandleUse&& other) noexcept {
    if (this != &other) {
      release();
      object_ = other.object_;
      root_ = other.root_;
      held_ = other.held_;
      lock_ = other.lock_;
      other.object_ = nullptr;
      other.root_ = other.held_ = nullptr;
      other.lock_ = nullptr;
    }
    return *this;
  }
  HandleUse(const HandleUse&) = delete;
  HandleUse& operator=(const HandleUse&) = delete;

  operator T*() const& { return object_; }
  operator T*() const&& = delete;
  T* get() const& { return object_; }
  T* get() const&& = delete;
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(std::nullptr_t) const { return object_ == nullptr; }
  bool operator!=(std::nullptr_t) const { return object_ != nullptr; }

  // The hold passed on to an object reached from this one (its annotation,
  // its layout); null gives the hold back.
  template <typename U>
  HandleUse<U> keep(U* object) && {
    HandleUse<U> kept;
    if (object != nullptr) {
      kept = HandleUse<U>(object, root_, held_);
      kept.adoptLock(lock_);
      root_ = held_ = nullptr;
      lock_ = nullptr;
    }
    object_ = nullptr;
    return kept;
  }
  // The hold passed on to the same object seen as its derived type U.
  template <typename U>
  HandleUse<U> keepAs() && {
    U* object = static_cast<U*>(object_);
    return std::move(*this).keep(object);
  }

  // Keeps `lock`, which the caller has locked, until the hold ends: given
  // back before the use, whose end may free the document holding it.
  void adoptLock(std::recursive_mutex* lock) { lock_ = lock; }

 private:
  void release() {
    if (lock_ != nullptr) lock_->unlock();
    lock_ = nullptr;
    releaseUse(root_, held_);
    root_ = held_ = nullptr;
  }

  T* object_ = nullptr;
  const void* root_ = nullptr;
  const void* held_ = nullptr;
  std::recursive_mutex* lock_ = nullptr;
};

// The kinds of object that belong to no document (buffers, matrices, paths,
// bitmaps, canvases, search and draw results, bookmark records) are handed
// out plain: nothing of theirs is freed by a document's close.
struct BmpLock;
class BookmarkDatabase;
class BookmarkList;
class ContentBuilder;
class HWritingCanvas;
struct PathData;
struct DibBuffer;
struct DrawResult;
struct InkHandle;
struct Matrix;
struct SearchResult;
template <typename T>
constexpr bool kDocumentFree =
    std::is_same_v<T, BmpLock> || std::is_same_v<T, BookmarkDatabase> || std::is_same_v<T, BookmarkList> ||
    std::is_same_v<T, HWritingCanvas> || std::is_same_v<T, ContentBuilder> || std::is_same_v<T, PathData> ||
    std::is_same_v<T, DibBuffer> || std::is_same_v<T, DrawResult> || std::is_same_v<T, InkHandle> ||
    std::is_same_v<T, Matrix> || std::is_same_v<T, SearchResult>;
template <typename T>
using Held = std::conditional_t<kDocumentFree<std::remove_cv_t<T>>, T*, HandleUse<T>>;

struct PageHandle;
// Whether the page behind a page handle left its document (removePage): its
// handles then answer failure values until they are closed.
bool pageRemoved(const PageHandle* page);

// The object of a live handle with its owner (in *owner when set), held as
// fromHandle's. The lookup runs before the holder is made from the use it
// took: as two arguments of one call their order would be the compiler's,
// and a holder made from the root before the lookup set it would never give
// the use back (the document's close would then wait for it forever).
template <typename T>
inline HandleUse<T> lookupHeld(jlong handle, const void** owner) {
  const void* root = nullptr;
  T* object = static_cast<T*>(lookupHandle(handle, handleType<std::remove_cv_t<T>>(), owner, &root));
  return HandleUse<T>(object, root, object);
}

template <typename T>
inline Held<T> fromHandle(jlong handle) {
  using Plain = std::remove_cv_t<T>;
  if constexpr (kDocumentFree<Plain>) {
    return static_cast<T*>(lookupHandle(handle, handleType<Plain>()));
  } else {
    HandleUse<T> held = lookupHeld<T>(handle, nullptr);
    if constexpr (std::is_same_v<Plain, PageHandle>) {
      if (held.get() != nullptr && pageRemoved(held.get())) return {};
    }
    return held;
  }
}

// The object of a live handle that `owner` gave out (a font or form of this
// document), null otherwise: an object of another document named in this
// one's resources would point at an object number it does not hold. Held
// like fromHandle's.
template <typename T>
inline HandleUse<T> fromHandleOf(jlong handle, const void* owner) {
  const void* from = nullptr;
  HandleUse<T> object = lookupHeld<T>(handle, &from);
  if (owner == nullptr || from != owner) return {};
  return object;
}

// The object whose close ends a handle too, for the kinds that know it: a
// page handle's document, a viewer page's, cell's or block's document. Other
// kinds have none unless the export names one.
struct PageHandle;
struct VNPage;
struct VNCache;
struct VNBlock;
const void* handleOwner(const PageHandle* page);
const void* handleOwner(const VNPage* page);
const void* handleOwner(const VNCache* cell);
const void* handleOwner(const VNBlock* block);
inline const void* handleOwner(const void*) { return nullptr; }

// The page handle of an export that changes the page: null unless the
// handle is a live page whose document is writable. Loads the page's content
// (resources, compiled content, annotations) when this handle has not yet.
HandleUse<PageHandle> editablePage(jlong page);

// The page handle of an export that builds or reads the handle's characters
// or reflow layout, with the handle's records lock held until the hold ends
// (passed on by keep); null for a handle fromHandle refuses.
HandleUse<PageHandle> pageRecords(jlong page);

// The handle of a new object (0 for null); `owner` as above, given where the
// object does not know it (a font's document, a resource's page).
template <typename T>
inline jlong toHandle(T* object, const void* owner) {
  using Plain = std::remove_cv_t<T>;
  return registerHandle(const_cast<Plain*>(object), handleType<Plain>(), owner);
}
template <typename T>
inline jlong toHandle(T* object) {
  return toHandle(object, object != nullptr ? handleOwner(object) : nullptr);
}

// The handle of an object whose owner closed before it was handed out: only
// its close, free or destroy takes it (see takeHandle).
template <typename T>
inline jlong toClosableHandle(T* object) {
  return registerClosableHandle(object, handleType<std::remove_cv_t<T>>());
}

// For the export that closes, frees or destroys: the object, taken out of
// the registry so that a second close finds nothing; null when the handle
// is not a live one of this type. `orphan` (optional) tells that the owner
// was closed first: the object is then only to be freed. The holder keeps
// the document, if any, until the close is done.
template <typename T>
inline Held<T> takeHandle(jlong handle, bool* orphan = nullptr) {
  bool o = false;
  const void* root = nullptr;
  T* object = static_cast<T*>(releaseHandle(handle, handleType<std::remove_cv_t<T>>(), &o, &root));
  if (orphan != nullptr) *orphan = o;
  if constexpr (kDocumentFree<std::remove_cv_t<T>>) {
    releaseRootUse(root);
    return object;
  } else {
    return HandleUse<T>(object, root);
  }
}

// A handle whose object was replaced (a grown buffer): the old handle goes,
// and the new object gets one; the same object keeps its handle.
template <typename T>
inline jlong replaceHandle(jlong old, T* object) {
  {
    auto current = fromHandle<T>(old);
    if (object != nullptr && current == object) return old;
  }
  takeHandle<T>(old);
  return toHandle(object);
}

// ---- Numbers ----
// Single-precision product with 2^26 truncated toward zero; NaN, infinities
// and values past the range saturate (fixedFromFloat).
inline Fixed26 floatToFixed(jfloat f) { return fixedFromFloat(f); }
inline jfloat fixedToJFloat(Fixed26 v) { return fixedToFloat(v); }

// ---- Exceptions ----
// True (and the exception cleared) when the last call left one pending; the
// caller treats the call as failed.
bool javaFailed(JNIEnv* env);

// The calling thread's environment for the version JNI_OnLoad kept; null
// when the thread is not attached.
JNIEnv* currentEnv(JavaVM* vm);

// ---- Strings from Java ----
// Longest Java string taken as a path, password or name (UTF-16 units).
constexpr jsize kMaxJavaStringUnits = 1 << 20;

// A NUL-terminated standard UTF-8 copy of a Java string (memAlloc). Empty
// (data() null) for a null string, a string with U+0000 inside (which would
// silently cut a path short), one longer than kMaxJavaStringUnits, or a
// failed allocation. With `secret` the bytes are wiped before they are freed
// (passwords).
class JavaUtf8 {
 public:
  JavaUtf8(JNIEnv* env, jstring s, bool secret = false);
  ~JavaUtf8();
  JavaUtf8(const JavaUtf8&) = delete;
  JavaUtf8& operator=(const JavaUtf8&) = delete;
  const char* get() const { return bytes_.get(); }
  int32_t length() const { return length_; }
  // Wipes (when secret) and frees now.
  void clear();

 private:
  MemBlock<char> bytes_;
  int32_t length_ = 0;
  bool secret_;
};

// A NUL-terminated UTF-16 copy of a Java string (text for PDF text strings,
// titles and contents; a U+0000 inside ends the text there). Empty (get()
// null) for a null string or a failed allocation.
class JavaUtf16 {
 public:
  JavaUtf16(JNIEnv* env, jstring s);
  JavaUtf16(const JavaUtf16&) = delete;
  JavaUtf16& operator=(const JavaUtf16&) = delete;
  const uint16_t* get() const { return units_.get(); }
  int32_t length() const { return length_; }

 private:
  MemBlock<uint16_t> units_;
  int32_t length_ = 0;
};

// ---- Strings to Java ----
// A Java string from UTF-8 text (decoded to UTF-16, made with NewString);
// null for null text or on failure (any exception cleared).
jstring newJavaString(JNIEnv* env, const char* utf8);
jstring newJavaStringUtf16(JNIEnv* env, const uint16_t* units, int32_t count);

// ---- Arrays ----
// Reads n floats from a Java array (false for null, a shorter array or an
// exception); writes n floats back.
bool readFloats(JNIEnv* env, jfloatArray array, float* out, jsize n);
bool writeFloats(JNIEnv* env, jfloatArray array, const float* values, jsize n);
// The int and byte twins, with the same checks.
bool readInts(JNIEnv* env, jintArray array, jint* out, jsize n);
bool writeInts(JNIEnv* env, jintArray array, const jint* values, jsize n);
bool readBytes(JNIEnv* env, jbyteArray array, uint8_t* out, jsize n);
bool writeBytes(JNIEnv* env, jbyteArray array, const uint8_t* values, jsize n);
// A new Java array holding n values; null on failure (exception cleared).
jbyteArray newByteArray(JNIEnv* env, const uint8_t* values, jsize n);
jfloatArray newFloatArray(JNIEnv* env, const float* values, jsize n);

}  // namespace vex
