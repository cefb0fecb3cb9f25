package com.vexlor.pdf;

/** A real GL ES context for the tests (tests/java/native/gl_test_context.c). */
final class GlTestContext {
    private GlTestContext() {}

    static native boolean makeCurrent();
    static native byte[] readTexture(int texture, int w, int h);
    static native int textureParameter(int texture, int name);
}
