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
}
