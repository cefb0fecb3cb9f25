package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.graphics.Bitmap;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Graphics states, images and forms made from Java, named on a page and drawn: the page rendered afterwards shows
 * each where its content put it.
 */
class ContentResourcesTest {
    static final int SIZE = 200;

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static long openCopy(String name) throws Exception {
        File copy = new File(TestLib.tmpDir(), name);
        Files.copy(TestLib.fixture("editing/bare_page.pdf").toPath(), copy.toPath(),
                StandardCopyOption.REPLACE_EXISTING);
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        return doc;
    }

    /** RGBA of pixel (x, y) of the page rendered at 72 dpi, y from the top. */
    static int[] pixel(long page, int x, int y) {
        int[] px = new int[SIZE * SIZE];
        java.util.Arrays.fill(px, -1);
        long m = Matrix.create(1, 0, 0, -1, 0, SIZE);
        Page.renderPrepare(page, 0);
        assertTrue(Page.renderToBuf(page, px, SIZE, SIZE, m, 1));
        Matrix.destroy(m);
        int v = px[y * SIZE + x];
        return new int[] {v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >>> 24)};
    }

    static Bitmap solid(Bitmap.Config config, int rgba8888, short packed) {
        Bitmap b = Bitmap.createBitmap(4, 4, config);
        ByteBuffer p = b.pixels().order(ByteOrder.nativeOrder());
        for (int i = 0; i < 16; i++) {
            if (config == Bitmap.Config.ARGB_8888) p.putInt(4 * i, rgba8888);
            else p.putShort(2 * i, packed);
        }
        return b;
    }

    /** Draws the image resource res over [x, x + 40] x [y, y + 40] (page space) in a new content stream. */
    static void drawAt(long page, long res, float x, float y) {
        long content = PageContent.create();
        PageContent.gsSave(content);
        long m = Matrix.create(40, 0, 0, 40, x, y);
        PageContent.gsSetMatrix(content, m);
        Matrix.destroy(m);
        PageContent.drawImage(content, res);
        PageContent.gsRestore(content);
        assertTrue(Page.addContent(page, content, false));
        PageContent.destroy(content);
    }

    @Test
    void imagesOfEveryKindDraw() throws Exception {
        long doc = openCopy("resources-images.pdf");
        long page = Document.getPage(doc, 0);
        // Little-endian ints: bytes R, G, B, A.
        long rgba = Document.newImage(doc, solid(Bitmap.Config.ARGB_8888, 0xFF0000FF, (short) 0), true);
        long rgb565 = Document.newImage(doc, solid(Bitmap.Config.RGB_565, 0, (short) 0x07E0), false);
        long argb4444 = Document.newImage2(doc, solid(Bitmap.Config.ARGB_4444, 0, (short) 0x00FF), 0xFFFFFF);
        File jpeg = TestLib.fixture("filters/dct_baseline.jpg");
        long jpg = Document.newImageJPEG(doc, jpeg.getPath());
        byte[] bytes = Files.readAllBytes(jpeg.toPath());
        long jpgBytes = Document.newImageJPEGByArray(doc, bytes, 1000000);  // only the array's bytes are read
        long jpx = Document.newImageJPX(doc, TestLib.fixture("filters/jpx_rgb.jp2").getPath());
        long[] images = {rgba, rgb565, argb4444, jpg, jpgBytes, jpx};
        for (long image : images) assertTrue(image > 0);
        assertEquals(0, Document.newImage(doc, Bitmap.createBitmap(4, 4, Bitmap.Config.ALPHA_8), true));
        assertEquals(0, Document.newImage(doc, null, true));
        assertEquals(0, Document.newImageJPEG(doc, null));
        assertEquals(0, Document.newImageJPEG(doc, "/nonexistent.jpg"));
        assertEquals(0, Document.newImageJPEGByArray(doc, bytes, 0));
        assertEquals(0, Document.newImageJPEGByArray(doc, null, 10));

        float[][] at = {{10, 150}, {60, 150}, {110, 150}, {10, 100}, {60, 100}, {110, 100}};
        for (int i = 0; i < images.length; i++) drawAt(page, Page.addResImage(page, images[i]), at[i][0], at[i][1]);
        int[][] expected = {{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}, {233, 66, 73}, {233, 66, 73}, {236, 64, 70}};
        for (int i = 0; i < images.length; i++) {
            int[] p = pixel(page, (int) at[i][0] + 20, SIZE - ((int) at[i][1] + 20));
            for (int k = 0; k < 3; k++)
                assertEquals(expected[i][k], p[k], 40, "image " + i + " channel " + k);
        }
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void formsWithResourcesAndGraphicsStates() throws Exception {
        long doc = openCopy("resources-forms.pdf");
        long page = Document.getPage(doc, 0);
        long gs = Document.newGState(doc);
        assertTrue(gs > 0);
        assertTrue(Document.setGStateFillAlpha(doc, gs, 128));
        assertTrue(Document.setGStateStrokeAlpha(doc, gs, 128));
        assertTrue(Document.setGStateStrokeDash(doc, gs, new float[] {3, 2}, 1));
        assertTrue(Document.setGStateStrokeDash(doc, gs, null, 0));
        for (int mode : new int[] {1, 17, 2}) assertTrue(Document.setGStateBlendMode(doc, gs, mode));
        assertFalse(Document.setGStateFillAlpha(doc, 0, 128));
        assertFalse(Document.setGStateFillAlpha(0, gs, 128));

        long image = Document.newImage(doc, solid(Bitmap.Config.ARGB_8888, 0xFF0000FF, (short) 0), false);
        long form = Document.newForm(doc);
        assertNotEquals(0, form);
        long imgRes = Document.addFormResImage(doc, form, image);
        long gsRes = Document.addFormResGState(doc, form, gs);
        assertNotEquals(0, imgRes);
        assertNotEquals(0, gsRes);
        assertEquals(0, Document.addFormResImage(doc, 0, image));
        // The form: its image at half opacity (multiplied on white: light red) over its box.
        long content = PageContent.create();
        PageContent.gsSet(content, gsRes);
        long m = Matrix.create(100, 0, 0, 50, 10, 20);
        PageContent.gsSetMatrix(content, m);
        Matrix.destroy(m);
        PageContent.drawImage(content, imgRes);
        Document.setFormContent(doc, form, 10, 20, 100, 50, content);
        Document.setFormTransparency(doc, form, true, true);
        PageContent.destroy(content);
        // A second form drawing the first.
        long outer = Document.newForm(doc);
        long sub = Document.addFormResForm(doc, outer, form);
        assertNotEquals(0, sub);
        long outerContent = PageContent.create();
        PageContent.drawForm(outerContent, sub);
        Document.setFormContent(doc, outer, 0, 0, SIZE, SIZE, outerContent);
        PageContent.destroy(outerContent);

        long pageContent = PageContent.create();
        PageContent.drawForm(pageContent, Page.addResForm(page, outer));
        assertTrue(Page.addContent(page, pageContent, false));
        PageContent.destroy(pageContent);
        int[] inside = pixel(page, 60, SIZE - 45);
        assertEquals(255, inside[0], 3);
        assertEquals(127, inside[1], 6);
        assertEquals(127, inside[2], 6);
        int[] outside = pixel(page, 150, SIZE - 45);
        assertEquals(255, outside[1]);
        Document.freeForm(doc, form);
        Document.freeForm(doc, outer);
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void readOnlyDocumentsAndZeroHandles() {
        long doc = Document.openMem(TestPdf.page(100, 100, ""), null);
        assertTrue(doc > 0);
        assertEquals(0, Document.newGState(doc));
        assertEquals(0, Document.newForm(doc));
        assertEquals(0, Document.newImage(doc, solid(Bitmap.Config.ARGB_8888, -1, (short) 0), false));
        assertEquals(0, Document.newImageJPEG(doc, TestLib.fixture("filters/dct_baseline.jpg").getPath()));
        Document.close(doc);
        assertEquals(0, Document.newGState(0));
        assertEquals(0, Document.newForm(0));
        assertEquals(0f, Document.getFontAscent(0, 0));
        assertEquals(0f, Document.getFontDescent(0, 0));
        assertEquals(0, Document.addFormResFont(0, 0, 0));
        assertEquals(0, Document.addFormResForm(0, 0, 0));
        Document.setFormContent(0, 0, 0, 0, 1, 1, 0);
        Document.setFormTransparency(0, 0, true, true);
        Document.freeForm(0, 0);
    }

    /** Runs a command; its standard output, or null when it failed or is missing. */
    static String run(String... command) throws Exception {
        try {
            Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
            String out = new String(p.getInputStream().readAllBytes(), java.nio.charset.StandardCharsets.UTF_8);
            return p.waitFor() == 0 ? out : null;
        } catch (java.io.IOException e) {
            return null;
        }
    }

    /** Text in a CID font, a graphics state and a knockout form, saved: the file reads back as written. */
    @Test
    void savedResourcesReadBack() throws Exception {
        File sans = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        assumeTrue(sans.exists() && run("qpdf", "--version") != null && run("pdftotext", "-v") != null,
                "DejaVu Sans, qpdf or pdftotext missing");
        File copy = new File(TestLib.tmpDir(), "resources-saved.pdf");
        Files.copy(TestLib.fixture("editing/bare_page.pdf").toPath(), copy.toPath(),
                StandardCopyOption.REPLACE_EXISTING);
        Global.fontfileListStart();
        Global.fontfileListAdd(sans.getPath());
        Global.fontfileListEnd();
        long doc = Document.open(copy.getPath(), null);
        long page = Document.getPage(doc, 0);
        long font = Document.newFontCID(doc, "DejaVu Sans", 8);
        assertNotEquals(0, font);
        assertTrue(Document.getFontAscent(doc, font) > 0.5f);
        assertTrue(Document.getFontDescent(doc, font) < 0f);
        long gs = Document.newGState(doc);
        assertTrue(Document.setGStateFillAlpha(doc, gs, 128));
        assertTrue(Document.setGStateStrokeAlpha(doc, gs, 128));
        assertTrue(Document.setGStateBlendMode(doc, gs, 2));
        long normal = Document.newGState(doc);
        assertTrue(Document.setGStateBlendMode(doc, normal, 17));
        long form = Document.newForm(doc);
        long formGs = Document.addFormResGState(doc, form, gs);
        long inner = PageContent.create();
        PageContent.gsSet(inner, formGs);
        PageContent.setFillColor(inner, 0xFF0000FF);
        long path = Path.create();
        Path.moveTo(path, 10, 20);
        Path.lineTo(path, 110, 20);
        Path.lineTo(path, 110, 70);
        Path.closePath(path);
        PageContent.fillPath(inner, path, true);
        Path.destroy(path);
        Document.setFormContent(doc, form, 10, 20, 100, 50, inner);
        Document.setFormTransparency(doc, form, true, true);
        PageContent.destroy(inner);

        long content = PageContent.create();
        PageContent.drawForm(content, Page.addResForm(page, form));
        PageContent.setFillColor(content, 0xFF000000);
        PageContent.textBegin(content);
        PageContent.textSetFont(content, Page.addResFont(page, font), 12);
        PageContent.textMove(content, 10, 150);
        PageContent.drawText(content, "Hello \u041f\u0440\u0438\u0432\u0435\u0442");
        PageContent.textEnd(content);
        assertTrue(Page.addContent(page, content, true));
        PageContent.destroy(content);
        Document.freeForm(doc, form);
        assertTrue(Document.save(doc));
        Page.close(page);
        Document.close(doc);
        Global.fontfileListStart();
        Global.fontfileListEnd();

        assertNotEquals(null, run("qpdf", "--check", copy.getPath()));
        String text = run("pdftotext", copy.getPath(), "-");
        assertTrue(text != null && text.contains("Hello \u041f\u0440\u0438\u0432\u0435\u0442"), text);
        String facts = run("/usr/bin/python3", "-c", String.join("\n",
                "import pikepdf, sys",
                "p = pikepdf.open(sys.argv[1])",
                "out = []",
                "for o in p.objects:",
                "    if isinstance(o, pikepdf.Dictionary) and o.get('/Type') == '/ExtGState' and '/BM' in o:",
                "        out.append('gs %s %.3f %.3f' % (o.get('/BM'), float(o.get('/CA', 1)), float(o.get('/ca', 1))))",
                "    if isinstance(o, pikepdf.Stream) and o.get('/Subtype') == '/Form' and '/Group' in o:",
                "        g = o.Group",
                "        out.append('form %s %s %s' % ([float(x) for x in o.BBox], bool(g.I), bool(g.K)))",
                "print('\\n'.join(sorted(out)))"), copy.getPath());
        assumeTrue(facts != null, "pikepdf missing");
        assertTrue(facts.contains("form [10.0, 20.0, 110.0, 70.0] True True"), facts);
        // 128/255, as the object writer prints it.
        assertTrue(facts.contains("gs /Multiply 0.502 0.502"), facts);
        assertTrue(facts.contains("gs /Normal 1.000 1.000"), facts);
    }
}
