package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** Pages rendered into the bitmap formats and int arrays, pages past the end, and a cancel from another thread. */
class RenderTargetsTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    @Test
    void bitmapFormatsPackTheRenderedPixels() {
        long black = Document.openMem(TestPdf.page(8, 8, "0 g 0 0 8 8 re f"), null);
        long red = Document.openMem(TestPdf.page(8, 8, "1 0 0 rg 0 0 8 8 re f"), null);
        long redPage = Document.getPage(red, 0);
        long white = Document.openMem(TestPdf.page(8, 8, ""), null);
        assertTrue(black > 0 && white > 0);
        long blackPage = Document.getPage(black, 0), whitePage = Document.getPage(white, 0);
        long m = Matrix.createScale(1, -1, 0, 8);

        Bitmap b565 = Bitmap.createBitmap(8, 8, Bitmap.Config.RGB_565);
        assertTrue(Page.renderToBmp(redPage, b565, m, 1));
        assertEquals((short) 0xF800, b565.pixels().order(ByteOrder.nativeOrder()).getShort(2 * (3 * 8 + 3)));
        Page.renderPrepare(blackPage, 0);
        assertTrue(Page.renderToBmp(blackPage, b565, m, 1));
        assertEquals((short) 0, b565.pixels().order(ByteOrder.nativeOrder()).getShort(2 * (3 * 8 + 3)));
        // The page is composed over what the bitmap holds (transparent here):
        // an opaquely painted white page.
        long painted = Document.openMem(TestPdf.page(8, 8, "1 g 0 0 8 8 re f"), null);
        long paintedPage = Document.getPage(painted, 0);
        Bitmap b4444 = Bitmap.createBitmap(8, 8, Bitmap.Config.ARGB_4444);
        assertTrue(Page.renderToBmp(paintedPage, b4444, m, 1));
        Page.close(paintedPage);
        Document.close(painted);
        assertEquals((short) 0xFFFF, b4444.pixels().order(ByteOrder.nativeOrder()).getShort(2 * (5 * 8 + 1)));
        Bitmap b8888 = Bitmap.createBitmap(8, 8, Bitmap.Config.ARGB_8888);
        Page.renderPrepare(blackPage, 0);
        assertTrue(Page.renderToBmp(blackPage, b8888, m, 1));
        ByteBuffer px = b8888.pixels();
        assertArrayEquals(new int[] {0, 0, 0, 255},
                new int[] {px.get(0) & 255, px.get(1) & 255, px.get(2) & 255, px.get(3) & 255});

        // Gray renders write A_8 bitmaps only, and only when the render completes.
        Bitmap a8 = Bitmap.createBitmap(8, 8, Bitmap.Config.ALPHA_8);
        Page.renderPrepare(whitePage, 0);
        assertTrue(Page.renderToGray(whitePage, a8, m, 1));
        assertEquals(255, a8.pixels().get(9) & 255);
        Page.renderPrepare(blackPage, 0);
        assertTrue(Page.renderToGray(blackPage, a8, m, 1));
        assertEquals(0, a8.pixels().get(9) & 255);
        Page.renderPrepare(redPage, 0);
        assertTrue(Page.renderToGray(redPage, a8, m, 1));
        int gray = a8.pixels().get(9) & 255;
        assertTrue(gray > 40 && gray < 120, "gray of red: " + gray);
        Bitmap rgba = Bitmap.createBitmap(8, 8, Bitmap.Config.ARGB_8888);
        assertFalse(Page.renderToGray(whitePage, rgba, m, 1));

        int[] buf = new int[64];
        Page.renderPrepare(blackPage, 0);
        assertTrue(Page.renderToBuf(blackPage, buf, 8, 8, m, 1));
        assertEquals(buf[0], buf[63]);
        assertFalse(Page.renderToBuf(blackPage, new int[63], 8, 8, m, 1));

        Matrix.destroy(m);
        Page.close(redPage);
        Page.close(blackPage);
        Page.close(whitePage);
        Document.close(red);
        Document.close(black);
        Document.close(white);
    }

    /** The gray of pixel (3, 3) of an 8 x 8 page rendered into an A_8 bitmap. */
    private static int grayAt(byte[] pdf) {
        long doc = Document.openMem(pdf, null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        long m = Matrix.createScale(1, -1, 0, 8);
        Bitmap a8 = Bitmap.createBitmap(8, 8, Bitmap.Config.ALPHA_8);
        Page.renderPrepare(page, 0);
        assertTrue(Page.renderToGray(page, a8, m, 1));
        int gray = a8.pixels().get(3 * 8 + 3) & 255;
        Matrix.destroy(m);
        Page.close(page);
        Document.close(doc);
        return gray;
    }

    @Test
    void grayRendersMeetATransparentBackdropAsTheColourPageDoes() {
        // Screen over the paper would leave white; over the page's own
        // transparent backdrop it leaves the painted 30% gray (77), as the
        // colour page and `render --gray` show it.
        String screen = "/ExtGState << /S << /BM /Screen >> >>";
        assertEquals(77, grayAt(TestPdf.page(8, 8, "/S gs 0.3 g 0 0 8 8 re f", screen)), 2);
        String form = "0.3 g 0 0 8 8 re f";
        String group = "<< /Type /XObject /Subtype /Form /BBox [0 0 8 8] /Group << /S /Transparency >> /Length "
                + form.length() + " >>\nstream\n" + form + "\nendstream";
        assertEquals(77, grayAt(TestPdf.page(8, 8, "/S gs /F Do", screen + " /XObject << /F 5 0 R >>", group)), 2);
        // Normal painting is unchanged: white paper, black ink.
        assertEquals(255, grayAt(TestPdf.page(8, 8, "")));
        assertEquals(0, grayAt(TestPdf.page(8, 8, "0 g 0 0 8 8 re f")));
    }

    @Test
    void aPagePastTheEndRendersWhite() {
        long doc = Document.openMem(TestPdf.page(8, 8, "0 0 8 8 re f"), null);
        long past = Document.getPage(doc, 1);
        long dib = DIB.get(0, 4, 4);
        long m = Matrix.createScale(1, -1, 0, 4);
        Page.renderPrepare(past, dib);
        assertTrue(Page.render(past, dib, m, 1));
        assertArrayEquals(new int[] {255, 255, 255, 255}, PixelBufferTest.pixelOf(dib, 2, 2));
        Matrix.destroy(m);
        DIB.free(dib);
        Page.close(past);
        Document.close(doc);
    }

    @Test
    void aCancelFromAnotherThreadStopsAHeavyPage() throws Exception {
        StringBuilder content = new StringBuilder();
        for (int i = 0; i < 400000; i++) content.append(i % 97).append(' ').append(i % 89).append(" 3 3 re f\n");
        long doc = Document.openMem(TestPdf.page(100, 100, content.toString()), null);
        long page = Document.getPage(doc, 0);
        long dib = DIB.get(0, 400, 400);
        long m = Matrix.createScale(4, -4, 0, 400);
        AtomicBoolean result = new AtomicBoolean(true);
        Page.renderPrepare(page, dib);
        Thread render = new Thread(() -> result.set(Page.render(page, dib, m, 1)));
        render.start();
        Thread.sleep(50);
        Page.renderCancel(page);
        render.join(60000);
        assertFalse(render.isAlive());
        if (!Page.renderIsFinished(page)) assertFalse(result.get());
        // A cancelled page stays refused until it is prepared again.
        if (!Page.renderIsFinished(page)) assertFalse(Page.render(page, dib, m, 1));
        Matrix.destroy(m);
        DIB.free(dib);
        Page.close(page);
        Document.close(doc);
    }
}
