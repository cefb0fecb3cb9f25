package com.vexlor.pdf;

import android.graphics.Bitmap;

/**
 * An Android bitmap whose pixels stay locked from get to free (a native handle).
 *
 * <p>Formats: RGBA_8888 (bytes R, G, B, A in memory order), RGB_565 and
 * RGBA_4444; A_8 is refused. Colours are 0xAARRGGBB. Calls given a 0 handle
 * do nothing and answer their failure value. No call here takes a lock: a
 * BMP is used by one thread at a time, and the Bitmap's own drawing must
 * wait until free.
 */
public class BMP {
    /**
     * Locks the bitmap's pixels.
     *
     * @param bitmap the bitmap
     * @return the BMP handle; 0 for null, an A_8 bitmap, an empty one or one that cannot be locked
     */
    public static native long get(Bitmap bitmap);
    /**
     * Unlocks the pixels and frees the handle.
     *
     * @param bitmap the bitmap given to get
     * @param bmp the BMP handle; 0 does nothing
     */
    public static native void free(Bitmap bitmap, long bmp);
    /**
     * Copies the bitmap into the DIB at (x, y), clipped, converted to R, G, B, A, no blending.
     *
     * @param bmp a BMP handle
     * @param dib a DIB handle
     * @param x column in the DIB
     * @param y row in the DIB
     */
    public static native void drawToDIB(long bmp, long dib, int x, int y);
    /**
     * Fills a rectangle in the bitmap's format, as DIB.drawRect does: an alpha of 0xFD or more, or mode 1, sets the
     * pixels; an alpha from 3 to 0xFC blends over them; a smaller alpha does nothing.
     *
     * @param bmp a BMP handle
     * @param color the colour, 0xAARRGGBB
     * @param x left column
     * @param y top row
     * @param w width in pixels
     * @param h height in pixels
     * @param mode 1 to set the pixels whatever the alpha, else blend
     */
    public static native void drawRect(long bmp, int color, int x, int y, int w, int h, int mode);
    /**
     * Premultiplies colour by alpha (RGBA_8888 and RGBA_4444; RGB_565 stays).
     *
     * @param bmp a BMP handle
     */
    public static native void mulAlpha(long bmp);
    /**
     * Inverts the colour bits; alpha stays.
     *
     * @param bmp a BMP handle
     */
    public static native void invert(long bmp);
    /**
     * Writes the raw dump: four little-endian ints (width, height, stride, format 0 RGBA_8888, 1 RGB_565, 2 RGBA_4444),
     * then the rows as locked.
     *
     * @param bmp a BMP handle
     * @param path the file path (created or emptied)
     * @return false for a 0 handle, a null path or a file that cannot be written whole
     */
    public static native boolean saveRaw(long bmp, String path);
    /**
     * Reads a raw dump of saveRaw into the locked pixels.
     *
     * @param bmp a BMP handle
     * @param path the file path
     * @return false for a 0 handle, a null path, a file that cannot be opened, or a header whose width, height, stride
     *     or format differ from this bitmap's (the pixels then stay)
     */
    public static native boolean restoreRaw(long bmp, String path);
}
