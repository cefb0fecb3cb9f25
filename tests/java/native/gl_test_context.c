/* Test helper for the Java tests: a real OpenGL ES 2 context on the Mesa
   surfaceless platform (llvmpipe), made current on the calling thread, and a
   read-back of a texture through a framebuffer. */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>
#include <stdlib.h>

/* Both are kept for the life of the process: makeCurrent fills them, and the other two functions
   work on whatever context is current on their thread, so makeCurrent must succeed there first. */
static EGLDisplay display = EGL_NO_DISPLAY;
static EGLContext context = EGL_NO_CONTEXT;

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_GlTestContext_makeCurrent(JNIEnv* env, jclass cls) {
  (void)env, (void)cls;
  /* A failed attempt leaves context at EGL_NO_CONTEXT, so the next call starts the setup again. */
  if (context == EGL_NO_CONTEXT) {
    PFNEGLGETPLATFORMDISPLAYEXTPROC getDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (getDisplay == NULL) return JNI_FALSE;
    display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
    EGLint major, minor;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return JNI_FALSE;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return JNI_FALSE;
    const EGLint attrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    if (context == EGL_NO_CONTEXT) return JNI_FALSE;
  }
  /* Runs on every call because a context is current per thread; with no surface bound, pixels are
     reachable only through a framebuffer object. */
  return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) ? JNI_TRUE : JNI_FALSE;
}

/* The texture's pixels (RGBA rows, top row first as uploaded), or null. */
JNIEXPORT jbyteArray JNICALL Java_com_vexlor_pdf_GlTestContext_readTexture(JNIEnv* env, jclass cls, jint texture,
                                                                         jint w, jint h) {
  (void)cls;
  /* The limits cap the buffer at 4096 * 4096 * 4 = 67108864 bytes, which fits a jsize. */
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return NULL;
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  /* OpenGL ES 2 has no call that reads a texture directly, so it becomes the colour attachment
     that glReadPixels reads. */
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, (GLuint)texture, 0);
  jbyteArray result = NULL;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    size_t n = (size_t)w * (size_t)h * 4;
    unsigned char* pixels = malloc(n);
    if (pixels != NULL) {
      /* A row takes 4 * w bytes, so this alignment adds no padding and n is exact. */
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
      /* An error still pending from an earlier GL call also gives null. */
      if (glGetError() == GL_NO_ERROR) {
        result = (*env)->NewByteArray(env, (jsize)n);
        if (result != NULL) (*env)->SetByteArrayRegion(env, result, 0, (jsize)n, (const jbyte*)pixels);
        if ((*env)->ExceptionCheck(env)) result = NULL;
      }
      free(pixels);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fb);
  return result;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_GlTestContext_textureParameter(JNIEnv* env, jclass cls, jint texture,
                                                                        jint name) {
  (void)env, (void)cls;
  /* Stays 0 when GL rejects the name, since a failed query writes nothing. */
  GLint value = 0;
  glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
  glGetTexParameteriv(GL_TEXTURE_2D, (GLenum)name, &value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return value;
}
