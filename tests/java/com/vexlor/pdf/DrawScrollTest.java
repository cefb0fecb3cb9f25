package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** Global.drawScroll: frames into the three bitmap formats, the inverted styles and the refusals. */
class DrawScrollTest {
    static final int W = 40, H = 30;

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static long page(int color) {
        long dib = DIB.get(0, W, H);
        DIB.drawRect(dib, color, 0, 0, W, H, 1);
        return dib;
    }

    static byte[] bytes(Bitmap b) {
        ByteBuffer p = b.pixels();
        byte[] out = new byte[p.capacity()];
        for (int i = 0; i < out.length; i++) out[i] = p.get(i);
        return out;
    }

    @Test
    void framesInEveryFormatAndTheirInversions() {
        long p1 = page(0xFF102030), p2 = page(0xFFC0B0A0);
        for (Bitmap.Config config : new Bitmap.Config[] {Bitmap.Config.ARGB_8888, Bitmap.Config.RGB_565, Bitmap.Config.ARGB_4444}) {
            // At the corner nothing is folded: page 1.
            Bitmap b = Bitmap.createBitmap(W, H, config);
            Global.drawScroll(b, p1, p2, W, H, 1, 0xFF808080);
            Bitmap ref = Bitmap.createBitmap(W, H, config);
            long bmp = BMP.get(ref);
            DIB.drawToBmp(p1, bmp, 0, 0);
            BMP.free(ref, bmp);
            assertEquals(java.util.Arrays.toString(bytes(ref)), java.util.Arrays.toString(bytes(b)), config.toString());

            // A fold in the middle, and the same inverted.
            Bitmap plain = Bitmap.createBitmap(W, H, config), inverted = Bitmap.createBitmap(W, H, config);
            Global.drawScroll(plain, p1, p2, W / 2, H / 2, 2, 0xFF808080);
            Global.drawScroll(inverted, p1, p2, W / 2, H / 2, -2, 0xFF808080);
            byte[] a = bytes(plain), c = bytes(inverted);
            assertNotEquals(java.util.Arrays.toString(bytes(ref)), java.util.Arrays.toString(a));
            for (int i = 0; i < a.length; i++) {
                int mask = 0xFF;
                if (config == Bitmap.Config.ARGB_8888 && i % 4 == 3) mask = 0;
                if (config == Bitmap.Config.ARGB_4444 && i % 2 == 0) mask = 0xF0;
                assertEquals((a[i] ^ mask) & 255, c[i] & 255, config + " byte " + i);
            }
        }
        DIB.free(p1);
        DIB.free(p2);
    }

    @Test
    void refusalsLeaveTheBitmapAlone() {
        long p1 = page(0xFF102030), p2 = page(0xFFC0B0A0);
        Bitmap gray = Bitmap.createBitmap(W, H, Bitmap.Config.ALPHA_8);
        Global.drawScroll(gray, p1, p2, 5, 5, -1, 0);
        for (byte v : bytes(gray)) assertEquals(0, v);
        Bitmap b = Bitmap.createBitmap(W, H, Bitmap.Config.ARGB_8888);
        Global.drawScroll(b, 0, p2, 5, 5, -1, 0);
        Global.drawScroll(b, p1, 0, 5, 5, -1, 0);
        Global.drawScroll(null, p1, p2, 5, 5, -1, 0);
        for (byte v : bytes(b)) assertEquals(0, v);
        DIB.free(p1);
        DIB.free(p2);
    }
}
