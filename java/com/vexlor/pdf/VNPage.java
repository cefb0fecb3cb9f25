package com.vexlor.pdf;

import android.graphics.Bitmap;
import android.graphics.Canvas;

/**
 * One page of a scrolling, zooming view (a native handle). layout places the
 * page (its top-left corner in view pixels) and zooms it (view pixels per
 * point); clips cuts it into cells, which the window walks (renderAsync,
 * draw, ...) ask the listener to render and hand back when they leave the
 * window. Blocks, strips over the whole page at a low scale, stand in for
 * cells that are not rendered yet (blkStart..., blkDraw, drawStep1).
 * Calls on one page must not overlap.
 *
 * <p>Coordinates: view pixels are those of the whole scrolling plane, y down;
 * PDF coordinates are page space as displayed (points, after the crop box
 * and rotation, y up). A window is (vx, vy, vw, vh) in view pixels.
 *
 * <p>Threads: the page's calls run on one thread at a time; the cells' and
 * blocks' renders run on the application's threads meanwhile (VNCache,
 * VNBlock). Calls given a 0 handle or a null listener, or made after the
 * document closed, do nothing and answer their failure value (after the close,
 * destroy too does nothing and the page's memory is kept).
 */
public class VNPage {
    /**
     * A viewer page for page pageIndex; the cell sides are made even, the block thickness is cellWidth (at least 100).
     *
     * @param doc a document handle
     * @param pageIndex the page index, from 0
     * @param cellWidth cell width in pixels
     * @param cellHeight cell height in pixels
     * @param config the configuration of the blocks' bitmaps (ALPHA_8 for gray blocks)
     * @return the handle (free it with destroy); 0 for a bad document, a cell side of 0 or less, or no memory
     */
    public static native long create(long doc, int pageIndex, int cellWidth, int cellHeight, Bitmap.Config config);
    /**
     * Hands every cell to the listener's Dealloc and frees the page.
     *
     * @param page a viewer page handle
     * @param listener the listener that takes the cells and blocks back
     */
    public static native void destroy(long page, VNPageListener listener);
    /**
     * {@return the page index; -1 for a bad handle}
     *
     * @param page a viewer page handle
     */
    public static native int getPageNo(long page);
    /**
     * {@return the left edge in view pixels; 0 for a bad handle}
     *
     * @param page a viewer page handle
     */
    public static native int getX(long page);
    /**
     * {@return the top edge in view pixels; 0 for a bad handle}
     *
     * @param page a viewer page handle
     */
    public static native int getY(long page);
    /**
     * {@return the width at the current zoom in view pixels; 0 for a bad handle}
     *
     * @param page a viewer page handle
     */
    public static native int getWidth(long page);
    /**
     * {@return the height at the current zoom in view pixels; 0 for a bad handle}
     *
     * @param page a viewer page handle
     */
    public static native int getHeight(long page);
    /**
     * Moves the page's left edge.
     *
     * @param page a viewer page handle
     * @param x the left edge in view pixels
     */
    public static native void setX(long page, int x);
    /**
     * Places and zooms the page; a size change marks the cell grid for clips.
     *
     * @param page a viewer page handle
     * @param x the left edge in view pixels
     * @param y the top edge in view pixels
     * @param zoom view pixels per point
     */
    public static native void layout(long page, int x, int y, float zoom);
    /**
     * Rebuilds the cell grid when layout changed the size: the old cells go to Dealloc; a page larger than 4 cells
     * across or down (or force) gets a grid of cells, else one cell.
     *
     * @param page a viewer page handle
     * @param listener the listener that takes the old cells
     * @param force cut into cells whatever the size
     */
    public static native void clips(long page, VNPageListener listener, boolean force);

