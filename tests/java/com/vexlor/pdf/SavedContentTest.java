package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import android.graphics.Bitmap;
import java.io.File;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.text.Normalizer;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A document made from Java with text in CID fonts of registered faces (Latin, Cyrillic, Arabic, CJK), images
 * of every kind the application can hand over (the three bitmap formats, with alpha where they carry it, JPEG
 * from a file and from bytes, JPEG 2000) and a knockout form under a blending graphics state, saved: qpdf finds
 * nothing wrong, pdftotext reads the text, and our rendering of the saved file agrees with pdftoppm's and
 * mutool's by the rule of the rendering figures.
 */
class SavedContentTest {
    static final File DEJAVU = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    static final File WQY = new File("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    static final String LATIN = "Hello \u041f\u0440\u0438\u0432\u0435\u0442";
    static final String ARABIC = "\u0645\u0631\u062d\u0628\u0627";
    static final String CJK = "\u4f60\u597d\u4e16\u754c";

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static Oracles.Run python(String script, String... args) {
        String[] cmd = new String[args.length + 3];
        cmd[0] = Oracles.PYTHON;
        cmd[1] = "-c";
        cmd[2] = script;
        System.arraycopy(args, 0, cmd, 3, args.length);
        return Oracles.run(cmd);
    }

    /** A w x h bitmap whose colour runs from red to blue across and whose alpha (where kept) falls downwards. */
    static Bitmap gradient(Bitmap.Config config, int w, int h) {
        Bitmap b = Bitmap.createBitmap(w, h, config);
        ByteBuffer p = b.pixels().order(ByteOrder.nativeOrder());
        for (int y = 0; y < h; y++) {
            int a = 255 - 200 * y / (h - 1);
            for (int x = 0; x < w; x++) {
                int r = 255 * (w - 1 - x) / (w - 1), bl = 255 - r;
                int i = y * w + x;
                if (config == Bitmap.Config.ARGB_8888) {
                    // Premultiplied, bytes R, G, B, A.
                    p.putInt(4 * i, (a << 24) | ((bl * a / 255) << 16) | (r * a / 255));
                } else if (config == Bitmap.Config.RGB_565) {
                    p.putShort(2 * i, (short) (((r >> 3) << 11) | (bl >> 3)));
                } else {
                    int a4 = a >> 4;
                    p.putShort(2 * i, (short) (((r * a4 / 255) << 12) | ((bl * a4 / 255) << 4) | a4));
                }
            }
        }
        return b;
    }

    static void place(long page, long content, long image, float x, float y) {
        PageContent.gsSave(content);
        long m = Matrix.create(60, 0, 0, 45, x, y);
        PageContent.gsSetMatrix(content, m);
        Matrix.destroy(m);
        PageContent.drawImage(content, Page.addResImage(page, image));
        PageContent.gsRestore(content);
    }

    static void line(long content, long font, float y, String text) {
        PageContent.textBegin(content);
        PageContent.textSetFont(content, font, 18);
        PageContent.textMove(content, 20, y);
        PageContent.drawText(content, text);
        PageContent.textEnd(content);
    }

    static String fold(String s) {
        return Normalizer.normalize(s, Normalizer.Form.NFKC).replaceAll("\\s+", "");
    }

    @Test
    void createdDocumentReadsBackAndRendersAsThePeers() throws Exception {
        assumeTrue(DEJAVU.isFile() && WQY.isFile(), "DejaVu Sans or WenQuanYi Zen Hei missing");
        assumeTrue(Oracles.haveQpdf() && Oracles.havePoppler() && Oracles.have("mutool", "-v")
                && Oracles.have(Oracles.PYTHON, "-c", "import numpy, PIL"), "qpdf, poppler, mutool or PIL missing");
        File dir = TestLib.tmpDir();
        File jpg = new File(dir, "made.jpg"), jp2 = new File(dir, "made.jp2"), out = new File(dir, "created.pdf");
        Oracles.Run made = python(String.join("\n",
                "import sys",
                "from PIL import Image",
                "im = Image.new('RGB', (64, 48))",
                "im.putdata([(4 * x, 5 * y, 255 - 4 * x) for y in range(48) for x in range(64)])",
                "im.save(sys.argv[1], quality=92)",
                "im.save(sys.argv[2])"), jpg.getPath(), jp2.getPath());
        assertTrue(made != null && made.status == 0, "PIL could not write the JPEG and JPEG 2000 files");

        Global.fontfileListStart();
        Global.fontfileListAdd(DEJAVU.getPath());
        Global.fontfileListAdd(WQY.getPath());
        Global.fontfileListEnd();
        try {
            long doc = Document.create(out.getPath());
            assertTrue(doc > 0);
            long page = Document.newPage(doc, 0, 400, 300);
            assertNotEquals(0, page);
            long sans = Document.newFontCID(doc, "DejaVu Sans", 8);
            long zenhei = Document.newFontCID(doc, "WenQuanYi Zen Hei", 8);
            assertNotEquals(0, sans);
            assertNotEquals(0, zenhei);
            long[] images = {
                Document.newImage(doc, gradient(Bitmap.Config.ARGB_8888, 32, 24), true),
                Document.newImage(doc, gradient(Bitmap.Config.RGB_565, 32, 24), false),
                Document.newImage(doc, gradient(Bitmap.Config.ARGB_4444, 32, 24), true),
                Document.newImageJPEG(doc, jpg.getPath()),
                Document.newImageJPEGByArray(doc, Files.readAllBytes(jpg.toPath()), 1 << 20),
                Document.newImageJPX(doc, jp2.getPath()),
            };
            for (long image : images) assertTrue(image > 0);

            long blend = Document.newGState(doc);
            assertTrue(Document.setGStateFillAlpha(doc, blend, 128));
            assertTrue(Document.setGStateBlendMode(doc, blend, 2));
            long form = Document.newForm(doc);
            long inner = PageContent.create();
            PageContent.gsSet(inner, Document.addFormResGState(doc, form, blend));
            PageContent.setFillColor(inner, 0xFF00A000);
            long path = Path.create();
            Path.moveTo(path, 250, 20);
            Path.lineTo(path, 380, 20);
            Path.lineTo(path, 380, 120);
            Path.closePath(path);
            PageContent.fillPath(inner, path, true);
            Path.destroy(path);
            Document.setFormContent(doc, form, 250, 20, 130, 100, inner);
            Document.setFormTransparency(doc, form, true, true);
            PageContent.destroy(inner);

            long content = PageContent.create();
            PageContent.setFillColor(content, 0xFF000000);
            line(content, Page.addResFont(page, sans), 260, LATIN);
            line(content, Page.addResFont(page, sans), 230, ARABIC);
            line(content, Page.addResFont(page, zenhei), 200, CJK);
            for (int i = 0; i < images.length; i++) place(page, content, images[i], 20 + 70 * (i % 3), 130 - 60 * (i / 3));
            PageContent.drawForm(content, Page.addResForm(page, form));
            assertTrue(Page.addContent(page, content, true));
            PageContent.destroy(content);
            Document.freeForm(doc, form);
            assertTrue(Document.save(doc));
            Page.close(page);
            Document.close(doc);
        } finally {
            Global.fontfileListStart();
            Global.fontfileListEnd();
        }

        Oracles.Run check = Oracles.run("qpdf", "--check", out.getPath());
        assertTrue(check != null && check.status == 0, "qpdf --check");
        Oracles.Run text = Oracles.run("pdftotext", out.getPath(), "-");
        assertTrue(text != null && text.status == 0);
        String got = fold(text.text());
        assertTrue(got.contains(fold(LATIN)), got);
        assertTrue(got.contains(fold(CJK)), got);
        // Arabic comes back in logical or in display order, depending on the reader.
        String arabic = fold(ARABIC);
        assertTrue(got.contains(arabic) || got.contains(new StringBuilder(arabic).reverse().toString()), got);

        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/render_agree.py").getPath();
        Oracles.Run judged = Oracles.run(Oracles.PYTHON, script, System.getProperty("vexdoc.tool"), out.getPath(),
                new File(dir, "render").getPath());
        assertTrue(judged != null && judged.text().startsWith("pass"), judged == null ? "" : judged.text());
    }
}
