package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;

/**
 * Form fields through their widgets: what the field exports read agrees with
 * pikepdf on corpus files and on tests/fixtures/fields (made by make_fields.py),
 * and what they write is what pikepdf, mutool, xmllint and urllib read back.
 */
class FormFieldsTest {
    static final String[] CORPUS = {"pdfjs/textfields.pdf", "pdfjs/annotation-text-widget.pdf",
                                    "pdfjs/annotation-choice-widget.pdf", "pdfjs/annotation-button-widget.pdf",
                                    "pdfjs/fields_order.pdf", "pdfjs/form_two_pages.pdf", "qpdf/field-types.pdf"};
    /** The T of the long-named field of fields.pdf: a pair across units 510 and 511, 600 characters. */
    static final String LONG_NAME = "n".repeat(510) + "\uD83D\uDE00" + "\u00E9".repeat(44) + "x".repeat(45);

    static File copyOf(String fixture, String name) throws Exception {
        File out = new File(TestLib.tmpDir(), name);
        Files.copy(TestLib.fixture(fixture).toPath(), out.toPath(), StandardCopyOption.REPLACE_EXISTING);
        return out;
    }

    static String identity() {
        return TestLib.fixture("security/cert/identity.p12").getPath();
    }

    /** A face for widget appearances (the annotation font). */
    static void annotationFont() {
        File sans = new File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        assumeTrue(sans.exists(), "DejaVu Sans missing");
        Global.fontfileListStart();
        Global.fontfileListAdd(sans.getPath());
        Global.fontfileListEnd();
        assertTrue(Global.setAnnotFont("DejaVu Sans"));
    }

    /** The widget handles of a page, in list order, by their index in the list. */
    static Map<Integer, Long> widgetsOf(long page) {
        Map<Integer, Long> out = new HashMap<>();
        int n = Page.getAnnotCount(page);
        for (int i = 0; i < n; i++) {
            long a = Page.getAnnot(page, i);
            if (Page.getAnnotType(page, a) == 20) out.put(i, a);
        }
        return out;
    }

    /** The widget of fields.pdf whose field has the name. */
    static long byName(long page, String name) {
        for (long a : widgetsOf(page).values()) {
            if (name.equals(Page.getAnnotFieldName(page, a))) return a;
        }
        throw new AssertionError("no field " + name);
    }

    @Test
    void corpusFieldsAgreeWithPikepdf() {
        TestLib.load();
        int checked = 0;
        for (String name : CORPUS) {
            File f = TestLib.corpus(name);
            if (f == null) continue;
            List<FieldOracle.Widget> expected = FieldOracle.widgets(f);
            assumeTrue(expected != null, "no pikepdf");
            long doc = Document.openMem(readAll(f), null);
            assertTrue(doc > 0, name);
            Map<Integer, Long> pages = new HashMap<>();
            for (FieldOracle.Widget w : expected) {
                long page = pages.computeIfAbsent(w.page, i -> Document.getPage(doc, i));
                long a = Page.getAnnot(page, w.index);
                String at = name + " " + w.where();
                assertEquals(20, Page.getAnnotType(page, a), at);
                assertEquals(w.kind(), Page.getAnnotFieldType(page, a), at);
                assertEquals(w.ff, Page.getAnnotFieldFlag(page, a), at);
                assertEquals(w.name(), Page.getAnnotFieldName(page, a), at);
                assertEquals(w.nameWithoutNumber(), Page.getAnnotFieldNameWithoutNO(page, a), at);
                assertEquals(w.fullName(true), Page.getAnnotFieldFullName(page, a), at);
                assertEquals(w.fullName(false), Page.getAnnotFieldFullName2(page, a), at);
                assertEquals(w.checkStatus(), Page.getAnnotCheckStatus(page, a), at);
                assertEquals(w.editType(), Page.getAnnotEditType(page, a), at);
                if (w.ft.equals("Tx")) {
                    assertEquals(w.value, Page.getAnnotEditText(page, a), at);
                    assertEquals(w.maxLen, Page.getAnnotEditMaxlen(page, a), at);
                }
                checkOptions(page, a, w, at);
                checked++;
            }
            for (long page : pages.values()) Page.close(page);
            Document.close(doc);
        }
        assumeTrue(checked > 0, "no corpus");
    }

