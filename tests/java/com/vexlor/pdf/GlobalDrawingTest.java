package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.graphics.Bitmap;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** The standard-font outline slots loaded from Java, and the annotation icons drawn into bitmaps. */
class GlobalDrawingTest {
    static final int HELVETICA = 4;

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static byte[] bytes(Bitmap b) {
        ByteBuffer p = b.pixels();
        byte[] out = new byte[p.capacity()];
        p.get(0, out);
        return out;
    }

    static Bitmap filled(int w, int h, Bitmap.Config config, int value) {
        Bitmap b = Bitmap.createBitmap(w, h, config);
        ByteBuffer p = b.pixels().order(ByteOrder.nativeOrder());
        if (config == Bitmap.Config.ARGB_8888) {
            for (int i = 0; i < w * h; i++) p.putInt(4 * i, value);
        } else {
            for (int i = 0; i < w * h; i++) p.putShort(2 * i, (short) value);
        }
        return b;
    }

    @Test
    void annotationIcons() {
        // type, icon, expected result
        int[][] cases = {{1, 0, 1}, {1, 15, 1}, {1, 16, 0}, {1, -1, 0}, {17, 0, 1}, {17, 4, 1}, {17, 5, 0}, {2, 0, 0}};
        for (int[] c : cases) {
            Bitmap b = filled(48, 48, Bitmap.Config.ARGB_8888, 0x11223344);
            byte[] before = bytes(b);
            assertEquals(c[2] == 1, Global.drawAnnotIcon(c[0], c[1], b), c[0] + "/" + c[1]);
            if (c[2] == 0) assertArrayEquals(before, bytes(b), c[0] + "/" + c[1] + " changed the bitmap");
            else assertFalse(java.util.Arrays.equals(before, bytes(b)), c[0] + "/" + c[1] + " drew nothing");
        }
        // Attachment icon 4 is icon 0's picture.
        Bitmap a0 = filled(48, 48, Bitmap.Config.ARGB_8888, 0), a4 = filled(48, 48, Bitmap.Config.ARGB_8888, 0);
        assertTrue(Global.drawAnnotIcon(17, 0, a0));
        assertTrue(Global.drawAnnotIcon(17, 4, a4));
        assertArrayEquals(bytes(a0), bytes(a4));
        // A larger bitmap gets the icon at the same place and size.
        Bitmap small = filled(48, 48, Bitmap.Config.ARGB_8888, 0), big = filled(96, 96, Bitmap.Config.ARGB_8888, 0);
        assertTrue(Global.drawAnnotIcon(1, 3, small));
        assertTrue(Global.drawAnnotIcon(1, 3, big));
        ByteBuffer s = small.pixels(), g = big.pixels();
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 96; x++)
                for (int k = 0; k < 4; k++) {
                    int inBig = g.get(4 * (y * 96 + x) + k) & 255;
                    int expected = x < 48 && y < 48 ? s.get(4 * (y * 48 + x) + k) & 255 : 0;
                    assertEquals(expected, inBig, "pixel " + x + "," + y);
                }
        // RGB_565 pixels the icon does not touch keep their value exactly.
        Bitmap b565 = filled(96, 96, Bitmap.Config.RGB_565, 0x7BEF);
        assertTrue(Global.drawAnnotIcon(1, 0, b565));
        ByteBuffer p = b565.pixels().order(ByteOrder.nativeOrder());
        assertEquals((short) 0x7BEF, p.getShort(2 * (95 * 96 + 95)));
        assertNotEquals((short) 0x7BEF, p.getShort(2 * (24 * 96 + 24)));
        Bitmap b4444 = filled(48, 48, Bitmap.Config.ARGB_4444, 0x1234);
        assertTrue(Global.drawAnnotIcon(17, 1, b4444));
        assertEquals((short) 0x1234, b4444.pixels().order(ByteOrder.nativeOrder()).getShort(2 * (47 * 48 + 47)));
        // A_8 and null bitmaps are refused.
        assertFalse(Global.drawAnnotIcon(1, 0, Bitmap.createBitmap(48, 48, Bitmap.Config.ALPHA_8)));
        assertFalse(Global.drawAnnotIcon(1, 0, null));
    }

    /** Dark pixels of page 1 of a document opened now. */
    static int inkOfNewDocument(byte[] pdf) {
        long doc = Document.openMem(pdf, null);
        long page = Document.getPage(doc, 0);
        int[] px = new int[120 * 40];
        java.util.Arrays.fill(px, -1);  // drawn over white
        long m = Matrix.createScale(1, -1, 0, 40);
        Page.renderPrepare(page, 0);
        assertTrue(Page.renderToBuf(page, px, 120, 40, m, 1));
        Matrix.destroy(m);
        Page.close(page);
        Document.close(doc);
        int ink = 0;
        for (int v : px) if ((v & 0xFF) < 128) ink++;
        return ink;
    }

    @Test
    void standardFontSlots() {
        String dir = System.getProperty("vexdoc.stdfonts");
        assumeTrue(dir != null && new File(dir, "Helvetica.stdfont").isFile(), "no standard-font outline files");
        String helvetica = new File(dir, "Helvetica.stdfont").getPath();
        // No face registered: a standard font draws only from its outline slot.
        Global.fontfileListStart();
        Global.fontfileListEnd();
        Global.unloadStdFont(HELVETICA);
        byte[] pdf = TestPdf.page(120, 40, "BT /F1 24 Tf 5 10 Td (Hello) Tj ET",
                "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>");
        assertEquals(0, inkOfNewDocument(pdf));
        // Indices outside 0-13 and null paths change nothing.
        Global.loadStdFont(-1, helvetica);
        Global.loadStdFont(14, helvetica);
        Global.loadStdFont(HELVETICA, null);
        Global.unloadStdFont(99);
        assertEquals(0, inkOfNewDocument(pdf));
        Global.loadStdFont(HELVETICA, helvetica);
        Global.loadStdFont(HELVETICA, "/nonexistent/file");  // the slot is loaded: nothing read
        int inked = inkOfNewDocument(pdf);
        assertTrue(inked > 50, "ink " + inked);
        Global.unloadStdFont(HELVETICA);
        assertEquals(0, inkOfNewDocument(pdf));
        Global.loadStdFont(HELVETICA, helvetica);
        assertEquals(inked, inkOfNewDocument(pdf));
    }
}
