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
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A content builder writes only what it can use: a resource handle of another kind, a resource the target page or
 * form does not hold, or a number that is no PDF number is refused and leaves nothing in the content; text laid
 * out under a line limit answers where it stopped. What reached the file is read back with pikepdf and pdftotext.
 */
class ContentGuardsTest {
    static final File SANS = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

    @BeforeAll
    static void load() {
        TestLib.load();
        assumeTrue(SANS.exists() && Oracles.havePikepdf(), "DejaVu Sans or pikepdf missing");
        Global.fontfileListStart();
        Global.fontfileListAdd(SANS.getPath());
        Global.fontfileListEnd();
    }

    @AfterAll
    static void unload() {
        Global.fontfileListStart();
        Global.fontfileListEnd();
    }

    /** The lines of content_names.py for page index of pdf. */
    static List<String> oracle(String command, File pdf, int index) {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/content_names.py").getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, command, pdf.getPath(), Integer.toString(index));
        assertTrue(r != null && r.status == 0, "content_names.py " + command + " " + pdf);
        List<String> out = new ArrayList<>();
        for (String line : r.text().split("\n")) {
            if (!line.isEmpty()) out.add(line);
        }
        return out;
    }

    /** "OPERATOR WHAT" of every Tf, gs and Do, forms followed, prefixed by their depth when inside a form. */
    static List<String> names(File pdf, int index) {
        List<String> out = new ArrayList<>();
        for (String line : oracle("names", pdf, index)) {
            String[] f = line.split("\t");
            String what = f[3].startsWith("font:") ? "font" : f[3];
            out.add((f[0].equals("0") ? "" : f[0] + ":") + f[1] + " " + what);
        }
        return out;
    }

    static Bitmap solid(int rgba) {
        Bitmap b = Bitmap.createBitmap(4, 4, Bitmap.Config.ARGB_8888);
        for (int i = 0; i < 16; i++) b.pixels().putInt(4 * i, rgba);
        return b;
    }

    /** Each resource handle keeps the kind it was made for; another kind's call writes nothing. */
    @Test
    void resourcesOfAnotherKindAreRefusedAndWriteNothing() throws Exception {
        File pdf = TestLib.copyOfFixture("editing/bare_page.pdf", "guards-kinds.pdf");
        long doc = Document.open(pdf.getPath(), null);
        long page = Document.getPage(doc, 0);
        long font = Document.newFontCID(doc, "DejaVu Sans", 8);
        long gstate = Document.newGState(doc);
        assertTrue(Document.setGStateFillAlpha(doc, gstate, 200));
        long image = Document.newImage(doc, solid(0xFF0000FF), false);
        long form = Document.newForm(doc);
        long inner = Document.newForm(doc);
        assertTrue(font != 0 && gstate != 0 && image != 0 && form != 0 && inner != 0);

        // Page resources, the image named before the form (they once shared a handle), then the form's own.
        long pageImage = Page.addResImage(page, image);
        long pageForm = Page.addResForm(page, form);
        long pageFont = Page.addResFont(page, font);
        long pageGState = Page.addResGState(page, gstate);
        long formFont = Document.addFormResFont(doc, form, font);
        long formImage = Document.addFormResImage(doc, form, image);
        long formForm = Document.addFormResForm(doc, form, inner);
        long formGState = Document.addFormResGState(doc, form, gstate);
        long[] pageRes = {pageFont, pageGState, pageImage, pageForm};
        long[] formRes = {formFont, formGState, formImage, formForm};
        Set<Long> distinct = new HashSet<>();
        for (long r : pageRes) distinct.add(r);
        for (long r : formRes) distinct.add(r);
        assertEquals(8, distinct.size(), "one handle per resource: " + Arrays.toString(pageRes)
                + Arrays.toString(formRes));
        assertFalse(distinct.contains(0L));
        // Named again: the same handle.
        assertEquals(pageImage, Page.addResImage(page, image));
        assertEquals(pageForm, Page.addResForm(page, form));

        // Every handle given to every call of another kind: failure values, nothing written.
        long c = PageContent.create();
        long[][] kinds = {{pageFont, formFont}, {pageGState, formGState}, {pageImage, formImage},
                          {pageForm, formForm}};
        for (int kind = 0; kind < 4; kind++) {
            for (int other = 0; other < 4; other++) {
                if (other == kind) continue;
                for (long wrong : kinds[other]) {
                    switch (kind) {
                        case 0 -> {
                            PageContent.textSetFont(c, wrong, 12);
                            PageContent.drawText(c, "wrong");
                            assertEquals(0, PageContent.drawText2(c, "wrong", 0, 100));
                            assertEquals(0, PageContent.drawText3(c, "wrong", 0, 100, 2));
                            assertArrayEquals(new float[] {0, 0},
                                    PageContent.textGetSize(c, wrong, "wrong", 12, 12, 0, 0));
                        }
                        case 1 -> PageContent.gsSet(c, wrong);
                        case 2 -> PageContent.drawImage(c, wrong);
                        default -> PageContent.drawForm(c, wrong);
                    }
                }
            }
        }
        // The form's content in its own resources, then the page's in the page's.
        long fc = PageContent.create();
        PageContent.gsSet(fc, formGState);
        PageContent.textBegin(fc);
        PageContent.textSetFont(fc, formFont, 10);
        PageContent.drawText(fc, "inside");
        PageContent.textEnd(fc);
        PageContent.drawImage(fc, formImage);
        PageContent.drawForm(fc, formForm);
        Document.setFormContent(doc, form, 0, 0, 100, 100, fc);
        PageContent.destroy(fc);

        PageContent.gsSet(c, pageGState);
        PageContent.textBegin(c);
        PageContent.textSetFont(c, pageFont, 12);
        PageContent.textMove(c, 10, 150);
        PageContent.drawText(c, "right");
        PageContent.textEnd(c);
        PageContent.gsSave(c);
        long m = Matrix.create(40, 0, 0, 40, 10, 10);
        PageContent.gsSetMatrix(c, m);
        Matrix.destroy(m);
        PageContent.drawImage(c, pageImage);
        PageContent.gsRestore(c);
        PageContent.drawForm(c, pageForm);
        assertTrue(Page.addContent(page, c, true));
        PageContent.destroy(c);
        Page.close(page);
        assertTrue(Document.save(doc));
        Document.close(doc);

        assertEquals(List.of("gs gstate", "Tf font", "Do image", "Do form", "1:gs gstate", "1:Tf font",
                             "1:Do image", "1:Do form"), names(pdf, 0));
        String text = Oracles.text(pdf, null);
        assertTrue(text != null && text.contains("right") && text.contains("inside") && !text.contains("wrong"),
                   text);
    }

