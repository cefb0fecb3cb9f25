package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HexFormat;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The Doc, app and Bookmark objects through Document.runJS in a real JVM: edits made by scripts, saved from Java
 * and read back by pikepdf, qpdf and pdftotext; the consent asked before a script writes a file.
 */
class ScriptDocTest {
    static final String NOT_ALLOWED = "ERR:Method or property is not allowed for security reasons";

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    /** Records every call; answers alerts with a set button and temporary paths in the test folder. */
    static class Host implements ScriptHost {
        final List<String> calls = new ArrayList<>();
        int answer = 4;
        int tmp;

        public int OnAlert(int kind, String message, String title) {
            calls.add("alert " + kind + " " + message + " " + title);
            return answer;
        }

        public void OnConsole(int command, String text) { calls.add("console " + command + " " + text); }

        public int OnDocClose() {
            calls.add("close");
            return 0;
        }

        public String OnTmpFile() {
            calls.add("tmp");
            try {
                File f = new File(TestLib.tmpDir(), "script-doc-tmp-" + System.nanoTime() + "-" + (tmp++));
                return f.getPath();
            } catch (Exception e) {
                return null;
            }
        }

        public void OnUncaughtException(int code, String text) { calls.add(code + " " + text); }
    }

    static File scratch(String name) throws Exception {
        File f = new File(TestLib.tmpDir(), "script-doc-" + name);
        Files.deleteIfExists(f.toPath());
        return f;
    }

    /** A writable copy of tests/fixtures/script/pages5.pdf, opened. */
    static long openCopy(String name) throws Exception {
        File copy = scratch(name);
        Files.copy(new File(System.getProperty("vexdoc.source"), "tests/fixtures/script/pages5.pdf").toPath(),
                copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
        long d = Document.open(copy.getPath(), null);
        assertTrue(d > 0, "open " + d);
        return d;
    }

    static String js(String s) {
        return "'" + s.replace("\\", "\\\\").replace("'", "\\'") + "'";
    }

    static String markers(File pdf) {
        String text = Oracles.text(pdf, null);
        if (text == null) return "?";
        StringBuilder out = new StringBuilder();
        Matcher m = Pattern.compile("PAGE-([0-9]+)").matcher(text);
        while (m.find()) out.append(out.length() == 0 ? "" : ",").append(m.group(1));
        return out.toString();
    }

    /** script_facts.py's facts of each file: facts.get(i) maps a kind to its value for file i. */
    static List<java.util.Map<String, String>> facts(File... pdfs) {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/script_facts.py").getPath();
        List<String> cmd = new ArrayList<>(List.of(Oracles.PYTHON, script));
        for (File f : pdfs) cmd.add(f.getPath());
        Oracles.Run r = Oracles.run(cmd.toArray(new String[0]));
        assertTrue(r != null && r.status == 0, "script_facts.py");
        List<java.util.Map<String, String>> out = new ArrayList<>();
        for (File f : pdfs) out.add(new java.util.HashMap<>());
        for (String line : r.text().split("\n")) {
            String[] f = line.split("\t", -1);
            if (f.length == 3) out.get(Integer.parseInt(f[0])).put(f[1], f[2]);
        }
        return out;
    }

    static String fact(File pdf, String kind) {
        return facts(pdf).get(0).get(kind);
    }

    @Test
    void pageEditsSavedFromJava() throws Exception {
        assumeTrue(Oracles.havePoppler());
        String[][] cases = {
            {"this.newPage({nPage: 4}); this.movePage(5, -1);", "1,2,3,4,5", "6"},
            {"movePage(0, 2);", "2,3,1,4,5", "5"},
            {"movePage({nPage: 2});", "3,1,2,4,5", "5"},
            {"deletePages({nStart: 1, nEnd: 2});", "1,4,5", "3"},
            {"deletePages({nStart: 2, nEnd: 1});", "1,2,3,4,5", "5"},
            {"deletePages();", "2,3,4,5", "4"},
            {"deletePages({nStart: 3, nEnd: 2147483647});", "1,2,3", "3"},
        };
        for (String[] c : cases) {
            long doc = openCopy("edit.pdf");
            Host host = new Host();
            assertTrue(Document.runJS(doc, c[0], host), c[0] + " " + host.calls);
            assertEquals(Integer.parseInt(c[2]), Document.getPageCount(doc), c[0]);
            File out = scratch("edit-out.pdf");
            assertTrue(Document.saveAs(doc, out.getPath(), false));
            Document.close(doc);
            assertEquals(c[1], markers(out), c[0]);
            if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(out, null), c[0]);
        }
    }

