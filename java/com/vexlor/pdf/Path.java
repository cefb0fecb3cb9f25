package com.vexlor.pdf;

/**
 * A vector path built node by node (a native handle). Node types: 0 move, 1 line, 2 quadratic control, 3 cubic,
 * 4 close. Coordinates are those of the call that uses the path (page space for annotation geometry and page
 * content). Calls given a 0 handle do nothing and answer their failure value. No lock: a handle is used by one
 * thread at a time; the calls that read a path never keep or free it.
 */
public class Path {
    /**
     * A new empty path.
     *
     * @return the handle (free it with destroy); 0 when memory fails
     */
    public static native long create();
    /**
     * Starts a new subpath at (x, y).
     *
     * @param path a Path handle
     * @param x x
     * @param y y
     */
    public static native void moveTo(long path, float x, float y);
    /**
     * A line to (x, y).
     *
     * @param path a Path handle
     * @param x x
     * @param y y
     */
    public static native void lineTo(long path, float x, float y);
    /**
     * A cubic curve with controls (x1, y1) and (x2, y2) ending at (x3, y3): three type-3 nodes.
     *
     * @param path a Path handle
     * @param x1 first control x
     * @param y1 first control y
     * @param x2 second control x
     * @param y2 second control y
     * @param x3 end x
     * @param y3 end y
     */
    public static native void curveTo(long path, float x1, float y1, float x2, float y2, float x3, float y3);
    /**
     * Closes the subpath; nothing for a path of fewer than 3 nodes or one already closed.
     *
     * @param path a Path handle
     */
    public static native void closePath(long path);
    /**
     * {@return the number of nodes; 0 for a 0 handle}
     *
     * @param path a Path handle
     */
    public static native int getNodeCount(long path);
    /**
     * Writes the node's {x, y} into point.
     *
     * @param path a Path handle
     * @param index the node index, from 0
     * @param point receives {x, y}
     * @return the node type (0-4); -1 for a 0 handle or an index outside the nodes
     */
    public static native int getNode(long path, int index, float[] point);
    /**
     * Frees the path; the handle is dead afterwards.
     *
     * @param path a Path handle; 0 does nothing
     */
    public static native void destroy(long path);
}