    /** A builder that named a resource of another page, form or document is not appended where it means nothing. */
    @Test
    void resourcesTheTargetDoesNotHoldAreRefused() throws Exception {
        File pdf = TestLib.copyOfFixture("editing/bare_page.pdf", "guards-foreign.pdf");
        File other = TestLib.copyOfFixture("editing/bare_page.pdf", "guards-foreign-other.pdf");
        long doc = Document.open(pdf.getPath(), null);
        long docB = Document.open(other.getPath(), null);
        long pageA = Document.getPage(doc, 0);
        long pageB = Document.newPage(doc, 1, 200, 200);
        long pageC = Document.getPage(docB, 0);
        long font = Document.newFontCID(doc, "DejaVu Sans", 8);
        long fontC = Document.newFontCID(docB, "DejaVu Sans", 8);
        long gstate = Document.newGState(doc);
        long form = Document.newForm(doc);
        assertTrue(pageB != 0 && font != 0 && fontC != 0 && gstate != 0 && form != 0);

        // The builders name page C's font (another document), page B's font, the form's font and page B's
        // graphics state; page A holds no font at first, then a font and a graphics state of its own under the
        // same names.
        long[] foreign = {Page.addResFont(pageC, fontC), Page.addResFont(pageB, font),
                          Document.addFormResFont(doc, form, font), Page.addResGState(pageB, gstate)};
        List<String> accepted = new ArrayList<>();
        for (int i = 0; i < foreign.length; i++) {
            assertNotEquals(0, foreign[i]);
            if (i == 1) {
                assertNotEquals(0, Page.addResFont(pageA, Document.newFontCID(doc, "DejaVu Sans", 0)));
                assertNotEquals(0, Page.addResGState(pageA, Document.newGState(doc)));
            }
            long c = PageContent.create();
            PageContent.textBegin(c);
            if (i < 3) {
                PageContent.textSetFont(c, foreign[i], 12);
                PageContent.drawText(c, "lost" + i);
            } else {
                PageContent.gsSet(c, foreign[i]);
            }
            PageContent.textEnd(c);
            if (Page.addContent(pageA, c, true)) accepted.add("builder " + i);
            PageContent.destroy(c);
        }
        assertEquals(List.of(), accepted);
        // A form's content naming a page's resource: the form keeps its content.
        long fc = PageContent.create();
        PageContent.gsSet(fc, Document.addFormResGState(doc, form, gstate));
        Document.setFormContent(doc, form, 0, 0, 50, 50, fc);
        PageContent.destroy(fc);
        long bad = PageContent.create();
        PageContent.gsSet(bad, foreign[3]);
        Document.setFormContent(doc, form, 0, 0, 50, 50, bad);
        PageContent.destroy(bad);
        long draw = PageContent.create();
        PageContent.drawForm(draw, Page.addResForm(pageA, form));
        assertTrue(Page.addContent(pageA, draw, false));
        PageContent.destroy(draw);
        // Where the names are held, the same builders are taken.
        long c = PageContent.create();
        PageContent.textBegin(c);
        PageContent.textSetFont(c, foreign[1], 12);
        PageContent.drawText(c, "kept");
        PageContent.textEnd(c);
        assertTrue(Page.addContent(pageB, c, true));
        PageContent.destroy(c);

        Page.close(pageA);
        Page.close(pageB);
        Page.close(pageC);
        assertTrue(Document.save(doc));
        Document.close(doc);
        Document.close(docB);
        assertEquals(List.of("Do form", "1:gs gstate"), names(pdf, 0));
        assertEquals(List.of("Tf font"), names(pdf, 1));
        String text = Oracles.text(pdf, null);
        assertTrue(text != null && text.contains("kept") && !text.contains("lost"), text);
    }