    @Test
    void infoTitleRoundTripsAsUtf16() throws Exception {
        assumeTrue(Oracles.havePikepdf());
        long doc = openCopy("info.pdf");
        Host host = new Host();
        assertTrue(Document.runJS(doc, "info.Title = 'Smile \\uD83D\\uDE00'; author = 'Me';"
                + "if (title !== 'Smile \\uD83D\\uDE00' || info.Author !== 'Me') throw title;", host), host.calls.toString());
        assertEquals("Smile \uD83D\uDE00", Document.getMeta(doc, "Title"));
        File out = scratch("info-out.pdf");
        assertTrue(Document.saveAs(doc, out.getPath(), false));
        Document.close(doc);
        byte[] raw = Oracles.unhex(fact(out, "title"));
        byte[] want = ("\uFEFFSmile \uD83D\uDE00").getBytes(StandardCharsets.UTF_16BE);
        assertEquals(HexFormat.of().formatHex(want), HexFormat.of().formatHex(raw));
        // Read back by a second run on the saved file.
        long again = Document.open(out.getPath(), null);
        Host reader = new Host();
        assertTrue(Document.runJS(again, "console.println(title + '|' + info.Author);", reader));
        assertEquals("console 2 Smile \uD83D\uDE00|Me", reader.calls.get(0));
        Document.close(again);
    }

    @Test
    void docIdIsTheTrailerId() throws Exception {
        assumeTrue(Oracles.havePikepdf());
        long doc = openCopy("id.pdf");
        Host host = new Host();
        assertTrue(Document.runJS(doc, "console.println(docID.join());", host));
        List<String[]> ids = Oracles.only(Oracles.facts("info", new File(TestLib.tmpDir(), "script-doc-id.pdf")), "id");
        assertEquals(2, ids.size());
        assertEquals("console 2 " + ids.get(0)[1].toUpperCase() + "," + ids.get(1)[1].toUpperCase(), host.calls.get(0));
        Document.close(doc);
    }

    @Test
    void createChildOrderingsAgainstPikepdf() throws Exception {
        assumeTrue(Oracles.havePikepdf());
        String[][] cases = {
            {"", "X,Y:C1:C2,Z:Z1"},
            {"bookmarkRoot.createChild({cName: 'N', nIndex: 2});", "X,Y:C1:C2,N,Z:Z1"},
            {"bookmarkRoot.createChild({cName: 'N', nIndex: 3});", "X,Y:C1:C2,Z:Z1,N"},
            {"bookmarkRoot.createChild({cName: 'N', nIndex: 7});", "N,X,Y:C1:C2,Z:Z1"},
            {"bookmarkRoot.createChild({cName: 'N', nIndex: -4});", "X,N,Y:C1:C2,Z:Z1"},
            {"bookmarkRoot.createChild({cName: 'N'});", "X,Y:C1:C2,Z:Z1"},
            {"bookmarkRoot.children[1].createChild({cName: 'N'});", "X,Y:N:C1:C2,Z:Z1"},
            {"bookmarkRoot.children[1].createChild({cName: 'N', nIndex: 1});", "X,Y:C1:N:C2,Z:Z1"},
            {"bookmarkRoot.children[1].remove(); bookmarkRoot.children[0].name = 'A';", "A,Z:Z1"},
        };
        File[] outs = new File[cases.length];
        for (int i = 0; i < cases.length; i++) {
            long doc = openCopy("outline.pdf");
            Host host = new Host();
            assertTrue(Document.runJS(doc, cases[i][0], host), cases[i][0] + " " + host.calls);
            outs[i] = scratch("outline-out-" + i + ".pdf");
            assertTrue(Document.saveAs(doc, outs[i].getPath(), false));
            Document.close(doc);
        }
        // One oracle run reads them all.
        List<java.util.Map<String, String>> read = facts(outs);
        for (int i = 0; i < cases.length; i++) {
            assertEquals(cases[i][1], new String(Oracles.unhex(read.get(i).get("outline")), StandardCharsets.UTF_8),
                    cases[i][0]);
        }
        // The links of the last (an item removed, another renamed) agree.
        assertEquals("ok", Oracles.facts("links", outs[cases.length - 1]).get(0)[1]);
    }

