package com.vexlor.pdf;

import android.graphics.Canvas;

/**
 * What a viewer page asks of the application. Render and BlkRender ask for a
 * cell (VNCache) or block (VNBlock) to be rendered on a thread of the
 * application's choice; Dealloc and BlkDealloc hand one over for good, to be
 * destroyed once no render of it runs. Draw paints the source rectangle of a
 * block's bitmap (block pixels) into the destination rectangle of the canvas
 * (view pixels) and answers whether it drew.
 *
 * <p>The viewer page calls these on the thread of the VNPage call that walks
 * its cells or blocks; what an exception thrown here does is not defined.
 */
public interface VNPageListener {
    /**
     * Renders the cell (VNCache.render or renderGray), usually on a worker thread.
     *
     * @param cell a cell handle (VNCache)
     */
    void Render(long cell);
    /**
     * Takes the cell over for good: destroy it (VNCache.destroy) once no render of it runs.
     *
     * @param cell a cell handle (VNCache)
     */
    void Dealloc(long cell);
    /**
     * Renders the block (VNBlock.render or renderGray), usually on a worker thread.
     *
     * @param block a block handle (VNBlock)
     */
    void BlkRender(long block);
    /**
     * Takes the block over for good: destroy it (VNBlock.destroy) once no render of it runs.
     *
     * @param block a block handle (VNBlock)
     */
    void BlkDealloc(long block);
    /**
     * Paints a rectangle of a block's bitmap (VNBlock.bmp) into a rectangle of the canvas.
     *
     * @param block a block handle (VNBlock)
     * @param canvas the canvas of the VNPage call
     * @param srcLeft source left, block pixels
     * @param srcTop source top, block pixels
     * @param srcRight source right, block pixels
     * @param srcBottom source bottom, block pixels
     * @param dstLeft destination left, view pixels
     * @param dstTop destination top, view pixels
     * @param dstRight destination right, view pixels
     * @param dstBottom destination bottom, view pixels
     * @return whether it drew (false: the block's bitmap is not there)
     */
    boolean Draw(long block, Canvas canvas, int srcLeft, int srcTop, int srcRight, int srcBottom,
                 int dstLeft, int dstTop, int dstRight, int dstBottom);
}
