package com.vexlor.pdf;

import android.graphics.Bitmap;

/** An Android bitmap whose pixels stay locked from get to free (a native handle). */
public class BMP {
    public static native long get(Bitmap bitmap);
    public static native void free(Bitmap bitmap, long bmp);
    public static native void drawToDIB(long bmp, long dib, int x, int y);
    public static native void drawRect(long bmp, int color, int x, int y, int w, int h, int mode);
    public static native void mulAlpha(long bmp);
    public static native void invert(long bmp);
    public static native boolean saveRaw(long bmp, String path);
    public static native boolean restoreRaw(long bmp, String path);
}