    /** Options and selections of a choice field; the other kind's getters answer nothing. */
    static void checkOptions(long page, long a, FieldOracle.Widget w, String at) {
        boolean combo = w.combo(), list = w.list();
        assertEquals(combo ? w.options.size() : -1, Page.getAnnotComboItemCount(page, a), at);
        assertEquals(list ? w.options.size() : -1, Page.getAnnotListItemCount(page, a), at);
        for (int i = 0; i < w.options.size() && (combo || list); i++) {
            String[] o = w.options.get(i);
            String shown = o[1] == null || o[1].isEmpty() ? o[0] : o[1];
            assertEquals(shown, combo ? Page.getAnnotComboItem(page, a, i) : Page.getAnnotListItem(page, a, i), at);
            assertEquals(o[0], combo ? Page.getAnnotComboItemVal(page, a, i) : Page.getAnnotListItemVal(page, a, i),
                         at);
        }
        int n = w.options.size();
        assertNull(combo ? Page.getAnnotComboItem(page, a, n) : Page.getAnnotListItem(page, a, n), at);
        if (combo) assertEquals(w.selection.length > 0 ? w.selection[0] : -1, Page.getAnnotComboItemSel(page, a), at);
        assertArrayEquals(list ? w.selection : new int[0], Page.getAnnotListSels(page, a), at);
        assertEquals(list && (w.ff & 0x200000) != 0, Page.isAnnotListMultiSel(page, a), at);
    }

    static byte[] readAll(File f) {
        try {
            return Files.readAllBytes(f.toPath());
        } catch (java.io.IOException e) {
            throw new AssertionError(e);
        }
    }

    /** One step of a scenario: what an export answered, and what it should. */
    record Step(String what, Supplier<Object> call, Object expected) {}

    static void run(List<Step> steps) {
        for (Step s : steps) {
            Object got = s.call().get();
            if (s.expected() instanceof int[]) {
                assertArrayEquals((int[]) s.expected(), (int[]) got, s.what());
            } else {
                assertEquals(s.expected(), got, s.what());
            }
        }
    }

