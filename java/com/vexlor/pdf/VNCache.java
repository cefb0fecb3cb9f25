package com.vexlor.pdf;

/**
 * One cell of a viewer page's grid (a native handle), rendered when the page
 * asks through its listener's Render; destroyed by the application after
 * Dealloc handed it over and no render of it runs.
 */
public class VNCache {
    public static native void destroy(long cell);
    /** With release, the page and its content are given back when the render ends. */
    public static native void render(long cell, boolean release);
    public static native void renderGray(long cell, boolean release);
    public static native int getNO(long cell);
}
