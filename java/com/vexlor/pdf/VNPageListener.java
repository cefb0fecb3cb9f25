package com.vexlor.pdf;

import android.graphics.Canvas;

/**
 * What a viewer page asks of the application. Render and BlkRender ask for a
 * cell (VNCache) or block (VNBlock) to be rendered on a thread of the
 * application's choice; Dealloc and BlkDealloc hand one over for good, to be
 * destroyed once no render of it runs. Draw paints the source rectangle of a
 * block's bitmap (block pixels) into the destination rectangle of the canvas
 * (view pixels) and answers whether it drew.
 */
public interface VNPageListener {
    void Render(long cell);
    void Dealloc(long cell);
    void BlkRender(long block);
    void BlkDealloc(long block);
    boolean Draw(long block, Canvas canvas, int srcLeft, int srcTop, int srcRight, int srcBottom,
                 int dstLeft, int dstTop, int dstRight, int dstBottom);
}
