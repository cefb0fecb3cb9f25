package com.vexlor.pdf;

/** A vector path built node by node (a native handle). Node types: 0 move, 1 line, 2 quadratic control, 3 cubic, 4 close. */
public class Path {
    public static native long create();
    public static native void moveTo(long path, float x, float y);
    public static native void lineTo(long path, float x, float y);
    public static native void curveTo(long path, float x1, float y1, float x2, float y2, float x3, float y3);
    public static native void closePath(long path);
    public static native int getNodeCount(long path);
    public static native int getNode(long path, int index, float[] point);
    public static native void destroy(long path);
}
