package com.vexlor.pdf;

/**
 * An affine map from PDF page space to bitmap pixels (a native handle):
 * (x, y) maps to (a x + c y + e, b x + d y + f). For a page drawn with y
 * down, {@code create(scale, 0, 0, -scale, 0, heightInPixels)}. Calls given a
 * 0 handle or a null array do nothing. No lock: a handle is used by one
 * thread at a time (renders only read it).
 */
public class Matrix {
    /**
     * A new matrix of the six values.
     *
     * @param a x scale
     * @param b y shear
     * @param c x shear
     * @param d y scale
     * @param e x offset in pixels
     * @param f y offset in pixels
     * @return the handle (free it with destroy); 0 when memory fails
     */
    public static native long create(float a, float b, float c, float d, float e, float f);
    /**
     * A new matrix (sx, 0, 0, sy, x0, y0).
     *
     * @param sx x scale
     * @param sy y scale (negative for y down)
     * @param x0 x offset in pixels
     * @param y0 y offset in pixels
     * @return the handle (free it with destroy); 0 when memory fails
     */
    public static native long createScale(float sx, float sy, float x0, float y0);
    /**
     * Inverts the matrix in place (a singular matrix gets the largest values rather than a failure).
     *
     * @param matrix a Matrix handle
     */
    public static native void invert(long matrix);
    /**
     * Maps every node of the path in place.
     *
     * @param matrix a Matrix handle
     * @param path a Path handle
     */
    public static native void transformPath(long matrix, long path);
    /**
     * Maps the ink's nodes in place and scales its pen width by the matrix's scale.
     *
     * @param matrix a Matrix handle
     * @param ink an Ink handle
     */
    public static native void transformInk(long matrix, long ink);
    /**
     * Replaces the rectangle by the bounding box of its four mapped corners.
     *
     * @param matrix a Matrix handle
     * @param rect {x0, y0, x1, y1}, read and written
     */
    public static native void transformRect(long matrix, float[] rect);
    /**
     * Maps the point in place.
     *
     * @param matrix a Matrix handle
     * @param point {x, y}, read and written
     */
    public static native void transformPoint(long matrix, float[] point);
    /**
     * Frees the matrix; the handle is dead afterwards.
     *
     * @param matrix a Matrix handle; 0 does nothing
     */
    public static native void destroy(long matrix);
}
