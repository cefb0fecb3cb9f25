package com.vexlor.pdf;

/**
 * A handwriting canvas: pen events become variable-width strokes (thicker
 * when the pen moves slowly) kept in a coverage mask of the canvas's size,
 * drawn onto a BMP handle with onDraw. The handle is native; destroy frees it.
 */
public class HWriting {
    /** A canvas of w x h pixels; pen widths in pixels, c1, c2, c3 the ink's red, green and blue. 0 for an unusable size. */
    public static native long create(int w, int h, float minWidth, float maxWidth, int c1, int c2, int c3);
    public static native void onDown(long hand, float x, float y);
    public static native void onMove(long hand, float x, float y);
    public static native void onUp(long hand, float x, float y);
    /** Composites the ink over the bitmap of a BMP handle. */
    public static native void onDraw(long hand, long bmp);
    public static native void destroy(long hand);
}