    /**
     * Two pages share the resources they inherit: a font named for the second lives in its own copy of them, and a
     * builder using it is refused on the first, whose dictionary lacks the name.
     */
    @Test
    void aNameAddedForOnePageOfSharedResourcesIsRefusedOnTheOther() throws Exception {
        File pdf = TestLib.copyOfFixture("editing/inherited_pages.pdf", "guards-inherited.pdf");
        long doc = Document.open(pdf.getPath(), null);
        long first = Document.getPage(doc, 0);
        long second = Document.getPage(doc, 1);
        long font = Page.addResFont(second, Document.newFontCID(doc, "DejaVu Sans", 8));
        long c = PageContent.create();
        PageContent.textBegin(c);
        PageContent.textSetFont(c, font, 12);
        PageContent.textMove(c, 20, 50);
        PageContent.drawText(c, "added");
        PageContent.textEnd(c);
        assertFalse(Page.addContent(first, c, true));
        assertTrue(Page.addContent(second, c, true));
        PageContent.destroy(c);
        Page.close(first);
        Page.close(second);
        assertTrue(Document.save(doc));
        Document.close(doc);
        assertEquals(List.of("Tf font"), names(pdf, 0));
        assertEquals(List.of("Tf font", "Tf font"), names(pdf, 1));
    }

    /**
     * The same font named afterwards for the first page enters the first page's own Resources as well: a builder
     * using the handle answered for it is accepted there, and the saved first page draws its text.
     */
    @Test
    void aNameAddedForEachPageOfSharedResourcesIsUsableOnEach() throws Exception {
        File pdf = TestLib.copyOfFixture("editing/inherited_pages.pdf", "guards-inherited-both.pdf");
        long doc = Document.open(pdf.getPath(), null);
        long first = Document.getPage(doc, 0);
        long second = Document.getPage(doc, 1);
        long cid = Document.newFontCID(doc, "DejaVu Sans", 8);
        assertNotEquals(0, Page.addResFont(second, cid));
        long font = Page.addResFont(first, cid);
        assertNotEquals(0, font);
        long c = PageContent.create();
        PageContent.textBegin(c);
        PageContent.textSetFont(c, font, 12);
        PageContent.textMove(c, 20, 50);
        PageContent.drawText(c, "added");
        PageContent.textEnd(c);
        assertTrue(Page.addContent(first, c, true));
        PageContent.destroy(c);
        Page.close(first);
        Page.close(second);
        assertTrue(Document.save(doc));
        Document.close(doc);
        assertEquals(List.of("Tf font", "Tf font"), names(pdf, 0));
        String text = Oracles.text(pdf, null);
        assertTrue(text != null && text.contains("added") && text.contains("First"), text);
    }

    /** {document, its first page, DejaVu Sans named on the page} of a copy open for writing. */
    static long[] openWithFont(File pdf) {
        long doc = Document.open(pdf.getPath(), null);
        long page = Document.getPage(doc, 0);
        return new long[] {doc, page, Page.addResFont(page, Document.newFontCID(doc, "DejaVu Sans", 8))};
    }

    /** Closes the builder, the page and the document after appending the builder's content and saves. */
    static void appendAndSave(long doc, long page, long content) {
        assertTrue(Page.addContent(page, content, true));
        PageContent.destroy(content);
        Page.close(page);
        assertTrue(Document.save(doc));
        Document.close(doc);
    }

