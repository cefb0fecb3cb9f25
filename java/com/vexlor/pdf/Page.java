package com.vexlor.pdf;

import android.graphics.Bitmap;

/**
 * A page of a document (a native handle). Renders answer false when they do
 * not complete: cancelled, failed, or not available in this build.
 * After renderCancel, call renderPrepare before rendering the page again.
 */
public class Page {
    public static native void close(long page);
    public static native void renderPrepare(long page, long dib);
    public static native boolean render(long page, long dib, long matrix, int mode);
    public static native boolean renderToBmp(long page, Bitmap bmp, long matrix, int mode);
    public static native boolean renderToGray(long page, Bitmap bmp, long matrix, int mode);
    public static native boolean renderToBuf(long page, int[] pixels, int width, int height, long matrix, int mode);
    public static native void renderCancel(long page);
    public static native boolean renderIsFinished(long page);
    public static native boolean renderThumb(long page, Bitmap bmp);
    public static native boolean renderThumbToDIB(long page, long dib);
    public static native boolean renderThumbToBuf(long page, int[] pixels, int width, int height);

    /**
     * Resources for PageContent: the page's resource handle of a font,
     * image, graphics state or form, named on first use; 0 unless the
     * document is writable.
     */
    public static native long addResFont(long page, long font);
    public static native long addResImage(long page, long image);
    public static native long addResGState(long page, long gstate);
    public static native long addResForm(long page, long form);
    /**
     * Appends the content to the page (in page coordinates, from a clean
     * graphics state); with flush the page's new fonts write their data.
     */
    public static native boolean addContent(long page, long content, boolean flush);
    /** {x0, y0, x1, y1} in page space. */
    public static native float[] getCropBox(long page);
    public static native float[] getMediaBox(long page);

    /** Extracts the page's characters once (right-to-left reading order when rtl). */
    public static native void objsStart(long page, boolean rtl);
    public static native int objsGetCharCount(long page);
    /** Index of the character nearest to {x, y} (page space); -1 without characters. */
    public static native int objsGetCharIndex(long page, float[] pt);
    /** Text of characters [from, to); null for an empty range. */
    public static native String objsGetString(long page, int from, int to);
    public static native int objsAlignWord(long page, int index, int direction);
    /** Writes {x0, y0, x1, y1} of the character, zeros outside the characters. */
    public static native void objsGetCharRect(long page, int index, float[] rect);
    public static native String objsGetCharFontName(long page, int index);
    /** A search result handle (0 for a null key); close it with findClose. */
    public static native long findOpen(long page, String key, boolean matchCase, boolean wholeWord);
    /** The non-overlapping search, optionally passing blanks over. */
    public static native long findOpen2(long page, String key, boolean matchCase, boolean wholeWord,
                                        boolean skipBlanks);
    public static native int findGetCount(long find);
    public static native int findGetFirstChar(long find, int i);
    public static native int findGetEndChar(long find, int i);
    public static native void findClose(long find);

    /** Collects and lays out the page for a column width (pixels) at a scale; the layout's total height. */
    public static native float reflowStart(long page, float width, float scale, boolean images);
    /** Draws the layout on white into the DIB with its origin at (x, y). */
    public static native boolean reflow(long page, long dib, float x, float y);
    /** Draws the layout over the bitmap's pixels with its origin at (x, y). */
    public static native boolean reflowToBmp(long page, Bitmap bmp, float x, float y);
    public static native int reflowGetParaCount(long page);
    public static native int reflowGetCharCount(long page, int para);
    public static native float reflowGetCharWidth(long page, int para, int index);
    public static native float reflowGetCharHeight(long page, int para, int index);
    public static native int reflowGetCharColor(long page, int para, int index);
    /** The character's Unicode value; -1 for a picture. */
    public static native int reflowGetCharUnicode(long page, int para, int index);
    public static native String reflowGetCharFont(long page, int para, int index);
    public static native void reflowGetCharRect(long page, int para, int index, float[] rect);
    /** Text from (para0, index0) through (para1, index1), CR LF after each paragraph. */
    public static native String reflowGetText(long page, int para0, int index0, int para1, int index1);
    /**
     * Signs the document with a new visible signature field on this page:
     * the form (0 for none) shows at rect {x0, y0, x1, y1}; the PKCS#12 file
     * at certFile with its password signs. 0 signed; -1 an argument is
     * missing or the document is read-only; -2 no usable field or form;
     * -3 Info unusable; -4 the save failed; -5 the certificate cannot be
     * loaded; -6 no signature could be made.
     */
    public static native int sign(long page, long form, float[] rect, String certFile, String password, String name,
                                  String reason, String location, String contact);

