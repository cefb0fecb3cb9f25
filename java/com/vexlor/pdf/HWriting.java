package com.vexlor.pdf;

/**
 * A handwriting canvas: pen events become variable-width strokes (thicker
 * when the pen moves slowly) kept in a coverage mask of the canvas's size,
 * drawn onto a BMP handle with onDraw. The handle is native; destroy frees it.
 * Points are canvas pixels, origin at the top left. Calls given a 0 handle do
 * nothing. No lock: a canvas is used by one thread at a time.
 */
public class HWriting {
    /**
     * A new canvas with an empty mask.
     *
     * @param w width in pixels
     * @param h height in pixels
     * @param minWidth the thinnest pen width in pixels
     * @param maxWidth the widest pen width in pixels
     * @param c1 the ink's red (low 8 bits)
     * @param c2 the ink's green (low 8 bits)
     * @param c3 the ink's blue (low 8 bits)
     * @return the handle; 0 for an unusable size or when memory fails
     */
    public static native long create(int w, int h, float minWidth, float maxWidth, int c1, int c2, int c3);
    /**
     * Pen down at (x, y): a dot of the thinnest width.
     *
     * @param hand a handwriting handle of create
     * @param x x in canvas pixels
     * @param y y in canvas pixels
     */
    public static native void onDown(long hand, float x, float y);
    /**
     * Pen moved to (x, y): a segment whose width follows the speed.
     *
     * @param hand a handwriting handle of create
     * @param x x in canvas pixels
     * @param y y in canvas pixels
     */
    public static native void onMove(long hand, float x, float y);
    /**
     * Pen up at (x, y): ends the stroke.
     *
     * @param hand a handwriting handle of create
     * @param x x in canvas pixels
     * @param y y in canvas pixels
     */
    public static native void onUp(long hand, float x, float y);
    /**
     * Composites the ink over the bitmap's existing pixels, canvas origin at the bitmap's top left.
     *
     * @param hand a handwriting handle of create
     * @param bmp a BMP handle (BMP.get)
     */
    public static native void onDraw(long hand, long bmp);
    /**
     * Frees the canvas; the handle is dead afterwards.
     *
     * @param hand a handwriting handle of create; 0 does nothing
     */
    public static native void destroy(long hand);
}
