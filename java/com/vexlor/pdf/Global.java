package com.vexlor.pdf;

import android.graphics.Bitmap;

/**
 * Process-wide entry point of the engine: loads the native library, holds the
 * settings that documents opened afterwards use (fonts, CMaps, the CMYK
 * table, annotation drawing) and converts coordinates through a Matrix.
 *
 * <p>Threads: the setters take no lock. Make them before opening documents
 * and rendering: a document copies the font and CMap settings when it opens,
 * and renders read hideAnnots and setAnnotTransparency when they start. The
 * conversions, getVersion, sqrtf, fillGray and drawAnnotIcon keep no state
 * and may run on any thread.
 *
 * <p>Failures: the setters that answer nothing (void) report no failure;
 * each one's comment says what a failed call leaves and how a caller can
 * tell (a later query, or checking the file before the call).
 */
public class Global {
    private static boolean loaded;

    /**
     * Loads libvexdoc.old.so from java.library.path, or from an explicit path; later calls do nothing.
     *
     * @param path the library file, or null to search java.library.path
     * @throws UnsatisfiedLinkError when the library cannot be loaded (as System.load says)
     */
    public static synchronized void load(String path) {
        if (loaded) return;
        if (path != null) System.load(path);
        else System.loadLibrary("vexdoc.old");
        loaded = true;
    }

    /**
     * {@return whether load has loaded the library}
     */
    public static synchronized boolean isLoaded() {
        return loaded;
    }

    /**
     * {@return the library's version text}
     */
    public static native String getVersion();
    /**
     * {@return the render mode to pass to the Page and viewer renders: 1}
     */
    public static native int recommandedRenderMode();
    /**
     * Whether renders draw annotations (thumbnails always do); taken by each render when it starts.
     *
     * @param hide true to leave annotations out
     */
    public static native void hideAnnots(boolean hide);
    /**
     * The tint laid over links and form widgets when they are drawn (initially 0x200040FF).
     *
     * @param color the tint, 0xAARRGGBB
     */
    public static native void setAnnotTransparency(int color);
    /**
     * Sets every pixel of an ALPHA_8 bitmap to the gray value; any other bitmap stays as it was.
     *
     * @param bmp the bitmap
     * @param gray the value, low 8 bits
     */
    public static native void fillGray(Bitmap bmp, int gray);

    /**
     * Reads a standard-font outline file into slot index (0-13: Courier, Courier-Bold, Courier-BoldOblique,
     * Courier-Oblique, Helvetica, Helvetica-Bold, Helvetica-BoldOblique, Helvetica-Oblique, Symbol, Times-Roman,
     * Times-Bold, Times-BoldItalic, Times-Italic, ZapfDingbats); nothing when the slot is loaded already.
     *
     * <p>When the file cannot be read (missing, unreadable, empty, a folder, larger than the engine takes) or is no
     * outline file of this format, the call does nothing and reports nothing: the slot stays empty, the standard font
     * then draws with a registered face or the default face as before, and a later call may load the slot. A caller
     * that must know checks the file before the call (a readable regular file), or renders text in that font.
     *
     * @param index the slot, 0-13; others do nothing
     * @param path the outline file; null does nothing
     */
    public static native void loadStdFont(int index, String path);
    /**
     * Frees the outline data of a slot of loadStdFont; nothing when it is not loaded. It cannot fail.
     *
     * @param index the slot, 0-13
     */
    public static native void unloadStdFont(int index);
    /**
     * Opens the CMap resource files for documents opened afterwards. Each path names one resource file (not a folder
     * of CMap files); the files replace those of any earlier call, even when they cannot be used.
     *
     * <p>There is no result. A path that is null, missing, unreadable, a folder or a file shorter than the resource's
     * table of contents leaves that resource empty: every lookup in it fails, so text shown through a predefined CMap
     * (other than Identity-H and Identity-V) draws and extracts nothing, and Unicode values that come from the Unicode
     * maps are missing from extracted text. A caller that must know checks each file before the call (a readable
     * regular file), or opens a document that uses such a CMap and reads its text.
     *
     * @param cmaps the CMap resource file
     * @param umaps the Unicode-map resource file
     */
    public static native void setCMapsPath(String cmaps, String umaps);
    /**
     * Loads the CMYK-to-RGB table (a file of exactly 501126 bytes) once.
     *
     * @param path the table file
     * @return true when the table is loaded, now or by an earlier call (then nothing is read); false when this file
     *     cannot be loaded and none was before
     */
    public static native boolean setCMYKICCPath(String path);
    /**
     * Starts a new font list, discarding the previous one with all its faces. Without memory for the new list there
     * is none: later fontfileListAdd calls add nothing and getFaceCount answers 0, which is how a caller can tell.
     */
    public static native void fontfileListStart();
    /**
     * Adds a font file (each face of a collection). Nothing before fontfileListStart or for a null path.
     *
     * <p>A file that cannot be opened (missing, unreadable, a folder, a pipe or any other file that is not regular) or
     * that holds no font the engine can read is skipped without a report. A caller can tell after fontfileListEnd:
     * the file's faces are missing from getFaceName, and fontfileMapping, setAnnotFont and setDefaultFont answer
     * false for their names.
     *
     * @param path the font file
     */
    public static native void fontfileListAdd(String path);
    /**
     * Registers the names of every added face (each also without a trailing " Regular"); nothing without a font
     * list. getFaceCount and getFaceName then say which names were registered.
     */
    public static native void fontfileListEnd();
    /**
     * Registers alias as another name of a registered face; an alias already registered keeps its face.
     *
     * @param alias the new name
     * @param face a registered face name
     * @return false when either is null or empty, there is no font list, or the face is not registered
     */
    public static native boolean fontfileMapping(String alias, String face);
    /**
     * Sets the face for the text of generated annotation and field appearances.
     *
     * @param face a registered face name
     * @return false (the previous face kept) when the face is null or not registered
     */
    public static native boolean setAnnotFont(String face);
    /**
     * Sets the default face for fonts that are neither embedded nor registered.
     *
     * @param ordering null for fonts without a character collection, or "GB1", "CNS1", "Korea1", "Japan1" (any other
     *     ordering stores nothing but answers true)
     * @param face a registered face name
     * @param fixed true for the fixed-pitch set, false for the proportional one
     * @return false when the face is not registered or there is no font list
     */
    public static native boolean setDefaultFont(String ordering, String face, boolean fixed);
    /**
     * {@return the number of registered face names (aliases included); 0 without a font list}
     */
    public static native int getFaceCount();
    /**
     * {@return face name index; null outside 0 to getFaceCount() - 1 and for an alias}
     *
     * @param index the name index, from 0
     */
    public static native String getFaceName(int index);

