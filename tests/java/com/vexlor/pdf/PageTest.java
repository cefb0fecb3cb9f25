package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.graphics.Bitmap;
import java.util.Arrays;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** Page handles, the render status word and the render and thumbnail exports' refusals. */
class PageTest {
    static long doc;

    @BeforeAll
    static void open() {
        TestLib.load();
        doc = Document.open(TestLib.fixture("sample.pdf").getPath(), null);
        assertTrue(doc > 0);
    }

    @AfterAll
    static void close() {
        Document.close(doc);
    }

    @Test
    void statusWordAcrossThreads() throws Exception {
        long page = Document.getPage(doc, 0);
        assertFalse(Page.renderIsFinished(page));
        Thread t = new Thread(() -> Page.renderCancel(page));
        t.start();
        t.join();
        long dib = DIB.get(0, 8, 8);
        DIB.drawRect(dib, 0xFF123456, 0, 0, 8, 8, 1);
        long m = Matrix.createScale(1, -1, 0, 8);
        // A cancelled page refuses to render and leaves the DIB alone.
        assertFalse(Page.render(page, dib, m, 1));
        assertArrayEquals(new int[] {0x12, 0x34, 0x56, 255}, PixelBufferTest.pixelOf(dib, 3, 3));
        Page.renderPrepare(page, dib);
        assertArrayEquals(new int[] {255, 255, 255, 255}, PixelBufferTest.pixelOf(dib, 3, 3));
        assertFalse(Page.renderIsFinished(page));
        assertTrue(Page.renderIsFinished(0));
        Page.renderCancel(0);
        Page.renderPrepare(0, 0);
        Matrix.destroy(m);
        DIB.free(dib);
        Page.close(page);
        Page.close(0);
    }

    @Test
    void pagesPastTheEndAndTheFirstPage() {
        long past = Document.getPage(doc, 1000);
        assertNotEquals(0, past);
        Page.close(past);
        assertEquals(0, Document.getPage(doc, -1));
        long a = Document.getPage(doc, 0);
        long b = Document.getPage(doc, 0);
        long first = Document.getPage0(doc);
        Page.close(a);
        Page.close(first);
        Page.close(b);
    }

    @Test
    void rendersRefuseWhatTheyCannotDo() {
        long page = Document.getPage(doc, 0);
        long m = Matrix.createScale(1, -1, 0, 10);
        long dib = DIB.get(0, 10, 10);
        DIB.drawRect(dib, 0xFF010203, 0, 0, 10, 10, 1);
        assertFalse(Page.render(0, dib, m, 1));
        assertFalse(Page.render(page, 0, m, 1));
        assertFalse(Page.render(page, dib, 0, 1));
        int[] buf = new int[100];
        assertFalse(Page.renderToBuf(page, new int[99], 10, 10, m, 1));
        assertFalse(Page.renderToBuf(page, buf, 0x10000, 0x10000, m, 1)); // w x h wraps in 32 bits
        assertFalse(Page.renderToBuf(page, null, 10, 10, m, 1));
        assertFalse(Page.renderToBuf(page, buf, -10, -10, m, 1));
        Bitmap gray = Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888);
        assertFalse(Page.renderToGray(page, gray, m, 1));
        Bitmap a8 = Bitmap.createBitmap(4, 4, Bitmap.Config.ALPHA_8);
        assertFalse(Page.renderToBmp(page, a8, m, 1));
        assertFalse(Page.renderThumb(page, a8));
        assertFalse(Page.renderThumb(0, gray));
        assertFalse(Page.renderThumbToBuf(page, new int[3], 2, 2));
        // The sample page has no /Thumb: nothing is drawn.
        assertFalse(Page.renderThumbToDIB(page, dib));
        assertArrayEquals(new int[] {1, 2, 3, 255}, PixelBufferTest.pixelOf(dib, 9, 9));
        int[] keep = new int[4];
        Arrays.fill(keep, 0x55);
        assertFalse(Page.renderThumbToBuf(page, keep, 2, 2));
        assertEquals(0x55, keep[3]);
        Matrix.destroy(m);
        DIB.free(dib);
        Page.close(page);
    }
}
