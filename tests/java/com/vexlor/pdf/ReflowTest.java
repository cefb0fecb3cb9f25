package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Bitmap;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** Reflow from Java: layout, drawing into a DIB and a bitmap, the character getters and text of ranges. */
class ReflowTest {
    static final String RES = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    @Test
    void textParagraphAndGetters() {
        long doc = Document.openMem(TestPdf.page(200, 200, "BT /F1 12 Tf 20 150 Td (abc) Tj ET", RES), null);
        long page = Document.getPage(doc, 0);
        // Before a layout every getter gives its failure value.
        assertEquals(0, Page.reflowGetParaCount(page));
        assertNull(Page.reflowGetText(page, 0, 0, 0, 0));
        assertTrue(Page.reflowStart(page, 300, 1, true) > 0);
        assertEquals(1, Page.reflowGetParaCount(page));
        assertEquals(3, Page.reflowGetCharCount(page, 0));
        assertEquals("abc\r\n", Page.reflowGetText(page, 0, 0, 0, 2));
        assertEquals("b\r\n", Page.reflowGetText(page, 0, 1, 0, 1));
        assertEquals('a', Page.reflowGetCharUnicode(page, 0, 0));
        assertEquals("Helvetica", Page.reflowGetCharFont(page, 0, 0));
        assertTrue(Page.reflowGetCharWidth(page, 0, 0) > 0);
        assertTrue(Page.reflowGetCharHeight(page, 0, 0) > 0);
        float[] rect = {-1, -1, -1, -1};
        Page.reflowGetCharRect(page, 0, 1, rect);
        assertTrue(rect[2] > rect[0]);
        // Indices outside the arrays: the failure values, nothing written.
        assertEquals(0, Page.reflowGetCharCount(page, Page.reflowGetParaCount(page)));
        assertEquals(0, Page.reflowGetCharUnicode(page, 0, 3));
        assertEquals(0, Page.reflowGetCharUnicode(page, -1, 0));
        assertNull(Page.reflowGetCharFont(page, 0, 99));
        float[] untouched = {7, 7, 7, 7};
        Page.reflowGetCharRect(page, 0, 3, untouched);
        assertArrayEquals(new float[] {7, 7, 7, 7}, untouched);
        assertNull(Page.reflowGetText(page, 0, 0, 0, 3));
        assertNull(Page.reflowGetText(page, 0, -1, 0, 1));
        assertNull(Page.reflowGetText(page, 5, 0, 6, 0));
        Page.close(page);
        Document.close(doc);
    }

    /** A page whose only content is a 2 x 2 image (gray levels given) drawn 100 x 50. */
    static long imagePage(String levels) {
        String img = "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray"
                + " /BitsPerComponent 8 /Length 4 >>\nstream\n" + levels + "\nendstream";
        return Document.openMem(TestPdf.page(200, 200, "q 100 0 0 50 20 20 cm /Im1 Do Q",
                "/XObject << /Im1 5 0 R >>", img), null);
    }

