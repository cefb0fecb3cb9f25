/* AndroidBitmap_* over the desktop android.graphics.Bitmap stand-in: the
   description comes from its fields, the pixels are its direct buffer, and a
   lock count records that native code holds them. Every JNI call that can
   raise an exception is checked; a pending exception is cleared and reported
   as JNI_EXCEPTION. */
#include <android/bitmap.h>

static int failed(JNIEnv* env) {
  if ((*env)->ExceptionCheck(env)) {
    (*env)->ExceptionClear(env);
    return 1;
  }
  return 0;
}

static int readInt(JNIEnv* env, jobject bitmap, jclass cls, const char* name, jint* out) {
  jfieldID id = (*env)->GetFieldID(env, cls, name, "I");
  if (id == NULL || failed(env)) return 0;
  *out = (*env)->GetIntField(env, bitmap, id);
  return 1;
}

/* The bitmap's class; its fields are looked up by name, so another object
   fails there (the lookup's NoSuchFieldError is cleared). */
static jclass bitmapClass(JNIEnv* env, jobject bitmap) {
  jclass cls = (*env)->GetObjectClass(env, bitmap);
  if (cls == NULL || failed(env)) return NULL;
  return cls;
}

int AndroidBitmap_getInfo(JNIEnv* env, jobject bitmap, AndroidBitmapInfo* info) {
  if (env == NULL || bitmap == NULL || info == NULL) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  jclass cls = bitmapClass(env, bitmap);
  if (cls == NULL) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  jint w = 0, h = 0, stride = 0, format = 0;
  int ok = readInt(env, bitmap, cls, "width", &w) && readInt(env, bitmap, cls, "height", &h) &&
           readInt(env, bitmap, cls, "stride", &stride) && readInt(env, bitmap, cls, "format", &format);
  (*env)->DeleteLocalRef(env, cls);
  if (!ok) return ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
  if (w < 0 || h < 0 || stride < 0) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  info->width = (uint32_t)w;
  info->height = (uint32_t)h;
  info->stride = (uint32_t)stride;
  info->format = format;
  info->flags = 0;
  return ANDROID_BITMAP_RESULT_SUCCESS;
}

static int changeLock(JNIEnv* env, jobject bitmap, jclass cls, int delta) {
  jfieldID id = (*env)->GetFieldID(env, cls, "lockCount", "I");
  if (id == NULL || failed(env)) return 0;
  jint n = (*env)->GetIntField(env, bitmap, id) + delta;
  (*env)->SetIntField(env, bitmap, id, n < 0 ? 0 : n);
  return 1;
}

int AndroidBitmap_lockPixels(JNIEnv* env, jobject bitmap, void** addrPtr) {
  if (env == NULL || bitmap == NULL) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  jclass cls = bitmapClass(env, bitmap);
  if (cls == NULL) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  int result = ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
  jfieldID id = (*env)->GetFieldID(env, cls, "pixels", "Ljava/nio/ByteBuffer;");
  if (id != NULL && !failed(env)) {
    jobject buffer = (*env)->GetObjectField(env, bitmap, id);
    if (buffer == NULL) {
      result = ANDROID_BITMAP_RESULT_BAD_PARAMETER; /* recycled */
    } else {
      void* addr = (*env)->GetDirectBufferAddress(env, buffer);
      if (addr == NULL || failed(env)) {
        result = ANDROID_BITMAP_RESULT_BAD_PARAMETER;
      } else if (changeLock(env, bitmap, cls, 1)) {
        if (addrPtr != NULL) *addrPtr = addr;
        result = ANDROID_BITMAP_RESULT_SUCCESS;
      }
      (*env)->DeleteLocalRef(env, buffer);
    }
  }
  (*env)->DeleteLocalRef(env, cls);
  return result;
}

int AndroidBitmap_unlockPixels(JNIEnv* env, jobject bitmap) {
  if (env == NULL || bitmap == NULL) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  jclass cls = bitmapClass(env, bitmap);
  if (cls == NULL) return ANDROID_BITMAP_RESULT_BAD_PARAMETER;
  int ok = changeLock(env, bitmap, cls, -1);
  (*env)->DeleteLocalRef(env, cls);
  return ok ? ANDROID_BITMAP_RESULT_SUCCESS : ANDROID_BITMAP_RESULT_JNI_EXCEPTION;
}
