package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.HashMap;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The media of annotations (tests/fixtures/annots/media.pdf, made by make_media.py, and the file attachment of
 * qpdf annotations-rotated-90.pdf): the names and RichMedia items the Page exports give, and the files their
 * writers make, compared byte for byte with the decoded streams pikepdf reads (tests/java/oracles/media_facts.py).
 */
class AnnotMediaTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    // Annotation indexes of media.pdf, in the order make_media.py writes them.
    static final int SOUND = 0, SILENT = 1, MOVIE = 2, UNIX_MOVIE = 3, SCREEN = 4, THREE_D = 5, RICH = 6,
            RICH_3D = 7, RICH_SOUND = 8, ATTACH = 9;

    /** The pikepdf files by "index.kind" (assets by "index.asset.<name>"). */
    static Map<String, File> oracle(File pdf, File dir) {
        Map<String, File> files = new HashMap<>();
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/media_facts.py").getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, "streams", pdf.getPath(), "0", dir.getPath());
        if (r == null || r.status != 0) throw new AssertionError("media_facts.py failed on " + pdf);
        for (String line : r.text().split("\n")) {
            if (line.isEmpty()) continue;
            String[] f = line.split("\t");
            String key = f[0] + "." + f[1];
            if (f[1].equals("asset")) {
                key += "." + new String(HexFormat.of().parseHex(f[3]), StandardCharsets.ISO_8859_1);
            }
            files.put(key, new File(f[2]));
        }
        return files;
    }

    static File copy(File original, String name) throws Exception {
        File f = new File(TestLib.tmpDir(), name);
        Files.copy(original.toPath(), f.toPath(), StandardCopyOption.REPLACE_EXISTING);
        return f;
    }

    static byte[] bytes(File f) throws Exception {
        return Files.readAllBytes(f.toPath());
    }

    interface Writer {
        boolean write(long page, long annot, String path);
    }

    /** Writes through w into a fresh path; the bytes, or null when the writer answered false. */
    static byte[] written(Writer w, long page, long annot, String name) throws Exception {
        File out = new File(TestLib.tmpDir(), "media-out-" + name);
        Files.deleteIfExists(out.toPath());
        if (!w.write(page, annot, out.getPath())) {
            assertFalse(out.exists(), name + ": a refused write leaves no file");
            return null;
        }
        return bytes(out);
    }

    @Test
    void namesItemsAndWrittenFilesAgreeWithPikepdf() throws Exception {
        assumeTrue(Oracles.havePikepdf(), "pikepdf");
        File pdf = copy(TestLib.fixture("annots/media.pdf"), "media-names.pdf");
        Map<String, File> want = oracle(pdf, new File(TestLib.tmpDir(), "media-oracle"));
        long doc = Document.open(pdf.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        assertEquals(10, Page.getAnnotCount(page));
        long[] a = new long[10];
        for (int i = 0; i < 10; i++) a[i] = Page.getAnnot(page, i);
        int[] kinds = {18, 18, 19, 19, 21, 25, 26, 26, 26, 17};
        for (int i = 0; i < 10; i++) assertEquals(kinds[i], Page.getAnnotType(page, a[i]), "kind of " + i);

        // Names: {annotation, 3D, movie, sound, attachment} (null where none).
        String threeD = String.format("%08X.u3d", a[THREE_D] & 0xFFFFFFFFL);
        Object[][] names = {
            {SOUND, null, null, "vxsnd.dat", null},
            {SILENT, null, null, "vxsnd.dat", null},
            {MOVIE, null, "movie.mov", null, null},
            {UNIX_MOVIE, null, "unix.mov", null, null},
            {SCREEN, null, "clip.mp4", null, null},
            {THREE_D, threeD, null, null, null},
            {RICH, null, "clip one.mp4", null, null},
            {RICH_3D, "model.u3d", null, null, null},
            {RICH_SOUND, null, null, "tune.snd", null},
            {ATTACH, null, null, null, "attached.bin"},
        };
        for (Object[] row : names) {
            long h = a[(Integer) row[0]];
            assertEquals(row[1], Page.getAnnot3D(page, h), "3D name of " + row[0]);
            assertEquals(row[2], Page.getAnnotMovie(page, h), "movie name of " + row[0]);
            assertEquals(row[3], Page.getAnnotSound(page, h), "sound name of " + row[0]);
            assertEquals(row[4], Page.getAnnotAttachment(page, h), "attachment name of " + row[0]);
        }

        // Written files: {annotation, writer, pikepdf file key (null: the writer answers false)}.
        Writer threeDData = Page::getAnnot3DData, movieData = Page::getAnnotMovieData,
                attachData = Page::getAnnotAttachmentData;
        Writer soundData = (p, h, path) -> Page.getAnnotSoundData(p, h, new int[4], path);
        Object[][] writes = {
            {SOUND, soundData, SOUND + ".sound"},
            {SILENT, soundData, null},
            {MOVIE, movieData, MOVIE + ".movie"},
            {UNIX_MOVIE, movieData, null},
            {SCREEN, movieData, SCREEN + ".movie"},
            {THREE_D, threeDData, THREE_D + ".3d"},
            {RICH, movieData, RICH + ".asset.clip one.mp4"},
            {RICH_3D, threeDData, RICH_3D + ".asset.model.u3d"},
            {RICH_SOUND, soundData, RICH_SOUND + ".asset.tune.snd"},
            {ATTACH, attachData, ATTACH + ".attach"},
            {ATTACH, movieData, null},
            {SOUND, threeDData, null},
            {RICH, threeDData, null},
        };
        int n = 0;
        for (Object[] row : writes) {
            byte[] got = written((Writer) row[1], page, a[(Integer) row[0]], "w" + n++);
            if (row[2] == null) {
                assertNull(got, "no data for row " + (n - 1));
            } else {
                File expected = want.get((String) row[2]);
                assertNotNull(expected, (String) row[2]);
                assertNotNull(got, "written: " + row[2]);
                assertArrayEquals(bytes(expected), got, (String) row[2]);
            }
        }

        // RichMedia items.
        assertEquals(2, Page.getAnnotRichMediaItemCount(page, a[RICH]));
        assertEquals(0, Page.getAnnotRichMediaItemActived(page, a[RICH]));
        assertEquals(0, Page.getAnnotRichMediaItemType(page, a[RICH], 0));
        // Items take the kind of their configuration.
        assertEquals(0, Page.getAnnotRichMediaItemType(page, a[RICH], 1));
        assertEquals(-1, Page.getAnnotRichMediaItemType(page, a[RICH], 2));
        assertEquals(-1, Page.getAnnotRichMediaItemType(page, a[RICH], -1));
        assertEquals(3, Page.getAnnotRichMediaItemType(page, a[RICH_3D], 0));
        assertEquals(1, Page.getAnnotRichMediaItemType(page, a[RICH_SOUND], 0));
        assertEquals("clip one.mp4", Page.getAnnotRichMediaItemAsset(page, a[RICH], 0));
        assertEquals("data.bin", Page.getAnnotRichMediaItemAsset(page, a[RICH], 1));
        assertEquals("source=clip%20one.mp4&autoplay=1", Page.getAnnotRichMediaItemPara(page, a[RICH], 0));
        assertNull(Page.getAnnotRichMediaItemPara(page, a[RICH], 1));
        assertEquals("clip one.mp4", Page.getAnnotRichMediaItemSource(page, a[RICH], 0));
        assertEquals("data.bin", Page.getAnnotRichMediaItemSource(page, a[RICH], 1));
        assertEquals("tune.snd", Page.getAnnotRichMediaItemSource(page, a[RICH_SOUND], 0));
        assertNull(Page.getAnnotRichMediaItemSource(page, a[RICH], 2));
        File item = new File(TestLib.tmpDir(), "media-item1.bin");
        assertTrue(Page.getAnnotRichMediaItemSourceData(page, a[RICH], 1, item.getPath()));
        assertArrayEquals(bytes(want.get(RICH + ".asset.data.bin")), bytes(item));
        assertFalse(Page.getAnnotRichMediaItemSourceData(page, a[RICH], 2, item.getPath()));
        assertFalse(Page.getAnnotRichMediaItemSourceData(page, a[RICH], 0, null));
        File byName = new File(TestLib.tmpDir(), "media-byname.bin");
        assertTrue(Page.getAnnotRichMediaData(page, a[RICH_3D], "tune.snd", byName.getPath()));
        assertArrayEquals(bytes(want.get(RICH_3D + ".asset.tune.snd")), bytes(byName));
        assertFalse(Page.getAnnotRichMediaData(page, a[RICH_3D], "none.bin", byName.getPath()));
        assertFalse(Page.getAnnotRichMediaData(page, a[RICH_3D], null, byName.getPath()));
        assertFalse(Page.getAnnotRichMediaData(page, a[RICH_3D], "tune.snd", null));
        // Not RichMedia: the failure values.
        assertEquals(-1, Page.getAnnotRichMediaItemCount(page, a[SOUND]));
        assertEquals(-1, Page.getAnnotRichMediaItemActived(page, a[SOUND]));
        assertNull(Page.getAnnotRichMediaItemAsset(page, a[SOUND], 0));
        // Zero handles.
        assertNull(Page.getAnnot3D(0, a[THREE_D]));
        assertNull(Page.getAnnotMovie(page, 0));
        assertFalse(Page.getAnnotAttachmentData(0, a[ATTACH], item.getPath()));
        assertEquals(-1, Page.getAnnotRichMediaItemCount(page, 0));
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void soundParametersAndTheirArray() throws Exception {
        File pdf = copy(TestLib.fixture("annots/media.pdf"), "media-sound.pdf");
        long doc = Document.open(pdf.getPath(), null);
        long page = Document.getPage(doc, 0);
        long sound = Page.getAnnot(page, SOUND), silent = Page.getAnnot(page, SILENT);
        File out = new File(TestLib.tmpDir(), "media-sound.dat");
        Files.deleteIfExists(out.toPath());
        // {annotation, array length (-1 null), result, params after the call}
        Object[][] cases = {
            {sound, 4, true, new int[] {22050, 2, 16, 1}},
            {sound, 6, true, new int[] {22050, 2, 16, 1, 7, 7}},
            {silent, 4, false, new int[] {0, 1, 8, 0}},
            {sound, 3, false, new int[] {7, 7, 7}},
            {sound, 0, false, new int[] {}},
            {sound, -1, false, null},
        };
        for (Object[] c : cases) {
            int length = (Integer) c[1];
            int[] params = length < 0 ? null : new int[length];
            if (params != null) java.util.Arrays.fill(params, 7);
            Files.deleteIfExists(out.toPath());
            assertEquals(c[2], Page.getAnnotSoundData(page, (Long) c[0], params, out.getPath()), "length " + length);
            assertArrayEquals((int[]) c[3], params, "length " + length);
            assertEquals(c[2], out.exists());
        }
        Page.close(page);
        Document.close(doc);
    }

    /** An existing file stays as it was until a complete write replaces it; failures answer false. */
    @Test
    void anExistingFileStaysUntilACompleteWriteReplacesIt() throws Exception {
        File pdf = copy(TestLib.fixture("annots/media.pdf"), "media-replace.pdf");
        long doc = Document.open(pdf.getPath(), null);
        long page = Document.getPage(doc, 0);
        long attach = Page.getAnnot(page, ATTACH);
        File dir = new File(TestLib.tmpDir(), "media-replace");
        Files.createDirectories(dir.toPath());
        File target = new File(dir, "kept.bin");
        Files.write(target.toPath(), "old contents".getBytes(StandardCharsets.US_ASCII));
        // A write that cannot complete (no such asset) leaves the old file.
        assertFalse(Page.getAnnotMovieData(page, attach, target.getPath()));
        assertEquals("old contents", Files.readString(target.toPath()));
        // A read-only file is not replaced behind its owner's back.
        target.setWritable(false, false);
        boolean asRoot = target.canWrite();
        if (!asRoot) {
            assertFalse(Page.getAnnotAttachmentData(page, attach, target.getPath()));
            assertEquals("old contents", Files.readString(target.toPath()));
        }
        target.setWritable(true, false);
        // A folder that does not exist, a folder as the target, a device: false.
        assertFalse(Page.getAnnotAttachmentData(page, attach, new File(dir, "no/such/x.bin").getPath()));
        assertFalse(Page.getAnnotAttachmentData(page, attach, dir.getPath()));
        if (new File("/dev/full").exists()) {
            assertFalse(Page.getAnnotAttachmentData(page, attach, "/dev/full"));
            assertTrue(new File("/dev/full").exists());
        }
        // The complete write replaces it, and no temporary file is left.
        assertTrue(Page.getAnnotAttachmentData(page, attach, target.getPath()));
        byte[] got = bytes(target);
        assertTrue(new String(got, 0, 8, StandardCharsets.ISO_8859_1).equals("attached"));
        assertEquals(10008, got.length);
        assertEquals(List.of("kept.bin"), List.of(dir.list()));
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void corpusFileAttachmentsEqualPikepdf() throws Exception {
        File original = TestLib.corpus("qpdf/annotations-rotated-90.pdf");
        assumeTrue(original != null, "no corpus");
        assumeTrue(Oracles.havePikepdf(), "pikepdf");
        File pdf = copy(original, "media-rotated.pdf");
        Map<String, File> want = oracle(pdf, new File(TestLib.tmpDir(), "media-rotated"));
        long doc = Document.open(pdf.getPath(), null);
        long page = Document.getPage(doc, 0);
        int found = 0;
        for (int i = 0; i < Page.getAnnotCount(page); i++) {
            long h = Page.getAnnot(page, i);
            if (Page.getAnnotType(page, h) != 17) continue;
            File out = new File(TestLib.tmpDir(), "media-rotated-" + i + ".bin");
            assertTrue(Page.getAnnotAttachmentData(page, h, out.getPath()));
            assertArrayEquals(bytes(want.get(i + ".attach")), bytes(out));
            assertNotNull(Page.getAnnotAttachment(page, h));
            found++;
        }
        assertEquals(1, found);
        Page.close(page);
        Document.close(doc);
    }
}