    /**
     * {@return the view x of PDF x; 0 for a bad handle}
     *
     * @param page a viewer page handle
     * @param pdfX x in page space
     */
    public static native int getVX(long page, float pdfX);
    /**
     * {@return the view y of PDF y; 0 for a bad handle}
     *
     * @param page a viewer page handle
     * @param pdfY y in page space
     */
    public static native int getVY(long page, float pdfY);
    /**
     * {@return the PDF x of view x; 0 for a bad handle}
     *
     * @param page a viewer page handle
     * @param viewX x in view pixels
     */
    public static native float getPDFX(long page, int viewX);
    /**
     * {@return the PDF y of view y; 0 for a bad handle}
     *
     * @param page a viewer page handle
     * @param viewY y in view pixels
     */
    public static native float getPDFY(long page, int viewY);
    /**
     * {@return the PDF x of a window x: (vx + scroll - left edge) / zoom; 0 for a bad handle}
     *
     * @param page a viewer page handle
     * @param vx x in the window, pixels
     * @param scroll the window's scroll x
     */
    public static native float toPDFX(long page, float vx, float scroll);
    /**
     * {@return the PDF y of a window y; 0 for a bad handle}
     *
     * @param page a viewer page handle
     * @param vy y in the window, pixels
     * @param scroll the window's scroll y
     */
    public static native float toPDFY(long page, float vy, float scroll);
    /**
     * {@return PDF x in pixels from the page's left edge (pdfX times zoom); 0 for a bad handle}
     *
     * @param page a viewer page handle
     * @param pdfX x in page space
     */
    public static native float toDIBX(long page, float pdfX);
    /**
     * {@return PDF y in pixels from the page's top edge (y cut to a whole point first); 0 for a bad handle}
     *
     * @param page a viewer page handle
     * @param pdfY y in page space
     */
    public static native float toDIBY(long page, float pdfY);
    /**
     * {@return a length in view pixels as points (length / zoom); 0 for a bad handle}
     *
     * @param page a viewer page handle
     * @param length a length in view pixels
     */
    public static native float toPDFSize(long page, float length);
    /**
     * {@return -1 when view y v is above the page by more than gap, 1 below it by more than gap, else 0 (also for a bad
     * handle)}
     *
     * @param page a viewer page handle
     * @param v y in view pixels
     * @param gap the margin in pixels
     */
    public static native int locVert(long page, int v, int gap);
    /**
     * {@return -1 when view x v is left of the page by more than gap, 1 right of it by more than gap, else 0 (also for
     * a bad handle)}
     *
     * @param page a viewer page handle
     * @param v x in view pixels
     * @param gap the margin in pixels
     */
    public static native int lovHorz(long page, int v, int gap);
    /**
     * A new Matrix handle from window pixels to page points; free it with Matrix.destroy.
     *
     * @param page a viewer page handle
     * @param scrollX the window's scroll x
     * @param scrollY the window's scroll y
     * @return the Matrix handle; 0 for a bad handle or no memory
     */
    public static native long invertMatrix(long page, float scrollX, float scrollY);

    /**
     * Window walk: every visible cell is asked for anew through the listener's Render; cells that left the window go to
     * Dealloc.
     *
     * @param page a viewer page handle
     * @param listener the listener that renders and takes back cells
     * @param vx window left, view pixels
     * @param vy window top, view pixels
     * @param vw window width in pixels
     * @param vh window height in pixels
     */
    public static native void renderAsync(long page, VNPageListener listener, int vx, int vy, int vw, int vh);
    /**
     * Window walk: every visible cell is rendered anew on the calling thread. The cells are rendered in colour: they
     * hold no gray raster, so a later drawGray counts them as drawn and copies nothing from them (it answers 0 and the
     * bitmap keeps what it held). A gray draw needs cells rendered by the gray cache, {@link VNCache#renderGray}, from
     * the listener's Render.
     *
     * @param page a viewer page handle
     * @param listener the listener that takes back cells
     * @param vx window left, view pixels
     * @param vy window top, view pixels
     * @param vw window width in pixels
     * @param vh window height in pixels
     */
    public static native void renderSync(long page, VNPageListener listener, int vx, int vy, int vw, int vh);
    /**
     * Window walk after a zoom: visible cells not yet asked for are asked for.
     *
     * @param page a viewer page handle
     * @param listener the listener that renders and takes back cells
     * @param vx window left, view pixels
     * @param vy window top, view pixels
     * @param vw window width in pixels
     * @param vh window height in pixels
     */
    public static native void zoomConfirm(long page, VNPageListener listener, int vx, int vy, int vw, int vh);
    /**
     * Copies the visible cells that are rendered into the bitmap, the window's top-left at (vx, vy), and asks for the
     * others.
     *
     * @param page a viewer page handle
     * @param listener the listener that renders and takes back cells
     * @param bmp a BMP handle (BMP.get) of the window's bitmap
     * @param vx window left, view pixels
     * @param vy window top, view pixels
     * @return 0 when every visible cell was drawn (also for a bad handle), else a result for drawStep1 and drawStep2,
     *     freed with resultDestroy
     */
    public static native long draw(long page, VNPageListener listener, long bmp, int vx, int vy);
    /**
     * As draw, into an ALPHA_8 bitmap from gray cells: the cells must have been rendered by the gray cache
     * ({@link VNCache#renderGray}). A rendered cell without a gray raster (one rendered in colour, as renderSync and
     * VNCache.render render them) counts as drawn and leaves its part of the bitmap as it was, so that after renderSync
     * this answers 0 and copies nothing.
     *
     * @param page a viewer page handle
     * @param listener the listener that renders and takes back cells
     * @param bitmap the window's ALPHA_8 bitmap
     * @param vx window left, view pixels
     * @param vy window top, view pixels
     * @return 0 when every visible cell was drawn, or for a bad handle or bitmap; else a result for drawStep2Gray,
     *     freed with resultDestroy
     */
    public static native long drawGray(long page, VNPageListener listener, Bitmap bitmap, int vx, int vy);
    /**
     * Paints the cells a draw missed from the blocks onto the canvas (through the listener's Draw).
     *
     * @param page a viewer page handle
     * @param listener the listener that draws blocks
     * @param canvas the window's canvas
     * @param result a result of draw
     * @return true when some block could not be drawn; false otherwise and for a bad handle
     */
    public static native boolean drawStep1(long page, VNPageListener listener, Canvas canvas, long result);
    /**
     * Copies the cells that a draw missed and that are rendered now into the bitmap.
     *
     * @param page a viewer page handle
     * @param bmp a BMP handle (BMP.get) of the window's bitmap
     * @param result a result of draw
     */
    public static native void drawStep2(long page, long bmp, long result);
    /**
     * As drawStep2, into the ALPHA_8 bitmap of drawGray: copies only the cells rendered by the gray cache
     * ({@link VNCache#renderGray}) since; a cell rendered in colour has no gray raster and leaves its part of the
     * bitmap as it was.
     *
     * @param page a viewer page handle
     * @param bitmap the window's ALPHA_8 bitmap
     * @param result a result of drawGray
     */
    public static native void drawStep2Gray(long page, Bitmap bitmap, long result);
    /**
     * Frees a result of draw or drawGray.
     *
     * @param result the result; 0 does nothing
     */
    public static native void resultDestroy(long result);
    /**
     * The page left the view: every cell asked for is given back.
     *
     * @param page a viewer page handle
     * @param listener the listener that takes back cells
     */
    public static native void endPage(long page, VNPageListener listener);
    /**
     * {@return true when no cell is queued or rendering; false otherwise and for a bad handle}
     *
     * @param page a viewer page handle
     */
    public static native boolean finished(long page);
    /**
     * Copies the whole grid's rendered cells into the bitmap at its origin, reduced by 2 to the power shift.
     *
     * @param page a viewer page handle
     * @param bmp a BMP handle (BMP.get)
     * @param shift the reduction, 0 for full size
     */
    public static native void zoomStart(long page, long bmp, int shift);

