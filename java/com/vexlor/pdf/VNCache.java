package com.vexlor.pdf;

/**
 * One cell of a viewer page's grid (a native handle), rendered when the page
 * asks through its listener's Render; destroyed by the application after
 * Dealloc handed it over and no render of it runs.
 *
 * <p>Threads: render and renderGray run on any thread, one render at a time
 * per cell, while the page's calls run on another; renders of cells of one
 * document take the document's lock in turn. Calls given a 0 handle, or a
 * cell of a closed document, do nothing and answer their failure value.
 */
public class VNCache {
    /**
     * Gives back the cell's page and pixels and frees the cell; call it only once no render of it runs.
     *
     * @param cell a cell handle handed over by the listener's Dealloc
     */
    public static native void destroy(long cell);
    /**
     * Renders the cell in colour on the calling thread into its own R, G, B, A pixels (refilled with white first); the
     * page then draws them. With release, the page and its content are given back when the render ends.
     *
     * @param cell a cell handle of the listener's Render
     * @param release give back the page and its content afterwards
     */
    public static native void render(long cell, boolean release);
    /**
     * As render, in gray, for a page that draws with drawGray.
     *
     * @param cell a cell handle of the listener's Render
     * @param release give back the page and its content afterwards
     */
    public static native void renderGray(long cell, boolean release);
    /**
     * {@return the cell's page index; 0 for a bad handle}
     *
     * @param cell a cell handle
     */
    public static native int getNO(long cell);
}