    @Test
    void fieldCasesAsOneTable() throws Exception {
        TestLib.load();
        annotationFont();
        File copy = copyOf("fields/fields.pdf", "field-cases.pdf");
        long doc = Document.open(copy.getPath(), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        long max5 = byName(page, "max5"), plain = byName(page, "plain"), multi = byName(page, "multi");
        long pw = byName(page, "pw"), scripted = byName(page, "scripted"), combo = byName(page, "combo");
        long list = byName(page, "list"), check = byName(page, "check"), push = byName(page, "push");
        long reset = byName(page, "reset"), radio0 = byName(page, "radio#0"), radio1 = byName(page, "radio#1");
        long freeText = 0;
        for (int i = 0; i < Page.getAnnotCount(page); i++) {
            if (Page.getAnnotType(page, Page.getAnnot(page, i)) == 3) freeText = Page.getAnnot(page, i);
        }
        assertNotEquals(0, freeText);
        long font = Document.newFontCID(doc, "DejaVu Sans", 8);
        assertNotEquals(0, font);
        final long ft = freeText;
        run(List.of(
            new Step("MaxLen 5 keeps 5 units", () -> Page.setAnnotEditText(page, max5, "abcdefgh"), true),
            new Step("... abcde stored", () -> Page.getAnnotEditText(page, max5), "abcde"),
            new Step("MaxLen 5 before a pair", () -> Page.setAnnotEditText(page, max5, "abcd\uD83D\uDE00x"), true),
            new Step("... the pair goes whole", () -> Page.getAnnotEditText(page, max5), "abcd"),
            new Step("MaxLen 5 after a pair", () -> Page.setAnnotEditText(page, max5, "ab\uD83D\uDE00cd"), true),
            new Step("... the pair stays", () -> Page.getAnnotEditText(page, max5), "ab\uD83D\uDE00c"),
            new Step("MaxLen of a text field", () -> Page.getAnnotEditMaxlen(page, max5), 5),
            new Step("no MaxLen keeps the whole text", () -> Page.setAnnotEditText(page, plain, "x".repeat(600)),
                     true),
            new Step("... all 600", () -> Page.getAnnotEditText(page, plain).length(), 600),
            new Step("a new value", () -> Page.setAnnotEditText(page, plain, "world"), true),
            new Step("the current value again", () -> Page.setAnnotEditText(page, plain, "world"), false),
            new Step("empty shown text acts as none", () -> Page.setAnnotEditText2(page, multi, "two", ""), true),
            new Step("... value set", () -> Page.getAnnotEditText(page, multi), "two"),
            new Step("shown text differs from the value", () -> Page.setAnnotEditText2(page, pw, "s3", "***"), true),
            new Step("edit type: multi-line", () -> Page.getAnnotEditType(page, multi), 3),
            new Step("edit type: password", () -> Page.getAnnotEditType(page, pw), 2),
            new Step("edit type: single line", () -> Page.getAnnotEditType(page, plain), 1),
            new Step("edit type: FreeText", () -> Page.getAnnotEditType(page, ft), 3),
            new Step("edit type: check box", () -> Page.getAnnotEditType(page, check), -1),
            new Step("FreeText text", () -> Page.getAnnotEditText(page, ft), "note"),
            new Step("FreeText size from DA", () -> Page.getAnnotEditTextSize(page, ft), 12f),
            new Step("FreeText new text", () -> Page.setAnnotEditText(page, ft, "changed \uD83D\uDE00"), true),
            new Step("... as Contents", () -> Page.getAnnotEditText(page, ft), "changed \uD83D\uDE00"),
            new Step("FreeText align", () -> Page.setAnnotEditTextAlign(page, ft, 1), true),
            new Step("... Q 1", () -> Page.getAnnotEditTextAlign(page, ft), 1),
            new Step("text on a check box", () -> Page.setAnnotEditText(page, check, "x"), false),
            new Step("field script K", () -> Page.getAnnotFieldJS(page, scripted, 0), "AFNumber_Keystroke(2);"),
            new Step("field script V", () -> Page.getAnnotFieldJS(page, scripted, 2), "validate();"),
            new Step("field script F absent", () -> Page.getAnnotFieldJS(page, scripted, 1), null),
            new Step("field script index 4", () -> Page.getAnnotFieldJS(page, scripted, 4), null),
            new Step("annotation script Fo", () -> Page.getAnnotAdditionalJS(page, scripted, 4), "focus();"),
            new Step("annotation script index 9", () -> Page.getAnnotAdditionalJS(page, scripted, 9), null),
            new Step("align of a text field", () -> Page.setAnnotEditTextAlign(page, plain, 2), true),
            new Step("... Q 2", () -> Page.getAnnotEditTextAlign(page, plain), 2),
            new Step("align outside 0-2 becomes 0", () -> Page.setAnnotEditTextAlign(page, plain, 7), true),
            new Step("... Q 0", () -> Page.getAnnotEditTextAlign(page, plain), 0),
            new Step("align of a check box", () -> Page.getAnnotEditTextAlign(page, check), -1),
            new Step("text size", () -> Page.setAnnotEditTextSize(page, plain, 9f), true),
            new Step("... 9", () -> Page.getAnnotEditTextSize(page, plain), 9f),
            new Step("text colour", () -> Page.setAnnotEditTextColor(page, plain, 0xFF0000FF), true),
            new Step("... blue", () -> Page.getAnnotEditTextColor(page, plain) & 0xFFFFFF, 0xFF),
            new Step("a font for a push button: nothing to change", () -> Page.setAnnotEditFont(page, push, font),
                     true),
            new Step("font 0", () -> Page.setAnnotEditFont(page, plain, 0), false),
            new Step("sign status of a text field", () -> Page.getAnnotSignStatus(page, plain), -1),
            new Step("signing a text field", () -> Page.signAnnotField(page, plain, 0, identity(), "secret", null,
                                                                       null, null, null), -2),
            new Step("no Sign handle for a text field", () -> Page.getAnnotSign(page, plain), 0L),
            new Step("combo A B C", () -> Page.getAnnotComboItemCount(page, combo), 3),
            new Step("nothing selected", () -> Page.getAnnotComboItemSel(page, combo), -1),
            new Step("select B", () -> Page.setAnnotComboItem(page, combo, 1), true),
            new Step("... index 1", () -> Page.getAnnotComboItemSel(page, combo), 1),
            new Step("index = count", () -> Page.setAnnotComboItem(page, combo, 3), false),
            new Step("remove A with B selected", () -> Page.removeAnnotComboItem(page, combo, 0), true),
            new Step("... B at 0, still selected", () -> Page.getAnnotComboItemSel(page, combo), 0),
            new Step("... item 0 is B", () -> Page.getAnnotComboItem(page, combo, 0), "B"),
            new Step("remove the selected B", () -> Page.removeAnnotComboItem(page, combo, 0), true),
            new Step("... option 0 selected", () -> Page.getAnnotComboItemSel(page, combo), 0),
            new Step("... which is C", () -> Page.getAnnotComboItem(page, combo, 0), "C"),
            new Step("insert A at 0", () -> Page.insertAnnotComboItem(page, combo, 0, "A", null), true),
            new Step("... C moves to 1, still selected", () -> Page.getAnnotComboItemSel(page, combo), 1),
            new Step("insert B between", () -> Page.insertAnnotComboItem(page, combo, 1, "b", "B"), true),
            new Step("... value and text", () -> Page.getAnnotComboItemVal(page, combo, 1) + Page.getAnnotComboItem(
                page, combo, 1), "bB"),
            new Step("insert at count + 1", () -> Page.insertAnnotComboItem(page, combo, 4, "z", null), false),
            new Step("remove at count", () -> Page.removeAnnotComboItem(page, combo, 3), false),
            new Step("combo getters on a list box", () -> Page.getAnnotComboItemCount(page, list), -1),
            new Step("list sels", () -> Page.getAnnotListSels(page, list), new int[] {0}),
            new Step("multi-select", () -> Page.isAnnotListMultiSel(page, list), true),
            new Step("select 0 and 2", () -> Page.setAnnotListSels(page, list, new int[] {0, 2}), true),
            new Step("... 0 and 2", () -> Page.getAnnotListSels(page, list), new int[] {0, 2}),
            new Step("an index past the options", () -> Page.setAnnotListSels(page, list, new int[] {5}), false),
            new Step("a null array", () -> Page.setAnnotListSels(page, list, null), false),
            new Step("list sels of a combo box", () -> Page.getAnnotListSels(page, combo), new int[0]),
            new Step("append x at count", () -> Page.insertAnnotListItem(page, list, 3, "x", null), true),
            new Step("... shown as x", () -> Page.getAnnotListItem(page, list, 3), "x"),
            new Step("insert at count + 1", () -> Page.insertAnnotListItem(page, list, 5, "y", null), false),
            new Step("remove the appended x", () -> Page.removeAnnotListItem(page, list, 3), true),
            new Step("check box off", () -> Page.getAnnotCheckStatus(page, check), 0),
            new Step("check it", () -> Page.setAnnotCheckValue(page, check, true), true),
            new Step("... on", () -> Page.getAnnotCheckStatus(page, check), 1),
            new Step("radio r1 on", () -> Page.getAnnotCheckStatus(page, radio0), 3),
            new Step("radio r2 off", () -> Page.getAnnotCheckStatus(page, radio1), 2),
            new Step("check value on a radio button", () -> Page.setAnnotCheckValue(page, radio1, true), false),
            new Step("select r2", () -> Page.setAnnotRadio(page, radio1), true),
            new Step("... r2 on", () -> Page.getAnnotCheckStatus(page, radio1), 3),
            new Step("... r1 off", () -> Page.getAnnotCheckStatus(page, radio0), 2),
            new Step("radio on a check box", () -> Page.setAnnotRadio(page, check), false),
            new Step("status of a text field", () -> Page.getAnnotCheckStatus(page, plain), -1),
            new Step("status of a push button", () -> Page.getAnnotCheckStatus(page, push), -1),
            new Step("reset button", () -> Page.getAnnotReset(page, reset), true),
            new Step("not a reset button", () -> Page.getAnnotReset(page, push), false),
            new Step("reset through a push button", () -> Page.setAnnotReset(page, push), false),
            new Step("reset", () -> Page.setAnnotReset(page, reset), true),
            new Step("... DV back", () -> Page.getAnnotEditText(page, plain), "dflt"),
            new Step("... check box off", () -> Page.getAnnotCheckStatus(page, check), 0),
            new Step("... radio r1 again", () -> Page.getAnnotCheckStatus(page, radio0), 3),
            new Step("no submit target on a text field", () -> Page.getAnnotSubmitTarget(page, plain), null),
            new Step("no submit data on a reset button", () -> Page.getAnnotSubmitPara(page, reset), null)));
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void namesComeWhole() throws Exception {
        TestLib.load();
        File f = TestLib.fixture("fields/fields.pdf");
        long doc = Document.openMem(readAll(f), null);
        long page = Document.getPage(doc, 0);
        long a = byName(page, LONG_NAME);
        assertEquals(LONG_NAME, Page.getAnnotFieldNameWithoutNO(page, a));
        assertEquals(LONG_NAME, Page.getAnnotFieldFullName(page, a));
        assertEquals(LONG_NAME, Page.getAnnotFieldFullName2(page, a));
        assertEquals("radio", Page.getAnnotFieldNameWithoutNO(page, byName(page, "radio#1")));
        assertEquals("radio#1", Page.getAnnotFieldFullName(page, byName(page, "radio#1")));
        List<FieldOracle.Widget> w = FieldOracle.widgets(f);
        if (w != null) {
            boolean seen = false;
            for (FieldOracle.Widget x : w) seen |= LONG_NAME.equals(x.name());
            assertTrue(seen, "pikepdf reads the same T");
        }
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void readOnlyDocumentsRefuseEveryWritableRow() throws Exception {
        TestLib.load();
        File f = TestLib.fixture("fields/fields.pdf");
        long doc = Document.openMem(readAll(f), null);
        assertTrue(doc > 0);
        long page = Document.getPage(doc, 0);
        long plain = byName(page, "plain"), combo = byName(page, "combo"), list = byName(page, "list");
        long radio1 = byName(page, "radio#1"), reset = byName(page, "reset");
        long font = Document.newFontCID(doc, "DejaVu Sans", 8);
        String id = TestLib.fixture("security/cert/identity.p12").getPath();
        run(List.of(
            new Step("setAnnotEditTextSize", () -> Page.setAnnotEditTextSize(page, plain, 9f), false),
            new Step("setAnnotEditTextAlign", () -> Page.setAnnotEditTextAlign(page, plain, 1), false),
            new Step("setAnnotEditText", () -> Page.setAnnotEditText(page, plain, "z"), false),
            new Step("setAnnotEditText2", () -> Page.setAnnotEditText2(page, plain, "z", "z"), false),
            new Step("setAnnotEditFont", () -> Page.setAnnotEditFont(page, plain, font), false),
            new Step("setAnnotEditTextColor", () -> Page.setAnnotEditTextColor(page, plain, 0xFF00FF00), false),
            new Step("signAnnotField", () -> Page.signAnnotField(page, plain, 0, id, "secret", null, null, null,
                                                                 null), -1),
            new Step("setAnnotComboItem", () -> Page.setAnnotComboItem(page, combo, 1), false),
            new Step("setAnnotListSels", () -> Page.setAnnotListSels(page, list, new int[] {1}), false),
            new Step("setAnnotRadio", () -> Page.setAnnotRadio(page, radio1), false),
            new Step("setAnnotReset", () -> Page.setAnnotReset(page, reset), false),
            new Step("value unchanged", () -> Page.getAnnotEditText(page, plain), "hello"),
            new Step("selection unchanged", () -> Page.getAnnotListSels(page, list), new int[] {0}),
            new Step("radio unchanged", () -> Page.getAnnotCheckStatus(page, radio1), 2)));
        Page.close(page);
        Document.close(doc);
    }

    @Test
    void zeroAndForeignHandlesAnswerFailureValues() throws Exception {
        TestLib.load();
        byte[] bytes = readAll(TestLib.fixture("fields/fields.pdf"));
        long doc = Document.openMem(bytes, null), other = Document.openMem(bytes, null);
        long page = Document.getPage(doc, 0), otherPage = Document.getPage(other, 0);
        long plain = byName(page, "plain");
        // A widget of another document is refused, as is 0.
        for (long[] pa : new long[][] {{otherPage, plain}, {page, 0}, {0, plain}}) {
            long p = pa[0], a = pa[1];
            assertEquals(0, Page.getAnnotFieldType(p, a));
            assertNull(Page.getAnnotFieldName(p, a));
            assertNull(Page.getAnnotEditText(p, a));
            assertEquals(-1, Page.getAnnotEditType(p, a));
            assertEquals(-1, Page.getAnnotCheckStatus(p, a));
            assertEquals(-1, Page.getAnnotComboItemCount(p, a));
            assertNull(Page.getAnnotListSels(p, a));
            assertEquals(-1, Page.getAnnotSignStatus(p, a));
            assertEquals(0L, Page.getAnnotSign(p, a));
            assertNull(Page.getAnnotSubmitPara(p, a));
            assertTrue(!Page.getAnnotEditTextRect(p, a, new float[4]));
        }
        float[] r = new float[4];
        assertTrue(Page.getAnnotEditTextRect(page, plain, r));
        assertArrayEquals(new float[] {200, 460, 380, 480}, r);
        Page.close(otherPage);
        Page.close(page);
        Document.close(other);
        Document.close(doc);
    }

    /** The text a command prints, or null when it cannot run. */
    static String output(String... command) {
        Oracles.Run r = Oracles.run(command);
        return r != null && r.status == 0 ? r.text() : null;
    }

    @Test
    void savedValuesAreWhatPikepdfAndMutoolRead() throws Exception {
        TestLib.load();
        annotationFont();
        File copy = copyOf("fields/fields.pdf", "field-values.pdf");
        long doc = Document.open(copy.getPath(), null);
        long page = Document.getPage(doc, 0);
        long check = byName(page, "check");
        assertTrue(Page.setAnnotCheckValue(page, check, true));
        assertTrue(Page.setAnnotReset(page, byName(page, "reset")));
        assertEquals(0, Page.getAnnotCheckStatus(page, check));
        assertTrue(Page.setAnnotEditText(page, byName(page, "plain"), "Grüße 😀"));
        assertTrue(Page.setAnnotEditText(page, byName(page, "max5"), "abcdefgh"));
        assertTrue(Page.setAnnotComboItem(page, byName(page, "combo"), 1));
        assertTrue(Page.setAnnotListSels(page, byName(page, "list"), new int[] {1, 2}));
        assertTrue(Page.setAnnotCheckValue(page, check, true));
        assertTrue(Page.setAnnotRadio(page, byName(page, "radio#1")));
        assertTrue(Document.save(doc));
        Page.close(page);
        Document.close(doc);

        List<FieldOracle.Widget> saved = FieldOracle.widgets(copy);
        assumeTrue(saved != null, "no pikepdf");
        Map<String, FieldOracle.Widget> byName = new HashMap<>();
        for (FieldOracle.Widget w : saved) byName.put(w.name(), w);
        assertEquals("Grüße 😀", byName.get("plain").value);
        assertEquals("abcde", byName.get("max5").value);
        assertEquals("B", byName.get("combo").value);
        assertArrayEquals(new int[] {1}, byName.get("combo").selection);
        assertArrayEquals(new int[] {1, 2}, byName.get("list").selection);
        assertEquals("Yes", byName.get("check").value);
        assertEquals("Yes", byName.get("check").as);
        assertEquals("r2", byName.get("radio#1").value);
        assertEquals("r2", byName.get("radio#1").as);
        assertEquals("Off", byName.get("radio#0").as);
        assertTrue(Oracles.qpdfClean(copy, null), "qpdf --check");

        String text = output("mutool", "draw", "-F", "txt", "-o", "-", copy.getPath());
        assumeTrue(text != null, "no mutool");
        for (String shown : new String[] {"Grüße", "abcde", "B"}) assertTrue(text.contains(shown), shown + " in " + text);
    }

    @Test
    void submitDataIsWholeAndReadable() throws Exception {
        TestLib.load();
        annotationFont();
        File copy = copyOf("fields/fields.pdf", "field-submit.pdf");
        long doc = Document.open(copy.getPath(), null);
        long page = Document.getPage(doc, 0);
        // Values long enough that a 510-unit cut would lose them, with text that needs escapes.
        String longValue = "v&w=x <y> \"z\" é😀 ".repeat(60);
        assertTrue(Page.setAnnotEditText(page, byName(page, "plain"), longValue));
        assertTrue(Page.setAnnotComboItem(page, byName(page, "combo"), 2));
        long mail = byName(page, "mail"), web = byName(page, "web");
        assertEquals("mailto:forms@example.org", Page.getAnnotSubmitTarget(page, mail));
        assertEquals("https://example.org/submit", Page.getAnnotSubmitTarget(page, web));
        String xml = Page.getAnnotSubmitPara(page, mail);
        String query = Page.getAnnotSubmitPara(page, web);
        assertTrue(Document.save(doc));
        Page.close(page);
        Document.close(doc);

        List<FieldOracle.Widget> fields = FieldOracle.widgets(copy);
        assumeTrue(fields != null, "no pikepdf");
        Map<String, String> values = new HashMap<>();
        for (FieldOracle.Widget w : fields) {
            if (w.value != null && w.levels.size() == 1) values.put(w.name(), w.value);
        }
        assertEquals(longValue, values.get("plain"));

        File xmlFile = new File(TestLib.tmpDir(), "field-submit.xml");
        Files.writeString(xmlFile.toPath(), xml, StandardCharsets.UTF_8);
        Oracles.Run lint = Oracles.run("xmllint", "--noout", xmlFile.getPath());
        if (lint != null) assertEquals(0, lint.status, "xmllint accepts " + xml);
        Map<String, String> elements = new HashMap<>();
        for (String[] e : FieldOracle.lines("xml", xmlFile)) elements.put(e[0], Oracles.unhexText(e[1]));
        for (String k : new String[] {"plain", "max5", "combo", "multi"}) {
            assertEquals(values.get(k), elements.get(k), "element " + k);
        }

        File queryFile = new File(TestLib.tmpDir(), "field-submit.txt");
        Files.writeString(queryFile.toPath(), query, StandardCharsets.UTF_8);
        List<String[]> pairs = FieldOracle.lines("qsl", queryFile);
        assertTrue(pairs != null, "parse_qsl reads " + query);
        Map<String, String> parsed = new HashMap<>();
        for (String[] p : pairs) parsed.put(Oracles.unhexText(p[0]), Oracles.unhexText(p[1]));
        for (String k : new String[] {"plain", "max5", "combo", "multi"}) {
            assertEquals(values.get(k), parsed.get(k), "pair " + k + " of " + query);
        }
    }

    @Test
    void signsAnEmptySignatureFieldOnce() throws Exception {
        TestLib.load();
        String id = TestLib.fixture("security/cert/identity.p12").getPath();
        File copy = copyOf("fields/sign-field.pdf", "field-sign.pdf");
        long doc = Document.open(copy.getPath(), null);
        long page = Document.getPage(doc, 0);
        long sig = byName(page, "Sig1");
        assertEquals(4, Page.getAnnotFieldType(page, sig));
        assertEquals(0, Page.getAnnotSignStatus(page, sig));
        assertEquals(-1, Page.signAnnotField(page, sig, 0, null, "secret", null, null, null, null));
        assertEquals(-1, Page.signAnnotField(page, sig, 0, id, null, null, null, null, null));
        assertEquals(-5, Page.signAnnotField(page, sig, 0, id + ".missing", "secret", null, null, null, null));
        assertEquals(-5, Page.signAnnotField(page, sig, 0, id, "wrong", null, null, null, null));
        assertEquals(0, Page.signAnnotField(page, sig, 0, id, "secret", "Tester", "Approved", "Here",
                                            "tester@example.org"));
        assertEquals(1, Page.getAnnotSignStatus(page, sig));
        long sign = Page.getAnnotSign(page, sig);
        assertNotEquals(0, sign);
        assertEquals("Approved", Sign.getReason(sign));
        assertEquals(0, Document.verifySign(doc, sign));
        byte[] signed = Files.readAllBytes(copy.toPath());
        assertEquals(-2, Page.signAnnotField(page, sig, 0, id, "secret", null, null, null, null));
        assertArrayEquals(signed, Files.readAllBytes(copy.toPath()), "signing again leaves the file");
        Page.close(page);
        assertNull(Sign.getReason(sign), "the Sign handle ends with its page handle");
        Document.close(doc);

        String report = output("pdfsig", copy.getPath());
        assumeTrue(report != null, "no pdfsig");
        assertTrue(report.contains("Signature is Valid."), report);
        assertTrue(report.contains("Total document signed"), report);
    }

    /** The value of a "key: value" line of pdfsig's report. */
    static String reportLine(String report, String key) {
        for (String line : report.split("\n")) {
            String t = line.trim();
            if (t.startsWith(key)) return t.substring(key.length()).trim();
        }
        return null;
    }

    /**
     * Fields and a FreeText without appearances (tests/fixtures/forms/no-appearance.pdf) are
     * read as they are drawn: the page text holds what pdftotext reads there, and nothing of
     * the hidden and NoView fields; a combo or list box without I reads the options V names.
     */
    @Test
    void generatedAppearancesAreReadAndChoicesComeFromV() throws Exception {
        TestLib.load();
        annotationFont();
        long doc = Document.openMem(readAll(TestLib.fixture("forms/no-appearance.pdf")), null);
        long page = Document.getPage(doc, 0);
        Page.objsStart(page, false);
        String text = Page.objsGetString(page, 0, Page.objsGetCharCount(page));
        for (String w : new String[] {"Mountain Lion", "Banana", "Cat", "Dog", "Elephant", "Fox", "Press",
                                      "Giraffe note"})
            assertTrue(text.contains(w), w + " in: " + text);
        for (String w : new String[] {"Quokka", "Wombat"}) assertTrue(!text.contains(w), w + " in: " + text);
        Page.close(page);
        Document.close(doc);

        doc = Document.openMem(readAll(TestLib.fixture("forms/choice-values.pdf")), null);
        page = Document.getPage(doc, 0);
        assertEquals(1, Page.getAnnotComboItemSel(page, byName(page, "colour")));
        assertEquals(1, Page.getAnnotComboItemSel(page, byName(page, "count")));
        assertArrayEquals(new int[] {1, 2}, Page.getAnnotListSels(page, byName(page, "pets")));
        Page.close(page);
        Document.close(doc);
    }

    /** The Sign handle of the page's signed field, 0 when none. */
    static long signatureOf(long page) {
        for (long a : widgetsOf(page).values()) {
            if (Page.getAnnotSignStatus(page, a) == 1) return Page.getAnnotSign(page, a);
        }
        return 0;
    }

    @Test
    void readsAndVerifiesAnExistingSignature() throws Exception {
        TestLib.load();
        File f = TestLib.corpus("qpdf/digitally-signed.pdf");
        assumeTrue(f != null, "no corpus");
        File copy = new File(TestLib.tmpDir(), "field-signed.pdf");
        Files.copy(f.toPath(), copy.toPath(), StandardCopyOption.REPLACE_EXISTING);
        long doc = Document.openMem(readAll(copy), null);
        long page = Document.getPage(doc, 0);
        long sign = signatureOf(page);
        assertNotEquals(0, sign);
        assertEquals(0, Document.verifySign(doc, sign));
        String subject = Sign.getSubject(sign);
        String report = output("pdfsig", copy.getPath());
        if (report != null) {
            String signer = reportLine(report, "- Signer Certificate Common Name:");
            assertTrue(signer != null && subject.contains(signer), subject + " names " + signer);
        }
        List<String[]> v = FieldOracle.lines("sigvalue", copy);
        if (v != null) {
            Map<String, String> texts = new HashMap<>();
            // An absent entry reads as the empty text.
            for (String[] e : v) texts.put(e[0], e[1].equals("-") ? "" : Oracles.unhexText(e[1]));
            assertEquals(texts.get("Name"), Sign.getName(sign));
            assertEquals(texts.get("Reason"), Sign.getReason(sign));
            assertEquals(texts.get("Location"), Sign.getLocation(sign));
            assertEquals(texts.get("ContactInfo"), Sign.getContact(sign));
            assertEquals(texts.get("M"), Sign.getModDT(sign));
        }
        Page.close(page);
        Document.close(doc);

        // One covered byte changed: the digest no longer matches.
        byte[] bytes = readAll(copy);
        // A byte of the binary comment after the header line (covered, read by nobody).
        int eol = 0;
        while (bytes[eol] != '\r' && bytes[eol] != '\n') eol++;
        assertEquals('%', bytes[eol + 1]);
        bytes[eol + 2] = (byte) (bytes[eol + 2] ^ 0x20);
        long changed = Document.openMem(bytes, null);
        assertTrue(changed > 0);
        long p2 = Document.getPage(changed, 0);
        long s2 = signatureOf(p2);
        assertEquals(-1000, Document.verifySign(changed, s2));
        Page.close(p2);
        Document.close(changed);
    }
}
