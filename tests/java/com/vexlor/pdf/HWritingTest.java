package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** The handwriting canvas through its Java class: strokes drawn onto bitmaps, refusals. */
class HWritingTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    @Test
    void aStrokeIsDrawnInTheInkColourWithC1AsRed() {
        long hw = HWriting.create(50, 40, 6, 6, 200, 100, 50);
        assertNotEquals(0, hw);
        HWriting.onDown(hw, 5, 20);
        HWriting.onMove(hw, 25, 20);
        HWriting.onMove(hw, 45, 20);
        HWriting.onUp(hw, 45, 20);

        Bitmap rgba = Bitmap.createBitmap(50, 40, Bitmap.Config.ARGB_8888);
        long bmp = BMP.get(rgba);
        BMP.drawRect(bmp, 0xFFFFFFFF, 0, 0, 50, 40, 1);
        HWriting.onDraw(hw, bmp);
        BMP.free(rgba, bmp);
        ByteBuffer p = rgba.pixels();
        int at = 4 * (20 * 50 + 25);
        assertEquals(200, p.get(at) & 255);
        assertEquals(100, p.get(at + 1) & 255);
        assertEquals(50, p.get(at + 2) & 255);
        assertEquals(255, p.get(4 * (5 * 50 + 25)) & 255);  // away from the stroke: white

        // A smaller 16-bit bitmap: the overlap only.
        Bitmap b565 = Bitmap.createBitmap(30, 30, Bitmap.Config.RGB_565);
        long b2 = BMP.get(b565);
        BMP.drawRect(b2, 0xFFFFFFFF, 0, 0, 30, 30, 1);
        HWriting.onDraw(hw, b2);
        BMP.free(b565, b2);
        int v = b565.pixels().getShort(2 * (20 * 30 + 25)) & 0xFFFF;
        assertEquals(((200 >> 3) << 11) | ((100 >> 2) << 5) | (50 >> 3), v);
        HWriting.destroy(hw);
    }

    @Test
    void unusableSizesAndAbsentHandles() {
        assertEquals(0, HWriting.create(0, 10, 1, 2, 0, 0, 0));
        assertEquals(0, HWriting.create(10, -1, 1, 2, 0, 0, 0));
        assertEquals(0, HWriting.create(100000, 100000, 1, 2, 0, 0, 0));
        HWriting.onDown(0, 1, 1);
        HWriting.onMove(0, 1, 1);
        HWriting.onUp(0, 1, 1);
        HWriting.onDraw(0, 0);
        HWriting.destroy(0);
        long hw = HWriting.create(10, 10, 1, 2, 0, 0, 0);
        HWriting.onMove(hw, 5, 5);  // a move before any down
        HWriting.onDraw(hw, 0);
        HWriting.destroy(hw);
    }
}
