package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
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
 * Annot objects through Document.runJS in a real JVM: what the setters and setProps write, saved from Java and
 * read back by pikepdf (tests/java/oracles/annot_props_facts.py) and checked by qpdf, on corpus files and on
 * tests/fixtures/script/annot_object.pdf.
 */
class ScriptAnnotTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    /**
     * A file (a fixture path, or "corpus:" and a corpus path), a script, and the facts expected after the save:
     * "P/I/key=value" (numbers and names as the oracle prints them) or "P/I/key=~text" (a text).
     */
    record Case(String file, String script, String... facts) {}

    static final Case[] CASES = {
        new Case("corpus:pdfjs/annotation-square-circle-without-appearance.pdf",
                "var a = getAnnots({nPage: 0})[0]; a.setProps({contents: 'Changed \\u00e9', author: 'Script',"
                        + " subject: 'S', strokeColor: ['RGB', 0, 0, 1], opacity: 0.5, width: 3, hidden: true,"
                        + " lock: true, name: 'sq1'}); a.fillColor = ['RGB', 1, 1, 0];",
                "0/0/contents=~Changed \u00e9", "0/0/t=~Script", "0/0/subj=~S", "0/0/c=0.00,0.00,1.00",
                "0/0/ca=0.50", "0/0/w=3.00", "0/0/f=135.00", "0/0/nm=~sq1", "0/0/ic=1.00,1.00,0.00"),
        new Case("corpus:pdfjs/annotation-square-circle-without-appearance.pdf",
                "var c = getAnnots({nPage: 0})[2]; c.strokeColor = ['G', 0.5]; c.width = 2.5;"
                        + " c.contents = '\\uD83D\\uDE00'; c.readOnly = true; c.opacity = 1.5; c.author = 5;",
                "0/2/c=0.50,0.50,0.50", "0/2/w=2.50", "0/2/contents=~\uD83D\uDE00", "0/2/f=68.00", "0/2/ca=1.00",
                "0/2/t=~Tim van der Meij"),
        new Case("corpus:pdfjs/annotation-line-without-appearance.pdf",
                "var l = getAnnots({nPage: 0})[0]; l.setProps({arrowBegin: 'Diamond', arrowEnd: 'Slash', width: 2,"
                        + " opacity: NaN});",
                "0/0/le=Diamond,Slash", "0/0/w=2.00", "0/0/ca=1.00"),
        new Case("corpus:pdfjs/annotation-link-text-popup.pdf",
                "var n = getAnnots({nPage: 0})[0]; n.noteIcon = 'Help'; n.point = [10, 20];"
                        + " n.setProps({subject: 'sub'});",
                "0/0/name=Help", "0/0/rect=10.00,20.00,30.00,40.00", "0/0/subj=~sub"),
        new Case("script/annot_object.pdf",
                "getAnnot(0, 'sq').page = 2; getAnnot(0, 'hl').destroy(); getAnnot(0, 'ft').callout = [1, 2, 3, 4];"
                        + " getAnnot(0, 'stamp').setProps({AP: 'final'});"
                        + " getAnnot(1, 'p1sq').setProps({page: 9, contents: 'x'});"
                        + " getAnnot(0, 'note').setProps({point: [30, 40], page: 1});"
                        + " getAnnot(0, 'line').arrowEnd = 'bogus'; getAnnot(0, 'fa').attachIcon = 'tag';",
                "0/-/count=9", "2/-/count=1", "2/0/nm=~sq", "2/0/p=2", "2/0/rect=100.00,100.00,200.00,200.00",
                "0/2/cl=1.00,2.00,3.00,4.00", "0/3/name=Final", "1/0/contents=~x",
                "1/-/count=2", "1/1/nm=~note", "1/1/rect=30.00,40.00,50.00,60.00", "1/1/p=1",
                "0/1/le=OpenArrow,None", "0/4/name=Tag"),
    };

    static Map<String, String> facts(File pdf) {
        String script = new File(System.getProperty("vexdoc.source"), "tests/java/oracles/annot_props_facts.py")
                .getPath();
        Oracles.Run r = Oracles.run(Oracles.PYTHON, script, pdf.getPath());
        assertTrue(r != null && r.status == 0, "annot_props_facts.py " + pdf);
        Map<String, String> out = new HashMap<>();
        for (String line : r.text().split("\n")) {
            int tab = line.indexOf('\t');
            if (tab > 0) out.put(line.substring(0, tab), line.substring(tab + 1));
        }
        return out;
    }

    static String hex(String text) {
        return HexFormat.of().formatHex(text.getBytes(StandardCharsets.UTF_8));
    }

    static void check(Map<String, String> facts, String expected, String where) {
        int eq = expected.indexOf('=');
        String key = expected.substring(0, eq);
        String want = expected.substring(eq + 1);
        String got = facts.get(key);
        assertTrue(got != null, where + ": no " + key);
        if (want.startsWith("~")) {
            assertEquals(hex(want.substring(1)), got, where + ": " + key);
        } else {
            assertEquals(want, got, where + ": " + key);
        }
    }

    @Test
    void settersAndSetPropsSavedFromJava() throws Exception {
        assumeTrue(Oracles.havePikepdf());
        int ran = 0;
        for (Case c : CASES) {
            File source = c.file.startsWith("corpus:") ? TestLib.corpus(c.file.substring(7)) : TestLib.fixture(c.file);
            if (source == null) continue;  // no shared corpus here
            File copy = new File(TestLib.tmpDir(), "script-annot-in.pdf");
            Files.copy(source.toPath(), copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
            long doc = Document.open(copy.getPath(), null);
            assertTrue(doc > 0, c.file + " open " + doc);
            ScriptDocTest.Host host = new ScriptDocTest.Host();
            boolean ok = Document.runJS(doc, c.script, host);
            assertTrue(ok, c.file + ": " + host.calls);
            assertTrue(host.calls.isEmpty(), c.file + ": " + host.calls);
            File out = new File(TestLib.tmpDir(), "script-annot-out.pdf");
            Files.deleteIfExists(out.toPath());
            assertTrue(Document.saveAs(doc, out.getPath(), false), c.file);
            Document.close(doc);
            Map<String, String> facts = facts(out);
            for (String f : c.facts) check(facts, f, c.file + " " + c.script);
            if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(out, null), c.file + " qpdf --check");
            ran++;
        }
        assertTrue(ran > 0);
    }

    /** A destroyed annotation's objects raise DeadObjectError through the uncaught path; nothing else is hurt. */
    @Test
    void deadObjectReportedToTheHost() throws Exception {
        File copy = new File(TestLib.tmpDir(), "script-annot-dead.pdf");
        Files.copy(TestLib.fixture("script/annot_object.pdf").toPath(), copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        ScriptDocTest.Host host = new ScriptDocTest.Host();
        assertTrue(!Document.runJS(doc, "var a = getAnnot(0, 'sq'), b = getAnnot(0, 'sq'); a.destroy(); b.rect;", host));
        assertEquals(List.of("1 ERR:Object is dead"), host.calls);
        ScriptDocTest.Host again = new ScriptDocTest.Host();
        assertTrue(Document.runJS(doc, "if (getAnnot(0, 'sq') !== null || getAnnots({nPage: 0}).length !== 11) throw 'x';",
                again), again.calls.toString());
        Document.close(doc);
    }
}
