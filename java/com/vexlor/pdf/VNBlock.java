package com.vexlor.pdf;

import android.graphics.Bitmap;

/**
 * One block of a viewer page (a native handle): a strip of the whole page at
 * a low scale rendered into a bitmap of the page's configuration. Status 0
 * idle, 1 asked for, 2 done (bmp holds the picture), -1 given back while it
 * rendered. Destroyed by the application after BlkDealloc handed it over and
 * no render of it runs.
 */
public class VNBlock {
    public static native void destroy(long block);
    public static native void render(long block, int mode);
    /** Into an ALPHA_8 bitmap: needs a page made with that configuration. */
    public static native void renderGray(long block, int mode);
    public static native Bitmap bmp(long block);
    public static native int getSta(long block);
    public static native int getPageNO(long block);
}