    /** NaN and the infinities never reach the content; the calls that answer answer failure. */
    @Test
    void nonFiniteNumbersAreRefused() throws Exception {
        File pdf = TestLib.copyOfFixture("editing/bare_page.pdf", "guards-numbers.pdf");
        long[] opened = openWithFont(pdf);
        long doc = opened[0], page = opened[1], font = opened[2];
        long c = PageContent.create();
        PageContent.textBegin(c);
        PageContent.textSetFont(c, font, 12);
        for (float v : new float[] {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY}) {
            PageContent.setStrokeWidth(c, v);
            PageContent.setStrokeMiter(c, v);
            PageContent.textSetCharSpace(c, v);
            PageContent.textSetWordSpace(c, v);
            PageContent.textSetLeading(c, v);
            PageContent.textSetRise(c, v);
            PageContent.textMove(c, v, 0);
            PageContent.textMove(c, 0, v);
            PageContent.textSetFont(c, font, v);
            assertEquals(0, PageContent.drawText2(c, "w", 0, v), "drawText2 width " + v);
            assertEquals(0, PageContent.drawText3(c, "w", 0, v, 1), "drawText3 width " + v);
            float[][] sizes = {{v, 12, 0, 0}, {12, v, 0, 0}, {12, 12, v, 0}, {12, 12, 0, v}};
            for (float[] s : sizes) assertNull(PageContent.textGetSize(c, font, "w", s[0], s[1], s[2], s[3]));
        }
        // The text state the refusals left: the font at 12, as set.
        PageContent.textMove(c, 10, 100);
        assertEquals((1 << 20) | 2, PageContent.drawText3(c, "ok", 0, 180, 1));
        PageContent.textEnd(c);
        PageContent.setStrokeWidth(c, Float.MAX_VALUE);
        PageContent.setStrokeMiter(c, -0.0f);
        appendAndSave(doc, page, c);

        List<String> ops = oracle("ops", pdf, 0);
        Set<String> known = Set.of("BT", "ET", "Tf", "Td", "Tj", "TJ", "w", "M", "q", "Q", "g", "G", "cm");
        for (String op : ops) {
            String[] f = op.split("\t");
            assertTrue(known.contains(f[0]), "operator " + op + " in " + ops);
            for (int i = 1; i < f.length; i++) {
                if (f[i].startsWith("/") || f[i].startsWith("<") || f[i].startsWith("[")) continue;
                assertTrue(Double.isFinite(Double.parseDouble(f[i])), "operand of " + op);
            }
        }
        assertEquals(1, ops.stream().filter(o -> o.startsWith("Tf\t")).count(), "one Tf: " + ops);
        String tf = ops.stream().filter(o -> o.startsWith("Tf\t")).findFirst().orElse("Tf\t\t0");
        assertEquals(12.0, Double.parseDouble(tf.split("\t")[2]), tf);
        String text = Oracles.text(pdf, null);
        assertTrue(text != null && text.contains("ok") && !text.contains("w"), text);
    }

    /** Text laid out a few lines at a time, each call going on where the last stopped, writes every word once. */
    @Test
    void limitedLayoutAnswersWhereItStopped() throws Exception {
        File pdf = TestLib.copyOfFixture("editing/bare_page.pdf", "guards-limit.pdf");
        long[] opened = openWithFont(pdf);
        long doc = opened[0], page = opened[1], font = opened[2];
        String text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda\n\nmu nu xi omicron";
        long c = PageContent.create();
        PageContent.textBegin(c);
        PageContent.textSetFont(c, font, 12);
        PageContent.textSetLeading(c, 14);
        PageContent.textMove(c, 5, 185);
        List<Integer> stops = new ArrayList<>();
        int from = 0;
        for (int call = 0; call < 20 && from < text.length(); call++) {
            int packed = PageContent.drawText3(c, text.substring(from), 0, 90, 2);
            assertTrue((packed >> 20) >= 1 && (packed >> 20) <= 2, "lines of call " + call + ": " + (packed >> 20));
            int stop = packed & 0xFFFFF;
            assertTrue(stop > 0, "call " + call + " made progress");
            from += stop;
            stops.add(from);
            PageContent.textNextLine(c);
        }
        PageContent.textEnd(c);
        assertEquals(text.length(), from, "stops " + stops);
        assertTrue(stops.size() > 3, "two lines at a time take several calls: " + stops);
        // The first call stops after "gamma delta", the second line.
        String first = text.substring(0, stops.get(0));
        assertEquals("alpha beta gamma delta", first.trim(), "stopped at " + stops.get(0));
        appendAndSave(doc, page, c);
        String read = Oracles.text(pdf, null);
        assertTrue(read != null, "pdftotext");
        assertEquals(Arrays.asList(text.trim().split("\\s+")), Arrays.asList(read.trim().split("\\s+")), read);
    }
}