    /**
     * Maps a point from page space to bitmap pixels; nothing for a 0 matrix or a null array.
     *
     * @param matrix a Matrix handle
     * @param pdfPoint {x, y} in page space
     * @param dibPoint receives {x, y} in pixels
     */
    public static native void toDIBPoint(long matrix, float[] pdfPoint, float[] dibPoint);
    /**
     * Maps a point from bitmap pixels to page space through the inverse matrix (the handle is not changed); nothing for
     * a 0 matrix or a null array.
     *
     * @param matrix a Matrix handle
     * @param dibPoint {x, y} in pixels
     * @param pdfPoint receives {x, y} in page space
     */
    public static native void toPDFPoint(long matrix, float[] dibPoint, float[] pdfPoint);
    /**
     * Maps a rectangle to bitmap pixels: the bounding box of its four mapped corners; nothing for a 0 matrix or a null
     * array.
     *
     * @param matrix a Matrix handle
     * @param pdfRect {x0, y0, x1, y1} in page space
     * @param dibRect receives {x0, y0, x1, y1} in pixels
     */
    public static native void toDIBRect(long matrix, float[] pdfRect, float[] dibRect);
    /**
     * Maps a rectangle from bitmap pixels to page space through the inverse matrix; nothing for a 0 matrix or a null
     * array.
     *
     * @param matrix a Matrix handle
     * @param dibRect {x0, y0, x1, y1} in pixels
     * @param pdfRect receives {x0, y0, x1, y1} in page space
     */
    public static native void toPDFRect(long matrix, float[] dibRect, float[] pdfRect);
    /**
     * {@return the single-precision square root of x}
     *
     * @param x the number
     */
    public static native float sqrtf(float x);

    /**
     * One frame of the page-turn effect into the bitmap: dib1 the page being turned, dib2 the page under it, (x, y) the
     * touch point; style 1 turns the bottom-right corner, other styles the top-right one, a negative style inverts the
     * colours; color is the back of the page. Nothing for a null bitmap, a 0 DIB or a bitmap that cannot be locked.
     *
     * @param bitmap the bitmap drawn into
     * @param dib1 the DIB of the page being turned
     * @param dib2 the DIB of the page under it
     * @param x touch x in pixels
     * @param y touch y in pixels
     * @param style the corner and colour style
     * @param color the colour of the page's back, 0xAARRGGBB
     */
    public static native void drawScroll(Bitmap bitmap, long dib1, long dib2, int x, int y, int style, int color);

    /**
     * Draws a built-in annotation icon (type 1 Text: icons 0-15; type 17 FileAttachment: 0-4) into the bitmap, icon
     * space (x, y) at pixel (2x + 4, 44 - 2y), over the bitmap's existing pixels.
     *
     * @param type 1 Text or 17 FileAttachment
     * @param icon the icon number
     * @param bmp the bitmap (not ALPHA_8)
     * @return false for another type, an icon outside the range, a null bitmap, or one that cannot be locked
     */
    public static native boolean drawAnnotIcon(int type, int icon, Bitmap bmp);
}
