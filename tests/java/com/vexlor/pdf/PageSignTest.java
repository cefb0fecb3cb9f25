package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import org.junit.jupiter.api.Test;

/** Page.sign's refusals, and the Sign getters' answers for a 0 handle. */
class PageSignTest {
    static final String IDENTITY = TestLib.fixture("security/cert/identity.p12").getPath();

    static File copyOf(String fixture, String name) throws Exception {
        File out = new File(TestLib.tmpDir(), name);
        Files.copy(TestLib.fixture(fixture).toPath(), out.toPath(), StandardCopyOption.REPLACE_EXISTING);
        return out;
    }

    @Test
    void refusesMissingArgumentsAndReadOnlyDocuments() throws Exception {
        TestLib.load();
        float[] rect = {10, 10, 110, 60};
        assertEquals(-1, Page.sign(0, 0, rect, IDENTITY, "secret", "n", "r", "l", "c"));
        File copy = copyOf("sample.pdf", "page-sign-refusals.pdf");
        byte[] before = Files.readAllBytes(copy.toPath());
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        assertTrue(page != 0);
        assertEquals(-1, Page.sign(page, 0, null, IDENTITY, "secret", null, null, null, null));
        assertEquals(-1, Page.sign(page, 0, new float[3], IDENTITY, "secret", null, null, null, null));
        assertEquals(-1, Page.sign(page, 0, rect, null, "secret", null, null, null, null));
        assertEquals(-1, Page.sign(page, 0, rect, IDENTITY, null, null, null, null, null));
        assertEquals(-1, Page.sign(page, 0, rect, IDENTITY + ".missing", "secret", null, null, null, null));
        assertEquals(-5, Page.sign(page, 0, rect, IDENTITY, "wrong", null, null, null, null));
        Page.close(page);
        Document.close(doc);
        assertTrue(java.util.Arrays.equals(before, Files.readAllBytes(copy.toPath())), "refusals leave the file");

        long readOnly = Document.openMem(before, null);
        assertTrue(readOnly > 0);
        long roPage = Document.getPage(readOnly, 0);
        assertEquals(-1, Page.sign(roPage, 0, rect, IDENTITY, "secret", null, null, null, null));
        Page.close(roPage);
        Document.close(readOnly);
    }

    @Test
    void signsWithANewVisibleField() throws Exception {
        TestLib.load();
        File copy = copyOf("sample.pdf", "page-sign.pdf");
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        assertEquals(0, Page.sign(page, 0, new float[] {20, 20, 220, 80}, IDENTITY, "secret", "Tester",
                                  "Approved", "Here", "tester@example.org"));
        Page.close(page);
        Document.close(doc);
        Process pdfsig;
        try {
            pdfsig = new ProcessBuilder("pdfsig", copy.getPath()).redirectErrorStream(true).start();
        } catch (java.io.IOException absent) {
            return;  // no pdfsig to judge the signature
        }
        String report = new String(pdfsig.getInputStream().readAllBytes(), java.nio.charset.StandardCharsets.UTF_8);
        pdfsig.waitFor();
        assertTrue(report.contains("Signature is Valid."), report);
        assertTrue(report.contains("Total document signed"), report);
    }

    @Test
    void signGettersAnswerNothingForNoHandle() {
        TestLib.load();
        assertNull(Sign.getIssue(0));
        assertNull(Sign.getSubject(0));
        assertEquals(0, Sign.getVersion(0));
        assertNull(Sign.getName(0));
        assertNull(Sign.getLocation(0));
        assertNull(Sign.getReason(0));
        assertNull(Sign.getContact(0));
        assertNull(Sign.getModDT(0));
    }
}