    /**
     * Blocks from the one at (x0, y0) to the one at (x1, y1) are wanted (asked for through BlkRender), all others given
     * back (BlkDealloc).
     *
     * @param page a viewer page handle
     * @param listener the listener that renders and takes back blocks
     * @param x0 first point x, page space
     * @param y0 first point y, page space
     * @param x1 last point x, page space
     * @param y1 last point y, page space
     */
    public static native void blkStart(long page, VNPageListener listener, float x0, float y0, float x1, float y1);
    /**
     * Blocks from the one at (x, y) to the last are wanted, those before given back.
     *
     * @param page a viewer page handle
     * @param listener the listener that renders and takes back blocks
     * @param x x, page space
     * @param y y, page space
     */
    public static native void blkStart0(long page, VNPageListener listener, float x, float y);
    /**
     * Every block is wanted.
     *
     * @param page a viewer page handle
     * @param listener the listener that renders blocks
     */
    public static native void blkStart1(long page, VNPageListener listener);
    /**
     * Blocks from the first to the one at (x, y) are wanted, those after given back.
     *
     * @param page a viewer page handle
     * @param listener the listener that renders and takes back blocks
     * @param x x, page space
     * @param y y, page space
     */
    public static native void blkStart2(long page, VNPageListener listener, float x, float y);
    /**
     * No block is wanted: all are given back.
     *
     * @param page a viewer page handle
     * @param listener the listener that takes back blocks
     */
    public static native void blkEnd(long page, VNPageListener listener);
    /**
     * {@return true when no block is asked for or given back while rendering; false otherwise and for a bad handle}
     *
     * @param page a viewer page handle
     */
    public static native boolean blkRendered(long page);
    /**
     * Paints the page-space rectangle from the blocks onto the canvas (through the listener's Draw), its top-left
     * corner at (dx, dy).
     *
     * @param page a viewer page handle
     * @param listener the listener that draws blocks
     * @param canvas the canvas
     * @param x0 rectangle x0, page space
     * @param y0 rectangle y0, page space
     * @param x1 rectangle x1, page space
     * @param y1 rectangle y1, page space
     * @param dx canvas x of the rectangle's top-left corner
     * @param dy canvas y of the rectangle's top-left corner
     * @return true when every block it needed drew; false otherwise and for a bad handle
     */
    public static native boolean blkDraw(long page, VNPageListener listener, Canvas canvas, float x0, float y0,
                                         float x1, float y1, int dx, int dy);
}
