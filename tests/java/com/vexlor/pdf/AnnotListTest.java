package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * The page's annotation list through annotation handles: kinds in Annots
 * order, indexes outside the list, one handle per annotation, and handles
 * that outlive their page or come from elsewhere refused.
 */
class AnnotListTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    @Test
    void kindsInListOrder() {
        long doc = Document.open(TestLib.fixture("editing/annot_hits.pdf").getPath(), null);
        long page = Document.getPage(doc, 0);
        // Square, Text, Popup, Link, Link, Highlight, Ink, Line, Polygon, PolyLine, Circle, Text, Popup
        int[] expected = {5, 1, 16, 2, 2, 9, 15, 4, 7, 8, 6, 1, 16};
        assertEquals(expected.length, Page.getAnnotCount(page));
        int[] kinds = new int[expected.length];
        for (int i = 0; i < kinds.length; i++) kinds[i] = Page.getAnnotType(page, Page.getAnnot(page, i));
        assertArrayEquals(expected, kinds);
        assertEquals(0, Page.getAnnot(page, -1));
        assertEquals(0, Page.getAnnot(page, expected.length));
        assertEquals(Page.getAnnot(page, 3), Page.getAnnot(page, 3));
        assertNotEquals(Page.getAnnot(page, 3), Page.getAnnot(page, 4));

        long annot = Page.getAnnot(page, 0);
        assertEquals(0, Page.getAnnotType(page, annot ^ 8));  // made up
        assertEquals(0, Page.getAnnotType(page, page));       // a page handle, not an annotation
        assertEquals(0, Page.getAnnotType(0, annot));
        // A second handle of the same page: the annotation is its too, but the
        // handle given out belongs to the first page handle.
        long again = Document.getPage(doc, 0);
        assertEquals(5, Page.getAnnotType(again, annot));
        Page.close(page);
        assertEquals(0, Page.getAnnotType(again, annot));  // its page handle is closed
        assertEquals(5, Page.getAnnotType(again, Page.getAnnot(again, 0)));
        Page.close(again);
        Document.close(doc);
    }

    @Test
    void rotationAndEmptyPages() {
        long doc = Document.open(TestLib.fixture("editing/annot_pages.pdf").getPath(), null);
        int[] rotations = {0, 90, 180, 270, 0, 90};
        int[] counts = {0, 1, 1, 0, 1, 0};
        for (int i = 0; i < rotations.length; i++) {
            long page = Document.getPage(doc, i);
            assertEquals(rotations[i], Page.getRotate(page), "page " + i);
            assertEquals(counts[i], Page.getAnnotCount(page), "page " + i);
            Page.close(page);
        }
        assertEquals(0, Page.getRotate(0));
        assertEquals(0, Page.getAnnotCount(0));
        assertEquals(0, Page.getAnnot(0, 0));
        Document.close(doc);
    }
}