    /**
     * A saveAs or an extractPages into a file that cannot write (a folder, a missing folder, a file of /proc, the
     * document's own file) writes nothing and raises GeneralError: caught by the script, or ending runJS with false
     * when not.
     */
    @Test
    void saveAsAndExtractPagesThatCannotWriteRaise() throws Exception {
        long doc = openCopy("save-fails.pdf");
        File own = new File(TestLib.tmpDir(), "script-doc-save-fails.pdf");
        byte[] ownBytes = Files.readAllBytes(own.toPath());
        List<String> namesBefore = List.of(TestLib.tmpDir().list());
        String[] paths = {TestLib.tmpDir().getPath(), new File(TestLib.tmpDir(), "no-such-folder/x.pdf").getPath(),
                          "/proc/version", own.getPath()};
        for (String path : paths) {
            for (String call : new String[] {"saveAs(" + js(path) + ")", "saveAs({cPath: " + js(path) + "})",
                                             "extractPages({cPath: " + js(path) + "})",
                                             "extractPages({nStart: 1, nEnd: 2, cPath: " + js(path) + "})"}) {
                Host caught = new Host();
                assertTrue(Document.runJS(doc, "try { " + call + "; console.println('saved'); }"
                        + " catch (e) { console.println(e.name + ' ' + e.message); }", caught), call);
                assertEquals("console 2 GeneralError ERR:Unspecified error cause",
                        caught.calls.get(caught.calls.size() - 1), call + " " + caught.calls);
                Host uncaught = new Host();
                assertFalse(Document.runJS(doc, call, uncaught), call);
                assertEquals("1 ERR:Unspecified error cause", uncaught.calls.get(uncaught.calls.size() - 1),
                        call + " " + uncaught.calls);
            }
        }
        assertFalse(new File(TestLib.tmpDir(), "no-such-folder").exists());
        assertTrue(java.util.Arrays.equals(ownBytes, Files.readAllBytes(own.toPath())));
        assertEquals(new java.util.TreeSet<>(namesBefore), new java.util.TreeSet<>(List.of(TestLib.tmpDir().list())),
                "no file left behind");
        // A path that can be written still saves without an error.
        File out = scratch("save-ok.pdf");
        Host ok = new Host();
        assertTrue(Document.runJS(doc, "saveAs(" + js(out.getPath()) + "); console.println('saved');", ok));
        assertEquals("console 2 saved", ok.calls.get(ok.calls.size() - 1), ok.calls.toString());
        assertTrue(out.length() > 0);
        Document.close(doc);
    }