    // ---- Annotations: the page's list. An annotation handle is live while
    // the annotation stays in the list of the page that gave it out and that
    // page is open; afterwards every call given it answers its failure value.
    /** The page's rotation in degrees (0, 90, 180 or 270). */
    public static native int getRotate(long page);
    public static native int getAnnotCount(long page);
    /** The annotation at index (0 is drawn first); 0 outside the list. */
    public static native long getAnnot(long page, int index);
    /** Kind code: 1 Text ... 26 RichMedia, 0 for other subtypes. */
    public static native int getAnnotType(long page, long annot);

    // ---- Annotation properties (annot: a handle of getAnnot and kin) ----
    /** Invisible or Hidden set in F. */
    public static native boolean isAnnotHide(long page, long annot);
    /** Sets or clears Invisible and Hidden together (also on a read-only document, in memory). */
    public static native void setAnnotHide(long page, long annot, boolean hide);
    public static native boolean isAnnotLocked(long page, long annot);
    public static native boolean isAnnotLockedContent(long page, long annot);
    public static native void setAnnotLock(long page, long annot, boolean lock);
    /** For a widget, its field's ReadOnly. */
    public static native boolean isAnnotReadOnly(long page, long annot);
    public static native void setAnnotReadOnly(long page, long annot, boolean readonly);
    /** M as stored; null when absent or empty. */
    public static native String getAnnotModifyDate(long page, long annot);
    /** M becomes date unchecked; false for a Locked annotation. */
    public static native boolean setAnnotModifyDate(long page, long annot, String date);
    /** NM; an empty string when absent. */
    public static native String getAnnotName(long page, long annot);
    public static native boolean setAnnotName(long page, long annot, String name);
    /** Writes {x0, y0, x1, y1} in page coordinates. */
    public static native void getAnnotRect(long page, long annot, float[] rect);
    public static native void setAnnotRect(long page, long annot, float[] rect);
    /** Colours as 0xAARRGGBB; 0 for kinds without the colour. */
    public static native int getAnnotFillColor(long page, long annot);
    public static native boolean setAnnotFillColor(long page, long annot, int color);
    public static native int getAnnotStrokeColor(long page, long annot);
    /** Refused for an alpha of 0. */
    public static native boolean setAnnotStrokeColor(long page, long annot, int color);
    public static native float getAnnotStrokeWidth(long page, long annot);
    /** Refused for a width of 0 or less. */
    public static native boolean setAnnotStrokeWidth(long page, long annot, float width);
    /** The dash of a dashed border; null when solid or for kinds without a border. */
    public static native float[] getAnnotStrokeDash(long page, long annot);
    /** Dashed with the lengths; null or empty makes the border solid. */
    public static native boolean setAnnotStrokeDash(long page, long annot, float[] dash);
    /** The icon number of a Text, Stamp or FileAttachment annotation; -1 for other kinds. */
    public static native int getAnnotIcon(long page, long annot);
    public static native boolean setAnnotIcon(long page, long annot, int icon);
    /** A named icon drawn by a form of Document.newForm. */
    public static native boolean setAnnotIcon2(long page, long annot, String name, long form);

    // ---- Annotation export, import and insertion ----
    /** The annotation's dictionary as PDF object text ("<<" first); null when it does not export. */
    public static native byte[] exportAnnot(long page, long annot);
    /** A new annotation on this page at rect (page coordinates) from exportAnnot's bytes. */
    public static native boolean importAnnot(long page, float[] rect, byte[] data);
    /** Inserts the annotation object ref ((gen << 32) | number) last in Annots; false when refused. */
    public static native boolean addAnnot(long page, long ref);
    /** The same at index (0 puts it first). */
    public static native boolean addAnnot2(long page, long ref, int index);
}
