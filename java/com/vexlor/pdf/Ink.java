package com.vexlor.pdf;

/**
 * A freehand stroke with its pen (a native handle); style 1 smooths it into quadratic pieces. Points are in the
 * space of the call that uses the ink (bitmap pixels for Page.addAnnotInk, page space for addAnnotInk2). Calls
 * given a 0 handle do nothing and answer their failure value. No lock: a handle is used by one thread at a time.
 */
public class Ink {
    /**
     * A new empty stroke.
     *
     * @param width the pen width
     * @param color the colour, 0xAARRGGBB
     * @param style 1 (any nonzero) smooths the stroke, 0 keeps every point as a line
     * @return the handle (free it with destroy); 0 when memory fails
     */
    public static native long create(float width, int color, int style);
    /**
     * The pen touches at (x, y): a new stroke starts.
     *
     * @param ink an Ink handle
     * @param x x
     * @param y y
     */
    public static native void onDown(long ink, float x, float y);
    /**
     * The pen moves to (x, y).
     *
     * @param ink an Ink handle
     * @param x x
     * @param y y
     */
    public static native void onMove(long ink, float x, float y);
    /**
     * The pen lifts at (x, y), as onMove.
     *
     * @param ink an Ink handle
     * @param x x
     * @param y y
     */
    public static native void onUp(long ink, float x, float y);
    /**
     * {@return the number of nodes; 0 for a 0 handle}
     *
     * @param ink an Ink handle
     */
    public static native int getNodeCount(long ink);
    /**
     * Writes the node's {x, y} into point.
     *
     * @param ink an Ink handle
     * @param index the node index, from 0
     * @param point receives {x, y}
     * @return the node type (0 move, 1 line, 2 quadratic control); -1 for a 0 handle or an index outside the nodes
     */
    public static native int getNode(long ink, int index, float[] point);
    /**
     * Frees the stroke; the handle is dead afterwards.
     *
     * @param ink an Ink handle; 0 does nothing
     */
    public static native void destroy(long ink);
}
