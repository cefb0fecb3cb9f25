package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * A text field's value set with no annotation face configured (this JVM never calls Global.setAnnotFont): with a
 * default face the value is stored and its appearance set in that face, from Java and from a script; with no face
 * at all the Java call answers false, a script's assignment raises InvalidSetError, and the value stays.
 */
class FieldDefaultFaceTest {
    static final File SANS = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static String valueOf(long page, String name) {
        return Page.getAnnotEditText(page, FormFieldsTest.byName(page, name));
    }

    @Test
    void valuesAreStoredWithTheDefaultFace() throws Exception {
        assumeTrue(SANS.exists(), "DejaVu Sans missing");
        // No face registered yet: nothing to set the text in, and the call says so.
        File bare = TestLib.copyOfFixture("fields/fields.pdf", "default-face-none.pdf");
        long doc = Document.open(bare.getPath(), null);
        long page = Document.getPage(doc, 0);
        String before = valueOf(page, "plain");
        assertFalse(Page.setAnnotEditText(page, FormFieldsTest.byName(page, "plain"), "no face"));
        assertEquals(before, valueOf(page, "plain"));
        // A script's assignment is refused too: an error the script may catch, or the host sees.
        ScriptDocTest.Host host = new ScriptDocTest.Host();
        assertFalse(Document.runJS(doc, "this.getField('plain').value = 'no face';", host));
        assertEquals(List.of("1 ERR:A property set is not valid or possible"), host.calls);
        host.calls.clear();
        assertTrue(Document.runJS(doc, "var f = this.getField('plain');"
                + " try { f.valueAsString = 'no face'; } catch (e) { console.println(e.name); }"
                + " f.value = f.value;", host));
        assertEquals(List.of("console 2 InvalidSetError"), host.calls);
        assertEquals(before, valueOf(page, "plain"));
        Page.close(page);
        Document.close(doc);

        Global.fontfileListStart();
        Global.fontfileListAdd(SANS.getPath());
        Global.fontfileListEnd();
        assertTrue(Global.setDefaultFont(null, "DejaVu Sans", false));  // the general (non-CJK) default
        File copy = TestLib.copyOfFixture("fields/fields.pdf", "default-face.pdf");
        doc = Document.open(copy.getPath(), null);
        page = Document.getPage(doc, 0);
        assertTrue(Page.setAnnotEditText(page, FormFieldsTest.byName(page, "plain"), "Set from Java"));
        assertEquals("Set from Java", valueOf(page, "plain"));
        assertTrue(Document.runJS(doc, "this.getField('multi').value = 'Set by a script';",
                                  new ScriptDocTest.Host()));
        assertEquals("Set by a script", valueOf(page, "multi"));
        Page.close(page);
        assertTrue(Document.save(doc));
        Document.close(doc);
        String text = Oracles.text(copy, null);
        if (text != null) {
            assertTrue(text.contains("Set from Java"), text);
            assertTrue(text.contains("Set by a script"), text);
        }
    }
}
