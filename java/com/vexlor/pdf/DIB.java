package com.vexlor.pdf;

/**
 * An engine-owned RGBA pixel buffer (a native handle). get and restoreRaw may
 * move it: always continue with the handle they return.
 *
 * <p>Pixels are 4 bytes R, G, B, A in memory order, rows of 4 x width bytes,
 * top row first. Copies replace pixels without blending; Page.render and
 * Page.reflow fill the DIB with white before drawing, Page.renderThumbToDIB
 * draws over its pixels. Colours are 0xAARRGGBB. No call here takes a
 * lock: a DIB is used by one thread at a time, except that a page render
 * may write it while another thread reads it for progressive display.
 * Calls given a 0 handle do nothing and answer their failure value.
 */
public class DIB {
    /**
     * Sizes the buffer to w x h pixels: when dib holds enough bytes it keeps them (pixels not cleared) and the same
     * handle comes back, else the buffer is reallocated.
     *
     * @param dib a DIB handle, or 0 for a new buffer
     * @param w width in pixels
     * @param h height in pixels
     * @return the DIB handle to use from now on; 0 when memory fails (the old buffer is then freed) or dib is not a
     *     live DIB
     */
    public static native long get(long dib, int w, int h);
    /**
     * Frees the buffer; the handle is dead afterwards.
     *
     * @param dib a DIB handle; 0 does nothing
     */
    public static native void free(long dib);
    /**
     * Uploads the pixels into a new GL_TEXTURE_2D (RGBA, clamped to the edges) and unbinds it. Needs a current GL
     * context on the calling thread.
     *
     * @param dib a DIB handle
     * @param linear GL_LINEAR filtering when true, else GL_NEAREST
     * @return the texture name; -1 for a 0 handle
     */
    public static native int glGenTexture(long dib, boolean linear);
    /**
     * Copies src into dst with its top-left corner at (x, y), clipped, no blending.
     *
     * @param src the DIB copied
     * @param dst the DIB written
     * @param x column in dst
     * @param y row in dst
     */
    public static native void drawToDIB(long src, long dst, int x, int y);
    /**
     * Copies the DIB into the bitmap at (x, y), clipped, converted to the bitmap's format, no blending.
     *
     * @param dib a DIB handle
     * @param bmp a BMP handle (BMP.get)
     * @param x column in the bitmap
     * @param y row in the bitmap
     */
    public static native void drawToBmp(long dib, long bmp, int x, int y);
    /**
     * Draws the DIB into the rectangle (x, y, w, h) of the bitmap: copied unscaled when the rectangle is the DIB's size
     * at (0, 0), otherwise scaled and blended over the bitmap's pixels.
     *
     * @param dib a DIB handle
     * @param bmp a BMP handle (BMP.get)
     * @param x left column of the rectangle
     * @param y top row of the rectangle
     * @param w width of the rectangle in pixels
     * @param h height of the rectangle in pixels
     */
    public static native void drawToBmp2(long dib, long bmp, int x, int y, int w, int h);
    /**
     * Fills a rectangle, clipped: an alpha of 0xFD or more, or mode 1, sets the pixels to the colour; an alpha from 3
     * to 0xFC blends it over them (result opaque); a smaller alpha does nothing.
     *
     * @param dib a DIB handle
     * @param color the colour, 0xAARRGGBB
     * @param x left column
     * @param y top row
     * @param w width in pixels (nothing below 1)
     * @param h height in pixels (nothing below 1)
     * @param mode 1 to set the pixels whatever the alpha, else blend
     */
    public static native void drawRect(long dib, int color, int x, int y, int w, int h, int mode);
    /**
     * Turns the pixels gray: R, G and B become (306 R + 601 G + 117 B) &gt;&gt; 10; alpha stays.
     *
     * @param dib a DIB handle
     */
    public static native void makeGray(long dib);
    /**
     * Writes the raw dump: four little-endian ints (width, height, stride, format 0), then the pixels.
     *
     * @param dib a DIB handle
     * @param path the file path (created or emptied)
     * @return false for a 0 handle, a null path or a file that cannot be written whole
     */
    public static native boolean saveRaw(long dib, String path);
    /**
     * Reads a raw dump of saveRaw, reallocating the buffer when its size differs, and writes {width, height} into size.
     *
     * @param dib a DIB handle, or 0 for a new buffer
     * @param path the file path
     * @param size receives {width, height}; at least 2 ints
     * @return the DIB handle to use from now on; the dib argument unchanged when the path or size is null, the file
     *     cannot be read, is shorter than its header says, or is not a DIB dump of at most 65536 x 65536 pixels
     */
    public static native long restoreRaw(long dib, String path, int[] size);
}
