package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Field objects through Document.runJS in a real JVM: values, check states, radio groups and options set by
 * scripts, saved from Java and read back by pikepdf (tests/java/oracles/field_facts.py); signatureValidate on
 * unsigned, signed and tampered signatures.
 */
class ScriptFieldTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    static File copy(File source, String name) throws Exception {
        File out = new File(TestLib.tmpDir(), "script-field-" + name);
        Files.copy(source.toPath(), out.toPath(), StandardCopyOption.REPLACE_EXISTING);
        return out;
    }

    static String js(String s) {
        return "'" + s.replace("\\", "\\\\").replace("'", "\\'") + "'";
    }

    /** The full field name of each widget, by page and list index ("page:index"), as the field exports give it. */
    static Map<String, String> fullNames(long doc) {
        Map<String, String> out = new LinkedHashMap<>();
        int pages = Document.getPageCount(doc);
        for (int p = 0; p < pages; p++) {
            long page = Document.getPage(doc, p);
            int n = Page.getAnnotCount(page);
            for (int i = 0; i < n; i++) {
                long a = Page.getAnnot(page, i);
                if (Page.getAnnotType(page, a) != 20) continue;
                String name = Page.getAnnotFieldFullName(page, a);
                if (name != null) out.put(p + ":" + i, name);
            }
            Page.close(page);
        }
        return out;
    }

    /** Runs the script on a copy of source, saves it, and gives what pikepdf reads of the saved widgets. */
    static List<FieldOracle.Widget> runAndSave(File source, String name, String script) throws Exception {
        File in = copy(source, name);
        long doc = Document.open(in.getPath(), null);
        assertTrue(doc > 0, name);
        ScriptDocTest.Host host = new ScriptDocTest.Host();
        assertTrue(Document.runJS(doc, script, host), name + ": " + host.calls);
        assertTrue(host.calls.isEmpty(), name + ": " + host.calls);
        File out = new File(TestLib.tmpDir(), "script-field-saved-" + name);
        Files.deleteIfExists(out.toPath());
        assertTrue(Document.saveAs(doc, out.getPath(), false), name);
        Document.close(doc);
        if (Oracles.haveQpdf()) assertTrue(Oracles.qpdfClean(out, null), name);
        List<FieldOracle.Widget> widgets = FieldOracle.widgets(out);
        assertNotNull(widgets, name);
        return widgets;
    }

    static FieldOracle.Widget at(List<FieldOracle.Widget> widgets, String where) {
        for (FieldOracle.Widget w : widgets) {
            if ((w.page + ":" + w.index).equals(where)) return w;
        }
        throw new AssertionError("no widget at " + where);
    }

    /** The first widget (page and list order) whose full name is name: the one getField gives. */
    static String firstOf(Map<String, String> names, String name) {
        for (Map.Entry<String, String> e : names.entrySet()) {
            if (e.getValue().equals(name)) return e.getKey();
        }
        return null;
    }

    static Map<String, String> namesOf(File f) {
        long doc = Document.openMem(readAll(f), null);
        assertTrue(doc > 0, f.getPath());
        Map<String, String> names = fullNames(doc);
        Document.close(doc);
        return names;
    }

    static byte[] readAll(File f) {
        try {
            return Files.readAllBytes(f.toPath());
        } catch (Exception e) {
            throw new AssertionError(e);
        }
    }

    /** Every text field of pdfjs/textfields.pdf gets its own text, non-ASCII included; each script reads it back. */
    @Test
    void corpusTextFields() throws Exception {
        File f = TestLib.corpus("pdfjs/textfields.pdf");
        assumeTrue(f != null && Oracles.havePikepdf(), "no corpus or pikepdf");
        FormFieldsTest.annotationFont();
        Map<String, String> names = namesOf(f);
        StringBuilder script = new StringBuilder();
        Map<String, String> want = new LinkedHashMap<>();
        int i = 0;
        for (Map.Entry<String, String> e : names.entrySet()) {
            if (!e.getKey().equals(firstOf(names, e.getValue()))) continue;
            String text = "v" + (i++) + " \u00E9t\u00E9";
            want.put(e.getKey(), text);
            script.append("var f = getField(").append(js(e.getValue())).append("); f.value = ").append(js(text))
                  .append("; if (f.value !== ").append(js(text)).append(" || f.type !== 'text') throw f.name;\n");
        }
        assertTrue(want.size() >= 9, "text fields " + want.size());
        List<FieldOracle.Widget> saved = runAndSave(f, "textfields.pdf", script.toString());
        for (Map.Entry<String, String> e : want.entrySet()) assertEquals(e.getValue(), at(saved, e.getKey()).value, e.getKey());
    }

    /** Check boxes switched on and off, and a radio button turned on (its sibling off), in annotation-button-widget.pdf. */
    @Test
    void corpusButtons() throws Exception {
        File f = TestLib.corpus("pdfjs/annotation-button-widget.pdf");
        assumeTrue(f != null && Oracles.havePikepdf(), "no corpus or pikepdf");
        List<FieldOracle.Widget> before = FieldOracle.widgets(f);
        Map<String, String> names = namesOf(f);
        StringBuilder script = new StringBuilder();
        Map<String, Integer> want = new LinkedHashMap<>();
        List<String> radios = new ArrayList<>();
        for (FieldOracle.Widget w : before) {
            String where = w.page + ":" + w.index;
            String name = names.get(where);
            if (name == null || !where.equals(firstOf(names, name))) continue;
            if (w.checkStatus() == 0 || w.checkStatus() == 1) {
                // Each check box the other way round.
                boolean on = w.checkStatus() == 0;
                script.append("var c = getField(").append(js(name)).append("); if (c.type !== 'checkbox') throw c.type;")
                      .append("c.value = '").append(on ? "On" : "Off").append("'; if (c.value !== '")
                      .append(on ? "On" : "Off").append("') throw c.name;\n");
                want.put(where, on ? 1 : 0);
            } else if (w.checkStatus() == 2 && radios.isEmpty()) {
                // The first radio button that is off goes on; "Off" before changes nothing.
                script.append("var r = getField(").append(js(name)).append("); if (r.type !== 'radiobutton') throw r.type;")
                      .append("r.value = 'Off'; if (r.value !== 'Off') throw 'Off'; r.value = 'On';")
                      .append("if (r.value !== 'On') throw 'On';\n");
                radios.add(where);
            }
        }
        assertTrue(want.size() >= 3 && radios.size() == 1, "buttons " + want + " " + radios);
        List<FieldOracle.Widget> saved = runAndSave(f, "buttons.pdf", script.toString());
        for (Map.Entry<String, Integer> e : want.entrySet()) {
            assertEquals((int) e.getValue(), at(saved, e.getKey()).checkStatus(), e.getKey());
        }
        // The radio button is on; every other kid of its group is off.
        FieldOracle.Widget on = at(saved, radios.get(0));
        assertEquals(3, on.checkStatus(), radios.get(0));
        String group = on.fullName(false);
        for (FieldOracle.Widget w : saved) {
            if (w != on && w.ft.equals("Btn") && (w.ff & 0x8000) != 0 && w.fullName(false).equals(group)) {
                assertEquals(2, w.checkStatus(), w.where());
            }
        }
        assertEquals(on.as, on.value, "the group's V names the button's on state");
    }

    /** A combo box's selection by index, an option inserted into a list box and one deleted, in annotation-choice-widget.pdf. */
    @Test
    void corpusChoices() throws Exception {
        File f = TestLib.corpus("pdfjs/annotation-choice-widget.pdf");
        assumeTrue(f != null && Oracles.havePikepdf(), "no corpus or pikepdf");
        FormFieldsTest.annotationFont();
        List<FieldOracle.Widget> before = FieldOracle.widgets(f);
        Map<String, String> names = namesOf(f);
        FieldOracle.Widget combo = null, list = null;
        for (FieldOracle.Widget w : before) {
            String name = names.get(w.page + ":" + w.index);
            if (name == null || !(w.page + ":" + w.index).equals(firstOf(names, name))) continue;
            if (combo == null && w.combo() && w.options.size() >= 2) combo = w;
            if (list == null && w.list() && w.options.size() >= 2) list = w;
        }
        assertNotNull(combo);
        assertNotNull(list);
        String comboName = names.get(combo.page + ":" + combo.index), listName = names.get(list.page + ":" + list.index);
        String script = "var c = getField(" + js(comboName) + "); if (c.type !== 'combobox') throw c.type; c.value = '1';"
                + "if (c.value !== c.getItemAt(1)) throw 'combo ' + c.value;"
                + "var l = getField(" + js(listName) + "); if (l.type !== 'listbox' || l.value !== null) throw l.type;"
                + "l.insertItemAt('nx', 'New \\u00E9', -1); l.deleteItemAt(0); if (l.getItemAt(" + (list.options.size() - 1)
                + ", true) !== 'nx') throw 'inserted';";
        List<FieldOracle.Widget> saved = runAndSave(f, "choices.pdf", script);
        FieldOracle.Widget c = at(saved, combo.page + ":" + combo.index);
        assertEquals(combo.options.get(1)[0], c.value, "combo V");
        FieldOracle.Widget l = at(saved, list.page + ":" + list.index);
        assertEquals(list.options.size(), l.options.size(), "one in, one out");
        assertEquals(list.options.get(1)[0], l.options.get(0)[0], "the first went");
        String[] last = l.options.get(l.options.size() - 1);
        assertEquals("nx", last[0]);
        assertEquals("New \u00E9", last[1]);
    }

    /** The committed fixture (no corpus needed): a text, a check box, the second radio kid and a combo box. */
    @Test
    void fixtureFields() throws Exception {
        assumeTrue(Oracles.havePikepdf(), "no pikepdf");
        FormFieldsTest.annotationFont();
        File f = TestLib.fixture("fields/fields.pdf");
        Map<String, String> names = namesOf(f);
        String script = "getField('plain').value = 'world \\uD83D\\uDE00'; getField('check').value = 'On';"
                + "getField('radio#1').value = 'On'; getField('combo').value = '2'; getField('max5').value = 123456;";
        List<FieldOracle.Widget> saved = runAndSave(f, "fields.pdf", script);
        assertEquals("world \uD83D\uDE00", at(saved, firstOf(names, "plain")).value);
        assertEquals("12345", at(saved, firstOf(names, "max5")).value);
        assertEquals(1, at(saved, firstOf(names, "check")).checkStatus());
        assertEquals(2, at(saved, firstOf(names, "radio#0")).checkStatus());
        FieldOracle.Widget r2 = at(saved, firstOf(names, "radio#1"));
        assertEquals(3, r2.checkStatus());
        assertEquals("r2", r2.value);
        assertEquals("C", at(saved, firstOf(names, "combo")).value);
    }

    static void expectCode(File source, String name, String field, int code) throws Exception {
        File in = copy(source, name);
        long doc = Document.open(in.getPath(), null);
        assertTrue(doc > 0, name);
        ScriptDocTest.Host host = new ScriptDocTest.Host();
        assertTrue(Document.runJS(doc, "var c = getField(" + js(field) + ").signatureValidate(); if (c !== " + code
                + ") throw 'code ' + c;", host), name + ": " + host.calls);
        Document.close(doc);
    }

    /** 3 for a verified signature, 2 once a covered byte changed, 0 unsigned, -1 for a text field. */
    @Test
    void signatureValidateCodes() throws Exception {
        expectCode(TestLib.fixture("fields/fields.pdf"), "text.pdf", "plain", -1);
        expectCode(TestLib.fixture("fields/sign-field.pdf"), "unsigned.pdf", "Sig1", 0);
        File signed = TestLib.corpus("qpdf/digitally-signed.pdf");
        assumeTrue(signed != null, "no corpus");
        expectCode(signed, "signed.pdf", "Signature2", 3);
        byte[] bytes = readAll(signed);
        bytes[11] ^= 1;  // a comment byte of the header, inside the first covered range
        File tampered = new File(TestLib.tmpDir(), "script-field-tampered-src.pdf");
        Files.write(tampered.toPath(), bytes);
        expectCode(tampered, "tampered.pdf", "Signature2", 2);
    }
}
