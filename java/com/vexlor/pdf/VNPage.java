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
 */
public class VNPage {
    /** 0 for a cell side of 0 or less. */
    public static native long create(long doc, int pageIndex, int cellWidth, int cellHeight, Bitmap.Config config);
    public static native void destroy(long page, VNPageListener listener);
    public static native int getPageNo(long page);
    public static native int getX(long page);
    public static native int getY(long page);
    public static native int getWidth(long page);
    public static native int getHeight(long page);
    public static native void setX(long page, int x);
    public static native void layout(long page, int x, int y, float zoom);
    public static native void clips(long page, VNPageListener listener, boolean force);

    public static native int getVX(long page, float pdfX);
    public static native int getVY(long page, float pdfY);
    public static native float getPDFX(long page, int viewX);
    public static native float getPDFY(long page, int viewY);
    public static native float toPDFX(long page, float vx, float scroll);
    public static native float toPDFY(long page, float vy, float scroll);
    public static native float toDIBX(long page, float pdfX);
    public static native float toDIBY(long page, float pdfY);
    public static native float toPDFSize(long page, float length);
    public static native int locVert(long page, int v, int gap);
    public static native int lovHorz(long page, int v, int gap);
    /** A new Matrix handle from view pixels to page points; free it with Matrix.destroy. */
    public static native long invertMatrix(long page, float scrollX, float scrollY);

    public static native void renderAsync(long page, VNPageListener listener, int vx, int vy, int vw, int vh);
    public static native void renderSync(long page, VNPageListener listener, int vx, int vy, int vw, int vh);
    public static native void zoomConfirm(long page, VNPageListener listener, int vx, int vy, int vw, int vh);
    /** 0 when every visible cell was drawn, else a result for drawStep1/drawStep2 and resultDestroy. */
    public static native long draw(long page, VNPageListener listener, long bmp, int vx, int vy);
    public static native long drawGray(long page, VNPageListener listener, Bitmap bitmap, int vx, int vy);
    public static native boolean drawStep1(long page, VNPageListener listener, Canvas canvas, long result);
    public static native void drawStep2(long page, long bmp, long result);
    public static native void drawStep2Gray(long page, Bitmap bitmap, long result);
    public static native void resultDestroy(long result);
    public static native void endPage(long page, VNPageListener listener);
    public static native boolean finished(long page);
    public static native void zoomStart(long page, long bmp, int shift);

    public static native void blkStart(long page, VNPageListener listener, float x0, float y0, float x1, float y1);
    public static native void blkStart0(long page, VNPageListener listener, float x, float y);
    public static native void blkStart1(long page, VNPageListener listener);
    public static native void blkStart2(long page, VNPageListener listener, float x, float y);
    public static native void blkEnd(long page, VNPageListener listener);
    public static native boolean blkRendered(long page);
    public static native boolean blkDraw(long page, VNPageListener listener, Canvas canvas, float x0, float y0,
                                         float x1, float y1, int dx, int dy);
}
