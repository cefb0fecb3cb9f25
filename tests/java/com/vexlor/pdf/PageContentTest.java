package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.graphics.Bitmap;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import org.junit.jupiter.api.Test;

/**
 * PageContent's text calls through the real library: a new embedded font
 * named on a page, text measured, laid out and written, the content
 * appended, and the page rendered with the text where it was put.
 */
class PageContentTest {
    private static final int SIZE = 200;

    /** Dark pixels of the page rendered at 72 dpi in rows [y0, y1). */
    private static int darkPixels(long page, int y0, int y1) {
        long dib = DIB.get(0, SIZE, SIZE);
        long m = Matrix.create(1, 0, 0, -1, 0, SIZE);
        Page.renderPrepare(page, dib);
        assertTrue(Page.render(page, dib, m, 1));
        Bitmap b = Bitmap.createBitmap(SIZE, SIZE, Bitmap.Config.ARGB_8888);
        long bmp = BMP.get(b);
        DIB.drawToBmp(dib, bmp, 0, 0);
        BMP.free(b, bmp);
        ByteBuffer px = b.pixels();
        int dark = 0;
        for (int y = y0; y < y1; y++) {
            for (int x = 0; x < SIZE; x++) {
                int i = 4 * (y * SIZE + x);
                if ((px.get(i) & 255) < 128 && (px.get(i + 1) & 255) < 128 && (px.get(i + 2) & 255) < 128) dark++;
            }
        }
        Matrix.destroy(m);
        DIB.free(dib);
        return dark;
    }

    @Test
    void textCallsWriteTextThatRenders() throws Exception {
        TestLib.load();
        File sans = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        assumeTrue(sans.exists(), "DejaVu Sans missing");
        Global.fontfileListStart();
        Global.fontfileListAdd(sans.getPath());
        Global.fontfileListEnd();
        File copy = new File(TestLib.tmpDir(), "pagecontent.pdf");
        Files.copy(TestLib.fixture("editing/bare_page.pdf").toPath(), copy.toPath(),
                   StandardCopyOption.REPLACE_EXISTING);
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        assertArrayEquals(new float[] {0, 0, SIZE, SIZE}, Page.getCropBox(page));
        assertArrayEquals(new float[] {0, 0, SIZE, SIZE}, Page.getMediaBox(page));
        assertEquals(0, darkPixels(page, 0, SIZE));

        long font = Document.newFontCID(doc, "DejaVu Sans", 8);
        assertNotEquals(0, font);
        long res = Page.addResFont(page, font);
        assertNotEquals(0, res);
        assertEquals(res, Page.addResFont(page, font));
        assertEquals(0, Page.addResFont(page, 0));

        long content = PageContent.create();
        // Measuring reads the given font, not the builder's.
        float[] box = PageContent.textGetSize(content, res, "Hello", 20, 20, 0, 0);
        assertEquals(2, box.length);
        assertTrue(box[0] > 40 && box[0] < 80, "width of Hello at 20 pt: " + box[0]);
        assertEquals(-20, box[1], 1e-4);
        float[] twoLines = PageContent.textGetSize(content, res, "Hello\nHello", 20, 20, 0, 0);
        assertEquals(box[0], twoLines[0], 1e-4);
        assertEquals(-40, twoLines[1], 1e-4);

        // No font yet: nothing is laid out.
        assertEquals(0, PageContent.drawText2(content, "early", 0, 100));
        PageContent.setFillColor(content, 0xFF000000);
        PageContent.textBegin(content);
        PageContent.textSetFont(content, res, 20);
        PageContent.textSetLeading(content, 24);
        PageContent.textMove(content, 10, 170);
        // About 240 pt of text in a box of 180: two or three lines.
        int lines = PageContent.drawText2(content, "Hello wide world of text", 1, 180);
        assertTrue(lines == 3 || lines == 4, "lines + 1: " + lines);
        // At most one line of a text needing more: the line count and where
        // the layout stopped, the word after the line.
        String words = "one two three four five";
        int packed = PageContent.drawText3(content, words, 0, 60, 1);
        assertEquals(1, packed >> 20);
        assertEquals(words.indexOf("two"), packed & 0xFFFFF);
        PageContent.textNextLine(content);
        PageContent.drawText(content, "X");
        PageContent.textEnd(content);
        assertTrue(Page.addContent(page, content, true));

        // Lines 24 pt apart from the baseline at 170 down to at most 74.
        assertTrue(darkPixels(page, 0, 40) > 100, "first line drawn");
        assertTrue(darkPixels(page, 40, 110) > 40, "later lines drawn");
        assertEquals(0, darkPixels(page, 140, SIZE), "nothing below the text");

        // Zero handles.
        assertEquals(0, PageContent.drawText2(0, "x", 0, 10));
        assertEquals(0, PageContent.drawText3(0, "x", 0, 10, 1));
        assertNull(PageContent.textGetSize(0, res, "x", 1, 1, 0, 0));
        assertNull(PageContent.textGetSize(content, res, null, 1, 1, 0, 0));
        assertFalse(Page.addContent(page, 0, false));
        assertFalse(Page.addContent(0, content, false));

        PageContent.destroy(content);
        Page.close(page);
        Document.close(doc);
        Global.fontfileListStart();
        Global.fontfileListEnd();
    }
}
