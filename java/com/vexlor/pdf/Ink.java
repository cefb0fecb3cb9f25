package com.vexlor.pdf;

/** A freehand stroke with its pen (a native handle); style 1 smooths it into quadratic pieces. */
public class Ink {
    public static native long create(float width, int color, int style);
    public static native void onDown(long ink, float x, float y);
    public static native void onMove(long ink, float x, float y);
    public static native void onUp(long ink, float x, float y);
    public static native int getNodeCount(long ink);
    public static native int getNode(long ink, int index, float[] point);
    public static native void destroy(long ink);
}
