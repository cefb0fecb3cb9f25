package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.graphics.Bitmap;
import java.awt.image.BufferedImage;
import java.io.File;
import java.nio.ByteBuffer;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;

/** Page.render draws page 1 exactly as the command-line renderer does. */
class RenderTest {
    @Test
    void renderIntoDibMatchesTheCommandLine() throws Exception {
        TestLib.load();
        String tool = System.getProperty("vexdoc.tool");
        assumeTrue(tool != null && new File(tool).canExecute(), "no vexdoc tool");
        // Images of every kind on a 400 x 300 page: whole-point page box, so
        // both sides use the same matrix exactly.
        File pdf = TestLib.fixture("render/images.pdf");
        File png = new File(TestLib.tmpDir(), "render-test-page1.png");
        Process p = new ProcessBuilder(tool, "render", pdf.getPath(), "--out", png.getPath())
                .redirectErrorStream(true).start();
        assertEquals(0, p.waitFor());
        BufferedImage expected = ImageIO.read(png);
        assertEquals(400, expected.getWidth());
        assertEquals(300, expected.getHeight());

        long doc = Document.open(pdf.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        long dib = DIB.get(0, 400, 300);
        long m = Matrix.create(1, 0, 0, -1, 0, 300);
        Page.renderPrepare(page, dib);
        assertTrue(Page.render(page, dib, m, 1));
        Bitmap b = Bitmap.createBitmap(400, 300, Bitmap.Config.ARGB_8888);
        long bmp = BMP.get(b);
        DIB.drawToBmp(dib, bmp, 0, 0);
        BMP.free(b, bmp);
        ByteBuffer px = b.pixels();
        int differ = 0;
        for (int y = 0; y < 300; y++) {
            for (int x = 0; x < 400; x++) {
                int i = 4 * (y * 400 + x);
                int ours = ((px.get(i) & 255) << 16) | ((px.get(i + 1) & 255) << 8) | (px.get(i + 2) & 255);
                if (ours != (expected.getRGB(x, y) & 0xFFFFFF)) differ++;
            }
        }
        assertEquals(0, differ, "pixels differing from vexdoc render");
        Matrix.destroy(m);
        DIB.free(dib);
        Page.close(page);
        Document.close(doc);
    }
}
