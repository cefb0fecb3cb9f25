package com.vexlor.pdf;

/** An affine map from PDF page space to bitmap pixels (a native handle). */
public class Matrix {
    public static native long create(float a, float b, float c, float d, float e, float f);
    public static native long createScale(float sx, float sy, float x0, float y0);
    public static native void invert(long matrix);
    public static native void transformPath(long matrix, long path);
    public static native void transformInk(long matrix, long ink);
    public static native void transformRect(long matrix, float[] rect);
    public static native void transformPoint(long matrix, float[] point);
    public static native void destroy(long matrix);
}
