package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** Matrix, Path and Ink handles and the Global coordinate conversions. */
class GeometryTest {
    @BeforeAll
    static void load() {
        TestLib.load();
    }

    @Test
    void scaleMatrixMapsPointsAndConvertsBack() {
        long m = Matrix.createScale(2, -2, 0, 800);
        float[] p = {10, 10};
        Matrix.transformPoint(m, p);
        assertArrayEquals(new float[] {20, 780}, p);
        float[] dib = new float[2];
        float[] back = new float[2];
        Global.toDIBPoint(m, new float[] {12.5f, 3.25f}, dib);
        Global.toPDFPoint(m, dib, back);
        assertEquals(12.5f, back[0], 1e-6f);
        assertEquals(3.25f, back[1], 1e-6f);
        // The handle itself was not inverted by toPDFPoint.
        float[] again = {10, 10};
        Matrix.transformPoint(m, again);
        assertArrayEquals(new float[] {20, 780}, again);
        Matrix.destroy(m);
    }

    @Test
    void rotatedRectsStayNormalised() {
        long m = Matrix.create(0, 1, -1, 0, 100, 0);
        float[] out = new float[4];
        Global.toDIBRect(m, new float[] {10, 20, 30, 60}, out);
        assertTrue(out[0] <= out[2] && out[1] <= out[3]);
        assertArrayEquals(new float[] {40, 10, 80, 30}, out);
        float[] pdf = new float[4];
        Global.toPDFRect(m, out, pdf);
        assertArrayEquals(new float[] {10, 20, 30, 60}, pdf, 1e-5f);
        Matrix.destroy(m);
    }

    @Test
    void hostileFloatsSaturateAndZeroHandlesAreIgnored() {
        // NaN and infinities must not reach an undefined conversion (the
        // sanitizers would stop the JVM); the results are clamped values.
        long m = Matrix.create(Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, 1e30f, -1e30f, 0);
        float[] p = {1, 1};
        Matrix.transformPoint(m, p);
        Matrix.invert(m);
        Matrix.destroy(m);
        long path = Path.create();
        Path.lineTo(path, Float.NaN, 1e38f);
        assertEquals(1, Path.getNodeCount(path));
        Path.destroy(path);
        // Absent handles: failure values, nothing touched.
        float[] untouched = {7, 7};
        Matrix.transformPoint(0, untouched);
        Global.toDIBPoint(0, new float[] {1, 2}, untouched);
        assertArrayEquals(new float[] {7, 7}, untouched);
        assertEquals(0, Path.getNodeCount(0));
        assertEquals(-1, Path.getNode(0, 0, untouched));
        assertEquals(0, Ink.getNodeCount(0));
        Matrix.destroy(0);
        Path.destroy(0);
        Ink.destroy(0);
        // Null and short arrays.
        long id = Matrix.create(1, 0, 0, 1, 0, 0);
        Matrix.transformPoint(id, null);
        Matrix.transformRect(id, new float[3]);
        Global.toDIBPoint(id, new float[] {1, 2}, null);
        Matrix.destroy(id);
    }

    @Test
    void pathNodesAndClose() {
        long p = Path.create();
        Path.moveTo(p, 1, 2);
        Path.lineTo(p, 3, 4);
        Path.closePath(p); // two nodes: nothing added
        assertEquals(2, Path.getNodeCount(p));
        Path.curveTo(p, 5, 6, 7, 8, 9, 10);
        Path.closePath(p);
        Path.closePath(p); // already closed
        assertEquals(6, Path.getNodeCount(p));
        float[] pt = new float[2];
        // A cubic is two control nodes and its end point as a line node.
        int[] types = {0, 1, 3, 3, 1, 4};
        for (int i = 0; i < types.length; i++) assertEquals(types[i], Path.getNode(p, i, pt));
        assertEquals(1, Path.getNode(p, 4, pt));
        assertArrayEquals(new float[] {9, 10}, pt);
        float[] keep = {-1, -1};
        assertEquals(-1, Path.getNode(p, 6, keep));
        assertEquals(-1, Path.getNode(p, -1, keep));
        assertArrayEquals(new float[] {-1, -1}, keep);
        long m = Matrix.createScale(2, 2, 1, 1);
        Matrix.transformPath(m, p);
        Path.getNode(p, 0, pt);
        assertArrayEquals(new float[] {3, 5}, pt);
        Matrix.destroy(m);
        Path.destroy(p);
    }

    @Test
    void manyNodesGrowThePath() {
        long p = Path.create();
        for (int i = 0; i < 16385; i++) Path.lineTo(p, i, i);
        assertEquals(16385, Path.getNodeCount(p));
        float[] pt = new float[2];
        Path.getNode(p, 16384, pt);
        assertArrayEquals(new float[] {16384, 16384}, pt);
        Path.destroy(p);
    }

    @Test
    void inkSmoothingAndPenWidth() {
        long smooth = Ink.create(3, 0xFF0000FF, 1);
        Ink.onDown(smooth, 0, 0);
        Ink.onMove(smooth, 10, 0);
        Ink.onMove(smooth, 20, 0);
        int[] types = {0, 1, 2, 1, 1};
        float[] xs = {0, 5, 10, 15, 20};
        assertEquals(5, Ink.getNodeCount(smooth));
        float[] pt = new float[2];
        for (int i = 0; i < 5; i++) {
            assertEquals(types[i], Ink.getNode(smooth, i, pt));
            assertEquals(xs[i], pt[0]);
        }
        long plain = Ink.create(3, 0xFF0000FF, 0);
        Ink.onDown(plain, 0, 0);
        Ink.onMove(plain, 10, 0);
        Ink.onUp(plain, 20, 0);
        assertEquals(3, Ink.getNodeCount(plain));
        Ink.destroy(plain);
        Ink.destroy(smooth);
    }
}
