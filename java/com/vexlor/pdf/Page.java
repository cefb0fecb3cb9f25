package com.vexlor.pdf;

import android.graphics.Bitmap;

/**
 * A page of a document (a native handle). Renders answer false when they do
 * not complete: cancelled, failed, or not available in this build.
 * After renderCancel, call renderPrepare before rendering the page again.
 */
public class Page {
    public static native void close(long page);
    public static native void renderPrepare(long page, long dib);
    public static native boolean render(long page, long dib, long matrix, int mode);
    public static native boolean renderToBmp(long page, Bitmap bmp, long matrix, int mode);
    public static native boolean renderToGray(long page, Bitmap bmp, long matrix, int mode);
    public static native boolean renderToBuf(long page, int[] pixels, int width, int height, long matrix, int mode);
    public static native void renderCancel(long page);
    public static native boolean renderIsFinished(long page);
    public static native boolean renderThumb(long page, Bitmap bmp);
    public static native boolean renderThumbToDIB(long page, long dib);
    public static native boolean renderThumbToBuf(long page, int[] pixels, int width, int height);
}
