package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.LongPredicate;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * One document never reaches into another: an annotation, font or form of document B handed to a call on a page
 * or document A is refused, and neither document changes.
 */
class ForeignHandlesTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static File copy(String fixture, String name) throws Exception {
        return TestLib.copyOfFixture(fixture, name);
    }

    /** What B's page tells of its annotations: rects, line style, paths, popup texts, colours, flags. */
    static List<String> state(long page) {
        List<String> out = new ArrayList<>();
        for (int i = 0; i < Page.getAnnotCount(page); i++) {
            long a = Page.getAnnot(page, i);
            float[] rect = new float[4];
            Page.getAnnotRect(page, a, rect);
            StringBuilder s = new StringBuilder(i + " " + Arrays.toString(rect));
            s.append(" style=").append(Page.getAnnotLineStyle(page, a));
            s.append(" text=").append(Page.getAnnotPopupText(page, a));
            s.append(" subject=").append(Page.getAnnotPopupSubject(page, a));
            s.append(" label=").append(Page.getAnnotPopupLabel(page, a));
            s.append(" open=").append(Page.getAnnotPopupOpen(page, a));
            s.append(" stroke=").append(Integer.toHexString(Page.getAnnotStrokeColor(page, a)));
            s.append(" hide=").append(Page.isAnnotHide(page, a));
            for (long path : new long[] {Page.getAnnotInkPath(page, a), Page.getAnnotPolygonPath(page, a),
                                         Page.getAnnotPolylinePath(page, a)}) {
                s.append(" nodes=").append(path != 0 ? Path.getNodeCount(path) : -1);
                if (path != 0) Path.destroy(path);
            }
            out.add(s.toString());
        }
        return out;
    }

    @Test
    void annotationSettersRefuseAnAnnotationOfAnotherDocument() throws Exception {
        File a = copy("annots/annot_access.pdf", "foreign-annot-a.pdf");
        byte[] bBytes = Files.readAllBytes(TestLib.fixture("annots/annot_access.pdf").toPath());
        long docA = Document.open(a.getPath(), null);
        long docB = Document.openMem(bBytes, null);  // read-only
        assertTrue(docA > 0 && docB > 0);
        assertTrue(Document.canSave(docA));
        assertFalse(Document.canSave(docB));
        long pageA = Document.getPage(docA, 0);
        long pageB = Document.getPage(docB, 0);
        List<String> beforeA = state(pageA);
        List<String> beforeB = state(pageB);

        long path = Path.create();
        Path.moveTo(path, 1, 1);
        Path.lineTo(path, 50, 50);
        Path.lineTo(path, 90, 10);
        // Every kind of B's page 1 (notes, popups, lines, markup, ink, polygons, links, a widget) through every
        // setter on page A: each answers false (or changes nothing where it answers nothing).
        List<String> accepted = new ArrayList<>();
        for (int i = 0; i < Page.getAnnotCount(pageB); i++) {
            long annot = Page.getAnnot(pageB, i);
            LongPredicate[] setters = {
                x -> Page.setAnnotLineStyle(pageA, x, 0x0303),
                x -> Page.setAnnotInkPath(pageA, x, path),
                x -> Page.setAnnotPolygonPath(pageA, x, path),
                x -> Page.setAnnotPolylinePath(pageA, x, path),
                x -> Page.setAnnotPopupText(pageA, x, "changed by A"),
                x -> Page.setAnnotPopupSubject(pageA, x, "changed by A"),
                x -> Page.setAnnotPopupLabel(pageA, x, "changed by A"),
                x -> Page.setAnnotPopupOpen(pageA, x, false),
                x -> Page.setAnnotStrokeColor(pageA, x, 0xFF00FF00),
                x -> Page.removeAnnot(pageA, x),
                x -> Page.getAnnotPopup(pageA, x) != 0,
                x -> Page.getAnnotPopupText(pageA, x) != null,
                x -> Page.getAnnotInkPath(pageA, x) != 0,
                x -> Page.getAnnotType(pageA, x) != 0,
            };
            for (int s = 0; s < setters.length; s++) {
                if (setters[s].test(annot)) accepted.add("annot " + i + " call " + s);
            }
            Page.setAnnotRect(pageA, annot, new float[] {1, 2, 3, 4});
            Page.setAnnotHide(pageA, annot, true);
        }
        Path.destroy(path);
        assertEquals(List.of(), accepted);
        assertEquals(beforeB, state(pageB), "B unchanged");
        assertEquals(beforeA, state(pageA), "A unchanged");
        // The same calls on B's own page still read B.
        assertEquals("Note text", Page.getAnnotPopupText(pageB, Page.getAnnot(pageB, 9)));
        Page.close(pageA);
        Page.close(pageB);
        Document.close(docA);
        Document.close(docB);
    }

    @Test
    void resourcesOfAnotherDocumentAreRefusedAndNothingIsWritten() throws Exception {
        File sans = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        assumeTrue(sans.exists(), "DejaVu Sans missing");
        Global.fontfileListStart();
        Global.fontfileListAdd(sans.getPath());
        Global.fontfileListEnd();
        File a = copy("editing/bare_page.pdf", "foreign-res-a.pdf");
        File b = copy("editing/bare_page.pdf", "foreign-res-b.pdf");
        long docA = Document.open(a.getPath(), null);
        long docB = Document.open(b.getPath(), null);
        assertTrue(docA > 0 && docB > 0);
        long pageA = Document.getPage(docA, 0);
        long fontA = Document.newFontCID(docA, "DejaVu Sans", 8);
        long fontB = Document.newFontCID(docB, "DejaVu Sans", 8);
        long formA = Document.newForm(docA);
        long formB = Document.newForm(docB);
        assertTrue(fontA != 0 && fontB != 0 && formA != 0 && formB != 0);

        assertEquals(0, Page.addResFont(pageA, fontB));
        assertEquals(0, Page.addResForm(pageA, formB));
        assertEquals(0, Document.addFormResFont(docA, formA, fontB));
        assertEquals(0, Document.addFormResForm(docA, formA, formB));
        // B's form named with document A: neither filled, given resources nor freed through A.
        assertEquals(0, Document.addFormResFont(docA, formB, fontA));
        assertEquals(0, Document.addFormResForm(docA, formB, formA));
        assertEquals(0, Document.addFormResGState(docA, formB, Document.newGState(docA)));
        long content = PageContent.create();
        PageContent.gsSave(content);
        PageContent.gsRestore(content);
        Document.setFormContent(docA, formB, 0, 0, 10, 10, content);
        PageContent.destroy(content);
        Document.freeForm(docA, formB);
        assertNotEquals(0, Document.addFormResFont(docB, formB, fontB), "B's form is still B's");

        long end = a.length();
        assertTrue(Document.save(docA));
        byte[] saved = Files.readAllBytes(a.toPath());
        String update = new String(saved, (int) end, saved.length - (int) end, StandardCharsets.ISO_8859_1);
        assertFalse(update.contains("/vxf"), "no resource name was written into A:\n" + update);
        if (Oracles.haveQpdf()) {
            Oracles.Run r = Oracles.run("qpdf", "--check", a.getPath());
            assertEquals(0, r.status, r.text());
        }
        // A's own font and form are taken.
        assertNotEquals(0, Page.addResFont(pageA, fontA));
        assertNotEquals(0, Document.addFormResForm(docA, formA, Document.newForm(docA)));
        Document.freeForm(docB, formB);
        Document.freeForm(docA, formA);
        Page.close(pageA);
        Document.close(docA);
        Document.close(docB);
    }

    /**
     * Graphics states, images and fonts of document B given to document A: every call refuses them (B's object
     * numbers name unrelated objects of A), A's saved update holds none of what they would write, and B's own calls
     * still work.
     */
    @Test
    void graphicsStatesAndImagesOfAnotherDocumentAreRefused() throws Exception {
        File sans = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        assumeTrue(sans.exists(), "DejaVu Sans missing");
        Global.fontfileListStart();
        Global.fontfileListAdd(sans.getPath());
        Global.fontfileListEnd();
        File a = copy("editing/annot_pages.pdf", "foreign-gstate-a.pdf");
        File b = new File(TestLib.tmpDir(), "foreign-gstate-b.pdf");
        File media = new File(TestLib.tmpDir(), "foreign-gstate-media.bin");
        Files.write(media.toPath(), new byte[] {1, 2, 3});
        long docA = Document.open(a.getPath(), null);
        long docB = Document.create(b.getPath());
        assertTrue(docA > 0 && docB > 0);
        long pageA = Document.getPage(docA, 0);
        long pageB = Document.newPage(docB, 0, 100, 100);
        int annotsA = Page.getAnnotCount(pageA);
        long formA = Document.newForm(docA);
        // B's first objects: their numbers are those of A's catalog, page tree, pages and fonts.
        long[] gstatesB = {Document.newGState(docB), Document.newGState(docB), Document.newGState(docB)};
        android.graphics.Bitmap bmp = android.graphics.Bitmap.createBitmap(4, 4, android.graphics.Bitmap.Config.ARGB_8888);
        long[] imagesB = {Document.newImage(docB, bmp, false), Document.newImage(docB, bmp, true)};
        long fontB = Document.newFontCID(docB, "DejaVu Sans", 8);
        assertTrue(formA != 0 && fontB != 0);
        float[] rect = {10, 10, 60, 60};
        List<String> accepted = new ArrayList<>();
        for (long gs : gstatesB) {
            assertNotEquals(0, gs);
            if (Document.setGStateFillAlpha(docA, gs, 10)) accepted.add("fill alpha " + gs);
            if (Document.setGStateStrokeAlpha(docA, gs, 10)) accepted.add("stroke alpha " + gs);
            if (Document.setGStateStrokeDash(docA, gs, new float[] {2, 1}, 0)) accepted.add("dash " + gs);
            if (Document.setGStateBlendMode(docA, gs, 2)) accepted.add("blend " + gs);
            if (Page.addResGState(pageA, gs) != 0) accepted.add("page gstate " + gs);
            if (Document.addFormResGState(docA, formA, gs) != 0) accepted.add("form gstate " + gs);
        }
        for (long image : imagesB) {
            assertNotEquals(0, image);
            if (Page.addResImage(pageA, image) != 0) accepted.add("page image " + image);
            if (Document.addFormResImage(docA, formA, image) != 0) accepted.add("form image " + image);
            if (Page.addAnnotBitmap(pageA, image, rect)) accepted.add("bitmap stamp " + image);
            if (Page.addAnnotRichMedia(pageA, null, media.getPath(), 0, image, rect)) accepted.add("poster " + image);
        }
        if (Document.getFontAscent(docA, fontB) != 0) accepted.add("ascent");
        if (Document.getFontDescent(docA, fontB) != 0) accepted.add("descent");
        assertEquals(List.of(), accepted);
        assertEquals(annotsA, Page.getAnnotCount(pageA));

        long end = a.length();
        assertTrue(Document.save(docA));
        byte[] saved = Files.readAllBytes(a.toPath());
        String update = new String(saved, (int) end, saved.length - (int) end, StandardCharsets.ISO_8859_1);
        for (String written : new String[] {"/ca", "/CA", "/BM", "/D", "/vx", "/Stamp", "/RichMedia"})
            assertFalse(update.contains(written), written + " written into A:\n" + update);
        if (Oracles.haveQpdf()) {
            Oracles.Run r = Oracles.run("qpdf", "--check", a.getPath());
            assertEquals(0, r.status, r.text());
        }
        // B's own handles on B, and A's own on A.
        assertTrue(Document.setGStateFillAlpha(docB, gstatesB[0], 10));
        assertNotEquals(0, Page.addResImage(pageB, imagesB[0]));
        assertTrue(Document.getFontAscent(docB, fontB) > 0);
        assertTrue(Document.setGStateBlendMode(docA, Document.newGState(docA), 2));
        assertTrue(Page.addAnnotBitmap(pageA, Document.newImage(docA, bmp, false), rect));
        Document.freeForm(docA, formA);
        Page.close(pageA);
        Page.close(pageB);
        Document.close(docA);
        Document.close(docB);
        Global.fontfileListStart();
        Global.fontfileListEnd();
    }
}
