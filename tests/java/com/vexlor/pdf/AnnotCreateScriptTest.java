package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Doc.addAnnot of every kind through Document.runJS in a real JVM (a recording host), the document saved from
 * Java: qpdf finds the file clean, and pikepdf (tests/java/oracles/annot_facts.py, which maps rectangles to page
 * coordinates on its own) reads on each page the subtype and rectangle that the script's Annot objects read.
 */
class AnnotCreateScriptTest {
    static final String[] KINDS = {"Text", "Link", "FreeText", "Line", "Square", "Circle", "Polygon", "PolyLine",
        "Highlight", "Underline", "Squiggly", "StrikeOut", "Stamp", "Caret", "Ink"};

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static final String SCRIPT = String.join("\n",
            "var quad = function (x, y) { return [x, y + 10, x + 60, y + 10, x, y, x + 60, y]; };",
            "var made = [",
            "  addAnnot({type: 'Square', rect: [10, 10, 110, 110]}),",
            "  addAnnot({type: 'Circle', rect: [120, 10, 200, 90], width: 3}),",
            "  addAnnot({type: 'FreeText', rect: [20, 200, 220, 260], contents: 'Hello', textSize: 14}),",
            "  addAnnot({type: 'Line', points: [10, 300, 200, 350], arrowEnd: 'ClosedArrow'}),",
            "  addAnnot({type: 'Polygon', vertices: [[10, 400, 60, 450, 110, 400]]}),",
            "  addAnnot({type: 'PolyLine', vertices: [[150, 400, 200, 450, 250, 400]]}),",
            "  addAnnot({type: 'Highlight', quads: quad(220, 100), fillColor: ['RGB', 1, 1, 0]}),",
            "  addAnnot({type: 'Underline', quads: quad(220, 130)}),",
            "  addAnnot({type: 'Squiggly', quads: quad(220, 160)}),",
            "  addAnnot({type: 'StrikeOut', quads: quad(220, 190).concat(quad(300, 190))}),",
            "  addAnnot({type: 'Stamp', rect: [250, 250, 350, 300], AP: 'Approved'}),",
            "  addAnnot({type: 'Ink', gestures: [[300, 50, 320, 70, 340, 50], [360, 60]], width: 2}),",
            "  addAnnot({type: 'Text', point: [370, 470], noteIcon: 'Key', contents: 'note'}),",
            "  addAnnot({type: 'Square', page: 2, rect: [30, 40, 130, 90]}),",
            "  addAnnot({type: 'Ink', page: 1, gestures: [[50, 60]]})",
            "];",
            "// No creator makes a caret: nothing, rather than a note in its place.",
            "if (addAnnot({type: 'Caret', point: [30, 470]}) !== null) throw 'a caret was answered';",
            "made.forEach(function (a) { console.println(a.page + ' ' + a.type + ' ' + a.rect.join(' ')); });");

    @Test
    void everyKindSavedFromJava() throws Exception {
        long doc = ScriptDocTest.openCopy("create.pdf");
        ScriptDocTest.Host host = new ScriptDocTest.Host();
        assertTrue(Document.runJS(doc, SCRIPT, host), host.calls.toString());
        File out = ScriptDocTest.scratch("create-out.pdf");
        assertTrue(Document.saveAs(doc, out.getPath(), false));
        Document.close(doc);

        // What the Annot objects read, in the order they were made (page, type, rect).
        List<String[]> made = new ArrayList<>();
        for (String call : host.calls) {
            assertTrue(call.startsWith("console 2 "), call);
            made.add(call.substring("console 2 ".length()).split(" "));
        }
        assertEquals(15, made.size());
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(out, null), "qpdf --check");
        assumeTrue(Oracles.havePikepdf());
        List<List<AnnotAccessTest.Fact>> pages = AnnotAccessTest.facts(out);
        int[] next = new int[pages.size()];
        for (String[] m : made) {
            int page = Integer.parseInt(m[0]);
            AnnotAccessTest.Fact f = pages.get(page).get(next[page]++);
            String type = m[1];
            assertTrue(f.kind >= 1 && f.kind <= KINDS.length, "kind " + f.kind);
            assertEquals(type, KINDS[f.kind - 1], "subtype on page " + page);
            for (int i = 0; i < 4; i++) {
                assertEquals(Float.parseFloat(m[2 + i]), f.rect[i], 0.01f, type + " rect " + i + " on page " + page);
            }
        }
        for (int p = 0; p < pages.size(); p++) assertEquals(pages.get(p).size(), next[p], "annotations on page " + p);
        // The one-point stroke is a dot where it was drawn.
        AnnotAccessTest.Fact dot = pages.get(1).get(0);
        assertEquals("[50.0, 60.0, 50.0, 60.0]", java.util.Arrays.toString(dot.points));
    }
}
