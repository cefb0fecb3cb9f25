package com.vexlor.pdf;

import android.graphics.Bitmap;

/**
 * One block of a viewer page (a native handle): a strip of the whole page at
 * a low scale rendered into a bitmap of the page's configuration. Status 0
 * idle, 1 asked for, 2 done (bmp holds the picture), -1 given back while it
 * rendered. Destroyed by the application after BlkDealloc handed it over and
 * no render of it runs.
 *
 * <p>Threads: render and renderGray run on any thread, one render at a time
 * per block, while the page's block calls run on another; getSta and bmp may
 * be called from any thread. Calls given a 0 handle, or a block of a closed
 * document, do nothing and answer their failure value.
 */
public class VNBlock {
    /**
     * Gives back the page, recycles the bitmap and frees the block; call it only once no render of it runs.
     *
     * @param block a block handle handed over by the listener's BlkDealloc
     */
    public static native void destroy(long block);
    /**
     * Renders the block in colour on the calling thread into a new bitmap of the page's configuration (white page);
     * status 2 when it ends, unless the block was given back meanwhile (status -1: no bitmap).
     *
     * @param block a block handle of the listener's BlkRender
     * @param mode the render mode (Global.recommandedRenderMode)
     */
    public static native void render(long block, int mode);
    /**
     * As render, into an ALPHA_8 bitmap: needs a page made with that configuration.
     *
     * @param block a block handle of the listener's BlkRender
     * @param mode the render mode (Global.recommandedRenderMode)
     */
    public static native void renderGray(long block, int mode);
    /**
     * {@return the block's bitmap once its status is 2; null before, or for a bad handle}
     *
     * @param block a block handle
     */
    public static native Bitmap bmp(long block);
    /**
     * {@return the status: 0 idle, 1 asked for, 2 done, -1 given back; 0 for a bad handle}
     *
     * @param block a block handle
     */
    public static native int getSta(long block);
    /**
     * {@return the block's page index; 0 for a bad handle}
     *
     * @param block a block handle
     */
    public static native int getPageNO(long block);
}
