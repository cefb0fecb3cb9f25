package com.vexlor.pdf;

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
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Links, stamps, attachments, bitmaps and rich media made through the Page exports on every page of the rotated
 * fixture, saved and read back by qpdf, mutool (the kind and where it lies on the displayed page) and pikepdf (the
 * embedded bytes).
 */
class PageAnnotLinksTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static File copyOf(String fixture, String name) throws Exception {
        return TestLib.copyOfFixture(fixture, name);
    }

    static File dataFile(String name, int size, long seed) throws Exception {
        byte[] bytes = new byte[size];
        new Random(seed).nextBytes(bytes);
        File f = new File(TestLib.tmpDir(), name);
        Files.write(f.toPath(), bytes);
        return f;
    }

    static String script(String name) {
        return new File(System.getProperty("vexdoc.source"), "tests/editing/" + name).getPath();
    }

    /** mutool's listing: "page Type x0,y0,x1,y1 [target]" in page coordinates. */
    static List<String> mutoolList(File pdf) {
        Oracles.Run r = Oracles.run("mutool", "run", script("annot_created_list.js"), pdf.getPath());
        assertTrue(r != null && r.status == 0, "mutool run failed");
        List<String> lines = new ArrayList<>();
        for (String l : r.text().split("\n")) {
            if (!l.isEmpty()) lines.add(l);
        }
        return lines;
    }

    static String box(float[] r) {
        return String.format(java.util.Locale.ROOT, "%.2f,%.2f,%.2f,%.2f", r[0], r[1], r[2], r[3]);
    }

    /** One creation row: what is made, and what mutool lists for it. */
    interface Add {
        boolean add(long doc, long page, int index, float[] rect);
    }

    record Row(String kind, String listed, float[] rect, Add add) {}

    @Test
    void everyAddExportOnTheRotatedPagesSavesCleanAndListsWhereGiven() throws Exception {
        File pdf = copyOf("editing/annot_pages.pdf", "links-every-page.pdf");
        File attached = dataFile("attached.bin", 3000, 1);
        File media = dataFile("media.mp4", 20000, 2);
        File player = dataFile("player.swf", 8000, 3);
        String jpeg = TestLib.fixture("editing/stamp.jpg").getPath();
        long doc = Document.open(pdf.getPath(), null);
        assertTrue(doc > 0);
        int count = Document.getPageCount(doc);
        Row[] rows = {
            new Row("goto", "Link", new float[] {20, 20, 120, 60},
                    (d, p, i, r) -> Page.addAnnotGoto(p, r, (i + 1) % count, 700)),
            new Row("uri", "Link", new float[] {130, 20, 230, 60},
                    (d, p, i, r) -> Page.addAnnotURI(p, r, "https://example.com/page" + i)),
            new Row("stamp", "Stamp", new float[] {20, 80, 120, 120},
                    (d, p, i, r) -> Page.addAnnotStamp(p, r, i * 3)),
            new Row("attach", "FileAttachment", new float[] {130, 80, 150, 100},
                    (d, p, i, r) -> Page.addAnnotAttachment(p, attached.getPath(), i, r)),
            new Row("bitmap", "Stamp", new float[] {20, 140, 140, 200},
                    (d, p, i, r) -> Page.addAnnotBitmap(p, Document.newImageJPEG(d, jpeg), r)),
            new Row("richmedia", "RichMedia", new float[] {150, 140, 270, 200},
                    (d, p, i, r) -> Page.addAnnotRichMedia(p, i % 2 == 0 ? player.getPath() : null, media.getPath(),
                            i % 4, Document.newImageJPEG(d, jpeg), r)),
            // Handwriting on a canvas over rect, seen through a 72 dpi view with y down: its ink lies inside.
            new Row("hwriting-ink", "Ink", new float[] {20, 220, 120, 280},
                    (d, p, i, r) -> handwriting(d, p, i, r, 3, 3)),
            new Row("hwriting-image", "Stamp", new float[] {150, 220, 270, 280},
                    (d, p, i, r) -> handwriting(d, p, i, r, 2, 9)),
        };
        // The fixture's Rotate entries, page by page (make_fixtures.py).
        int[] rotation = {0, 90, 180, 270, 0, 90};
        assertEquals(rotation.length, count);
        for (int i = 0; i < count; i++) {
            long page = Document.getPage(doc, i);
            for (Row row : rows) assertTrue(row.add.add(doc, page, i, row.rect), row.kind + " on page " + i);
            Page.close(page);
        }
        assertTrue(Document.save(doc));
        Document.close(doc);

        assumeTrue(Oracles.haveQpdf());
        assertTrue(Oracles.qpdfClean(pdf, null));
        assumeTrue(Oracles.have("mutool", "-v"));
        List<String> listed = mutoolList(pdf);
        for (int i = 0; i < count; i++) {
            for (Row row : rows) {
                if (row.kind.startsWith("hwriting")) {
                    assertTrue(listedInside(listed, i, row.listed, row.rect), row.kind + " on page " + i + " in "
                            + listed);
                    continue;
                }
                // Upright ones (NoRotate) too: mutool keeps them upright at the caller's corner.
                String expected = i + " " + row.listed + " " + box(row.rect);
                if (row.kind.equals("goto")) expected += " " + ((i + 1) % count);
                if (row.kind.equals("uri")) expected += " https://example.com/page" + i;
                assertTrue(listed.contains(expected), expected + " in " + listed);
            }
        }
        // The upright ones by their corner: the annotation oracle maps it back.
        assumeTrue(Oracles.havePikepdf());
        Oracles.Run up = Oracles.run(Oracles.PYTHON, script("annot_oracles.py"), "upright", pdf.getPath());
        assertTrue(up != null && up.status == 0);
        int uprightCount = 0;
        for (String l : up.text().split("\n")) {
            String[] f = l.trim().split(" ");
            if (f.length != 6 || rotation[Integer.parseInt(f[0])] % 360 == 0) continue;
            String at = String.format(java.util.Locale.ROOT, "%.2f,%.2f,%.2f,%.2f", Float.parseFloat(f[2]),
                    Float.parseFloat(f[3]), Float.parseFloat(f[4]), Float.parseFloat(f[5]));
            assertTrue(at.equals(box(rows[2].rect)) || at.equals(box(rows[3].rect)), l);
            uprightCount++;
        }
        int turned = 0;
        for (int r : rotation) turned += r % 360 != 0 ? 1 : 0;
        assertEquals(2 * turned, uprightCount);
    }

    /** A stroke drawn on a canvas that covers rect of the page as a 72 dpi view with y down shows it. */
    static boolean handwriting(long doc, long page, int index, float[] rect, float minWidth, float maxWidth) {
        float height = Document.getPageHeight(doc, index);
        int w = (int) (rect[2] - rect[0]), h = (int) (rect[3] - rect[1]);
        long hw = HWriting.create(w, h, minWidth, maxWidth, 0, 0, 255);
        HWriting.onDown(hw, 10, 10);
        HWriting.onMove(hw, 30, 40);
        HWriting.onMove(hw, 80, 20);
        HWriting.onUp(hw, 85, 22);
        long m = Matrix.create(1, 0, 0, -1, 0, height);
        boolean made = Page.addAnnotHWriting(page, m, hw, rect[0], height - rect[3]);
        Matrix.destroy(m);
        HWriting.destroy(hw);
        return made;
    }

    /** Whether mutool lists an annotation of the kind on the page within rect. */
    static boolean listedInside(List<String> listed, int page, String kind, float[] rect) {
        for (String l : listed) {
            String[] f = l.split(" ");
            if (!f[0].equals(String.valueOf(page)) || !f[1].equals(kind)) continue;
            String[] v = f[2].split(",");
            if (Float.parseFloat(v[0]) >= rect[0] - 0.01 && Float.parseFloat(v[1]) >= rect[1] - 0.01
                    && Float.parseFloat(v[2]) <= rect[2] + 0.01 && Float.parseFloat(v[3]) <= rect[3] + 0.01) {
                return true;
            }
        }
        return false;
    }

    @Test
    void embeddedBytesEqualTheFiles() throws Exception {
        File pdf = copyOf("editing/annot_pages.pdf", "links-embedded.pdf");
        File attached = dataFile("report.dat", 5000, 4);
        File media = dataFile("movie.mp4", 40000, 5);
        File player = dataFile("play.swf", 9000, 6);
        long doc = Document.open(pdf.getPath(), null);
        long page = Document.getPage(doc, 1);
        long poster = Document.newImageJPEG(doc, TestLib.fixture("editing/stamp.jpg").getPath());
        assertNotEquals(0, poster);
        float[] rect = {50, 50, 90, 90};
        assertTrue(Page.addAnnotAttachment(page, attached.getPath(), 7, rect));
        assertTrue(Page.addAnnotRichMedia(page, player.getPath(), media.getPath(), 2, poster, rect));
        assertTrue(Page.addAnnotRichMedia(page, null, media.getPath(), 3, poster, rect));
        // Refused: no poster, a player that cannot be read, a missing media file.
        String missing = new File(TestLib.tmpDir(), "no-such.swf").getPath();
        assertFalse(Page.addAnnotRichMedia(page, null, media.getPath(), 0, 0, rect));
        assertFalse(Page.addAnnotRichMedia(page, missing, media.getPath(), 0, poster, rect));
        assertFalse(Page.addAnnotRichMedia(page, null, missing, 0, poster, rect));
        assertFalse(Page.addAnnotAttachment(page, missing, 0, rect));
        Page.close(page);
        assertTrue(Document.save(doc));
        Document.close(doc);
        assumeTrue(Oracles.haveQpdf() && Oracles.havePikepdf());
        assertTrue(Oracles.qpdfClean(pdf, null));
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script("annot_media_oracle.py"), "media", pdf.getPath());
        assertTrue(r != null && r.status == 0);
        String[] lines = r.text().split("\n");
        assertEquals(3, lines.length, r.text());
        assertTrue(lines[0].startsWith("1 FileAttachment F=20 Name=/PushPin C=1,1,0.502 FS=report.dat:" + sha(attached)),
                lines[0]);
        assertTrue(lines[1].contains("Names=movie.mp4=movie.mp4:" + sha(media) + ";play.swf=play.swf:" + sha(player)
                + " Configurations=RichMediaConfiguration,Flash,instances=1,RichMediaInstance,Flash,asset=play.swf,"
                + "vars=source=movie.mp4&volume=1.00,RichMediaParams "), lines[1]);
        assertTrue(lines[2].contains("Names=movie.mp4=movie.mp4:" + sha(media)
                + " Configurations=RichMediaConfiguration,3D,instances=1,RichMediaInstance,3D,asset=movie.mp4,vars=- "),
                lines[2]);
    }

    static String sha(File f) throws Exception {
        byte[] d = java.security.MessageDigest.getInstance("SHA-256").digest(Files.readAllBytes(f.toPath()));
        return java.util.HexFormat.of().formatHex(d);
    }

    @Test
    void absentArgumentsAndReadOnlyDocumentsGiveFalse() throws Exception {
        File attached = dataFile("ro.bin", 10, 7);
        float[] rect = {10, 10, 40, 40};
        long doc = Document.openMem(TestPdf.page(200, 200, ""), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        long image = 1;
        assertFalse(Page.addAnnotGoto(page, rect, 0, 10));
        assertFalse(Page.addAnnotURI(page, rect, "https://example.com"));
        assertFalse(Page.addAnnotStamp(page, rect, 1));
        assertFalse(Page.addAnnotAttachment(page, attached.getPath(), 0, rect));
        assertFalse(Page.addAnnotBitmap(page, image, rect));
        assertFalse(Page.addAnnotRichMedia(page, null, attached.getPath(), 0, image, rect));
        Page.close(page);
        Document.close(doc);

        File pdf = copyOf("editing/annot_pages.pdf", "links-absent.pdf");
        doc = Document.open(pdf.getPath(), null);
        page = Document.getPage(doc, 0);
        assertFalse(Page.addAnnotGoto(0, rect, 0, 10));
        assertFalse(Page.addAnnotGoto(page, null, 0, 10));
        assertFalse(Page.addAnnotGoto(page, new float[3], 0, 10));
        assertFalse(Page.addAnnotGoto(page, rect, 99, 10));
        assertFalse(Page.addAnnotGoto(page, rect, -1, 10));
        assertFalse(Page.addAnnotURI(page, rect, null));
        assertFalse(Page.addAnnotURI(page, null, "u"));
        assertFalse(Page.addAnnotStamp(0, rect, 0));
        assertFalse(Page.addAnnotStamp(page, null, 0));
        assertFalse(Page.addAnnotAttachment(page, null, 0, rect));
        assertFalse(Page.addAnnotAttachment(page, attached.getPath(), 0, null));
        assertFalse(Page.addAnnotBitmap(page, 0, rect));
        assertFalse(Page.addAnnotBitmap(page, -5, rect));
        assertFalse(Page.addAnnotBitmap(page, 1L << 40, rect));
        assertFalse(Page.addAnnotRichMedia(page, null, null, 0, 1, rect));
        assertFalse(Page.addAnnotRichMedia(page, null, attached.getPath(), 0, 0, rect));
        assertFalse(Page.addAnnotRichMedia(page, "a\u0000b", attached.getPath(), 0, 1, rect));
        // A stamp number outside the table is the first stamp.
        assertTrue(Page.addAnnotStamp(page, rect, 99));
        Page.close(page);
        // A closed page handle is refused.
        assertFalse(Page.addAnnotStamp(page, rect, 0));
        Document.close(doc);
        assertTrue(new String(Files.readAllBytes(pdf.toPath()), StandardCharsets.ISO_8859_1).startsWith("%PDF"));
    }
}
