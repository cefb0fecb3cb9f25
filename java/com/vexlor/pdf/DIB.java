package com.vexlor.pdf;

/**
 * An engine-owned RGBA pixel buffer (a native handle). get and restoreRaw may
 * move it: always continue with the handle they return.
 */
public class DIB {
    public static native long get(long dib, int w, int h);
    public static native void free(long dib);
    public static native int glGenTexture(long dib, boolean linear);
    public static native void drawToDIB(long src, long dst, int x, int y);
    public static native void drawToBmp(long dib, long bmp, int x, int y);
    public static native void drawToBmp2(long dib, long bmp, int x, int y, int w, int h);
    public static native void drawRect(long dib, int color, int x, int y, int w, int h, int mode);
    public static native void makeGray(long dib);
    public static native boolean saveRaw(long dib, String path);
    public static native long restoreRaw(long dib, String path, int[] size);
}
