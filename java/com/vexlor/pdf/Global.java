package com.vexlor.pdf;

import android.graphics.Bitmap;

/**
 * Process-wide entry point of the engine: loads the native library, holds the
 * settings that documents opened afterwards use (fonts, CMaps, the CMYK
 * table, annotation drawing) and converts coordinates through a Matrix.
 */
public class Global {
    private static boolean loaded;

    /** Loads libvexdoc.old.so from java.library.path, or from an explicit path. */
    public static synchronized void load(String path) {
        if (loaded) return;
        if (path != null) System.load(path);
        else System.loadLibrary("vexdoc.old");
        loaded = true;
    }

    public static synchronized boolean isLoaded() {
        return loaded;
    }

    public static native String getVersion();
    public static native int recommandedRenderMode();
    public static native void hideAnnots(boolean hide);
    public static native void setAnnotTransparency(int color);
    public static native void fillGray(Bitmap bmp, int gray);

    /**
     * Reads a standard-font outline file into slot index (0-13: Courier,
     * Courier-Bold, Courier-BoldOblique, Courier-Oblique, Helvetica,
     * Helvetica-Bold, Helvetica-BoldOblique, Helvetica-Oblique, Symbol,
     * Times-Roman, Times-Bold, Times-BoldItalic, Times-Italic, ZapfDingbats);
     * nothing when the slot is loaded already.
     */
    public static native void loadStdFont(int index, String path);
    public static native void unloadStdFont(int index);
    public static native void setCMapsPath(String cmaps, String umaps);
    public static native boolean setCMYKICCPath(String path);
    public static native void fontfileListStart();
    public static native void fontfileListAdd(String path);
    public static native void fontfileListEnd();
    public static native boolean fontfileMapping(String alias, String face);
    public static native boolean setAnnotFont(String face);
    public static native boolean setDefaultFont(String ordering, String face, boolean fixed);
    public static native int getFaceCount();
    public static native String getFaceName(int index);

    public static native void toDIBPoint(long matrix, float[] pdfPoint, float[] dibPoint);
    public static native void toPDFPoint(long matrix, float[] dibPoint, float[] pdfPoint);
    public static native void toDIBRect(long matrix, float[] pdfRect, float[] dibRect);
    public static native void toPDFRect(long matrix, float[] dibRect, float[] pdfRect);
    public static native float sqrtf(float x);

    /**
     * One frame of the page-turn effect into the bitmap: dib1 the page being
     * turned, dib2 the page under it, (x, y) the touch point; style 1 turns the
     * bottom-right corner, other styles the top-right one, a negative style
     * inverts the colours; color is the back of the page.
     */
    public static native void drawScroll(Bitmap bitmap, long dib1, long dib2, int x, int y, int style, int color);

    /**
     * Draws a built-in annotation icon (type 1 Text: icons 0-15; type 17 FileAttachment: 0-4) into the bitmap,
     * icon space (x, y) at pixel (2x + 4, 44 - 2y).
     */
    public static native boolean drawAnnotIcon(int type, int icon, Bitmap bmp);
}