    @Test
    void drawingIntoTargets() {
        // Pictures draw without any font installed.
        long doc = imagePage("\u0000\u0000\u0000\u0000");
        long page = Document.getPage(doc, 0);
        assertFalse(Page.reflow(page, 0, 0, 0));  // no layout yet
        assertTrue(Page.reflowStart(page, 200, 1, true) > 0);
        long dib = DIB.get(0, 200, 100);
        DIB.drawRect(dib, 0xFFFF0000, 0, 0, 200, 100, 1);
        assertTrue(Page.reflow(page, dib, 0, 0));
        // A white background where nothing is drawn, ink where the text is.
        assertArrayEquals(new int[] {255, 255, 255, 255}, PixelBufferTest.pixelOf(dib, 199, 99));
        Bitmap all = Bitmap.createBitmap(200, 100, Bitmap.Config.ARGB_8888);
        long bmp = BMP.get(all);
        DIB.drawToBmp(dib, bmp, 0, 0);
        BMP.free(all, bmp);
        ByteBuffer rgba = all.pixels();
        int inked = 0;
        for (int i = 0; i < 200 * 100; i++) if ((rgba.get(4 * i + 1) & 255) < 128) inked++;
        assertTrue(inked > 20, "inked pixels: " + inked);
        DIB.free(dib);
        assertFalse(Page.reflow(page, 0, 0, 0));

        Bitmap b565 = Bitmap.createBitmap(200, 100, Bitmap.Config.RGB_565);
        ByteBuffer px = b565.pixels().order(ByteOrder.nativeOrder());
        for (int i = 0; i < 200 * 100; i++) px.putShort(2 * i, (short) 0x1234);
        assertTrue(Page.reflowToBmp(page, b565, 0, 0));
        // Pixels where nothing is drawn keep their value exactly.
        assertEquals((short) 0x1234, px.getShort(2 * (99 * 200 + 199)));
        assertFalse(Page.reflowToBmp(page, null, 0, 0));
        assertFalse(Page.reflowToBmp(page, Bitmap.createBitmap(8, 8, Bitmap.Config.ALPHA_8), 0, 0));
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void imageOnlyPage() {
        long doc = imagePage("\u0000\u00ff\u00ff\u0000");
        long page = Document.getPage(doc, 0);
        assertTrue(Page.reflowStart(page, 300, 1, true) > 0);
        assertEquals(1, Page.reflowGetParaCount(page));
        assertEquals(-1, Page.reflowGetCharUnicode(page, 0, 0));
        assertEquals(0, Page.reflowGetCharColor(page, 0, 0));
        assertNull(Page.reflowGetCharFont(page, 0, 0));
        assertTrue(Page.reflowGetCharWidth(page, 0, 0) > 0);
        assertEquals("\uffff\r\n", Page.reflowGetText(page, 0, 0, 0, 0));
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void zeroHandles() {
        assertEquals(0f, Page.reflowStart(0, 100, 1, true));
        assertFalse(Page.reflow(0, 0, 0, 0));
        assertFalse(Page.reflowToBmp(0, null, 0, 0));
        assertEquals(0, Page.reflowGetParaCount(0));
        assertEquals(0, Page.reflowGetCharCount(0, 0));
        assertEquals(0f, Page.reflowGetCharWidth(0, 0, 0));
        assertEquals(0f, Page.reflowGetCharHeight(0, 0, 0));
        assertEquals(0, Page.reflowGetCharColor(0, 0, 0));
        assertEquals(0, Page.reflowGetCharUnicode(0, 0, 0));
        assertNull(Page.reflowGetCharFont(0, 0, 0));
        Page.reflowGetCharRect(0, 0, 0, new float[4]);
        assertNull(Page.reflowGetText(0, 0, 0, 0, 0));
    }

    /** Every paragraph's text, blanks removed, is the page's character text on one-column corpus pages. */
    @Test
    void corpusTextAgreesWithTheCharacters() {
        String[] files = {"qpdf/11-pages.pdf", "pdfjs/alphatrans.pdf"};
        for (String name : files) {
            File f = TestLib.corpus(name);
            if (f == null) continue;
            long doc = Document.open(f.getPath(), null);
            long page = Document.getPage(doc, 0);
            Page.objsStart(page, false);
            int n = Page.objsGetCharCount(page);
            String objs = n > 0 ? Page.objsGetString(page, 0, n) : "";
            for (float width : new float[] {150, 400, 1000}) {
                Page.reflowStart(page, width, 1, false);
                int paras = Page.reflowGetParaCount(page);
                StringBuilder all = new StringBuilder();
                for (int p = 0; p < paras; p++) {
                    int c = Page.reflowGetCharCount(page, p);
                    if (c > 0) all.append(Page.reflowGetText(page, p, 0, p, c - 1));
                }
                assertEquals(objs.replaceAll("\\s", ""), all.toString().replaceAll("\\s", ""), name + " at " + width);
            }
            Page.close(page);
            Document.close(doc);
        }
    }
}