    @Test
    void consentBeforeExtractingToAFile() throws Exception {
        File out = scratch("extract.pdf");
        String script = "var r = extractPages({nStart: 1, nEnd: 3, cPath: " + js(out.getPath()) + "});"
                + "if (r !== null) throw 'result';";
        // Approved: the file holds pages 2 to 4.
        long doc = openCopy("consent.pdf");
        Host yes = new Host();
        assertTrue(Document.runJS(doc, script, yes), yes.calls.toString());
        assertEquals("alert 2 Allow the script to write " + out.getPath() + "? null", yes.calls.get(0));
        assertTrue(out.isFile());
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(out, null));
        if (Oracles.havePoppler()) assertEquals("2,3,4", markers(out));
        if (Oracles.havePikepdf()) assertEquals("3", fact(out, "pages"));
        // Refused: NotAllowedError, and the file is neither made nor touched.
        File refused = scratch("refused.pdf");
        for (int answer : new int[] {0, 1, 3}) {
            for (String call : new String[] {
                    "extractPages({nStart: 0, cPath: " + js(refused.getPath()) + "})",
                    "saveAs(" + js(refused.getPath()) + ")", "saveAs({cPath: " + js(out.getPath()) + "})",
                    "app.openDoc(" + js(out.getPath()) + ")"}) {
                long before = out.lastModified();
                byte[] bytes = Files.readAllBytes(out.toPath());
                Host no = new Host();
                no.answer = answer;
                assertFalse(Document.runJS(doc, call, no), call);
                assertEquals("1 " + NOT_ALLOWED, no.calls.get(no.calls.size() - 1), call);
                assertEquals(2, no.calls.size(), call + " " + no.calls);
                assertFalse(refused.exists(), call);
                assertEquals(before, out.lastModified());
                assertTrue(java.util.Arrays.equals(bytes, Files.readAllBytes(out.toPath())));
            }
        }
        Document.close(doc);
    }

    @Test
    void scriptDocumentsLiveOnlyInTheirRun() throws Exception {
        long doc = openCopy("made.pdf");
        Host host = new Host();
        File out = scratch("made-out.pdf");
        assertTrue(Document.runJS(doc, "var d = app.newDoc(); d.newPage({}); d.newPage({nPage: 0});"
                + "var e = extractPages({nStart: 4}); e.saveAs(" + js(out.getPath()) + "); e.closeDoc();"
                + "var o = app.openDoc(" + js(out.getPath()) + "); if (o.numPages !== 1) throw 'opened';"
                + "if (d.numPages !== 2) throw 'new';", host), host.calls.toString());
        if (Oracles.havePoppler()) assertEquals("5", markers(out));
        // The documents a run made are gone: the next run starts from the caller's document only.
        Host next = new Host();
        assertTrue(Document.runJS(doc, "if (typeof d !== 'undefined' || numPages !== 5) throw 'kept';", next));
        Document.close(doc);
    }

    /** Answers the temporary paths of a list, in turn (the last one again once the list is used up). */
    static class PathsHost extends Host {
        final List<String> paths;

        PathsHost(List<String> paths) { this.paths = paths; }

        @Override
        public String OnTmpFile() {
            calls.add("tmp");
            return paths.get(Math.min(tmp++, paths.size() - 1));
        }
    }

    /**
     * The host's temporary paths as Java makes them (File.createTempFile: the file exists, empty or not) are
     * taken, emptied; a link, a folder or a device is refused and left as it was, and the call answers null.
     */
    @Test
    void hostTemporaryFilesThatExistAlready() throws Exception {
        File dir = TestLib.tmpDir();
        List<String> made = new ArrayList<>();
        for (int i = 0; i < 8; i++) {
            File f = File.createTempFile("script-host-", ".tmp", dir);
            Files.write(f.toPath(), "left over".getBytes(StandardCharsets.US_ASCII));
            made.add(f.getPath());
        }
        long doc = openCopy("existing-tmp.pdf");
        File out = scratch("existing-tmp-out.pdf");
        PathsHost host = new PathsHost(made);
        assertTrue(Document.runJS(doc, "var d = app.newDoc(); if (d === null) throw 'newDoc';"
                + "d.newPage({}); var e = extractPages({nStart: 2, nEnd: 4}); if (e === null) throw 'extract';"
                + "e.saveAs(" + js(out.getPath()) + "); e.closeDoc();"
                + "var o = app.openDoc(" + js(out.getPath()) + "); if (o === null) throw 'openDoc';"
                + "if (o.numPages !== 3) throw 'pages ' + o.numPages;", host), host.calls.toString());
        if (Oracles.havePoppler()) assertEquals("3,4,5", markers(out));

        // Refused: a symbolic link to a file (which keeps its bytes), a folder, a device.
        File target = new File(dir, "script-host-link-target.txt");
        Files.write(target.toPath(), "keep me".getBytes(StandardCharsets.US_ASCII));
        File link = new File(dir, "script-host-link.tmp");
        Files.deleteIfExists(link.toPath());
        Files.createSymbolicLink(link.toPath(), target.toPath());
        File folder = new File(dir, "script-host-folder.tmp");
        Files.createDirectories(folder.toPath());
        for (String bad : new String[] {link.getPath(), folder.getPath(), "/dev/null"}) {
            for (String call : new String[] {"app.newDoc()", "extractPages({nStart: 1})"}) {
                PathsHost refused = new PathsHost(List.of(bad));
                assertTrue(Document.runJS(doc, "if (" + call + " !== null) throw 'taken';", refused),
                        bad + " " + call + " " + refused.calls);
            }
            // setCache shares the rule.
            long other = openCopy("existing-tmp-cache.pdf");
            assertFalse(Document.setCache(other, bad), bad);
            Document.close(other);
        }
        assertEquals("keep me", new String(Files.readAllBytes(target.toPath()), StandardCharsets.US_ASCII));
        assertTrue(folder.isDirectory());

        long cached = openCopy("existing-tmp-cache2.pdf");
        File cache = File.createTempFile("script-host-cache-", ".tmp", dir);
        Files.write(cache.toPath(), "left over".getBytes(StandardCharsets.US_ASCII));
        assertTrue(Document.setCache(cached, cache.getPath()));
        assertEquals(0, cache.length(), "emptied");
        Document.close(cached);
        Document.close(doc);
    }
}
