package com.vexlor.pdf;

/**
 * Content-stream text built operator by operator (a native handle), later
 * appended to a page with Page.addContent. Font, graphics-state, image and
 * form arguments are resource handles from Page.addRes*. Colours are
 * 0xAARRGGBB words (alpha ignored).
 */
public class PageContent {
    public static native long create();
    public static native void destroy(long content);

    public static native void gsSave(long content);
    public static native void gsRestore(long content);
    public static native void gsSet(long content, long gstate);
    public static native void gsSetMatrix(long content, long matrix);

    public static native void textBegin(long content);
    public static native void textEnd(long content);
    public static native void textSetFont(long content, long font, float size);
    public static native void textSetCharSpace(long content, float space);
    public static native void textSetWordSpace(long content, float space);
    public static native void textSetLeading(long content, float leading);
    public static native void textSetRise(long content, float rise);
    public static native void textSetHScale(long content, int scale);
    public static native void textSetRenderMode(long content, int mode);
    public static native void textMove(long content, float x, float y);
    public static native void textNextLine(long content);

    /** The text in the current font; lines split at CR/LF. */
    public static native void drawText(long content, String text);
    /**
     * The text wrapped into lines of width (align 1 centre, 2 right, else
     * left); answers the number of lines plus one, 0 without a font.
     */
    public static native int drawText2(long content, String text, int align, float width);
    /**
     * As drawText2 for at most limit lines; answers {@code (lines << 20) |} the
     * index in the text where the layout stopped.
     */
    public static native int drawText3(long content, String text, int align, float width, int limit);
    /** {width, height} of the text in the font (height negative, downward). */
    public static native float[] textGetSize(long content, long font, String text, float width, float height,
                                             float charSpace, float wordSpace);

    public static native void drawImage(long content, long image);
    public static native void drawForm(long content, long form);
    public static native void strokePath(long content, long path);
    public static native void fillPath(long content, long path, boolean winding);
    public static native void clipPath(long content, long path, boolean winding);
    public static native void setFillColor(long content, int color);
    public static native void setStrokeColor(long content, int color);
    public static native void setStrokeCap(long content, int cap);
    public static native void setStrokeJoin(long content, int join);
    public static native void setStrokeWidth(long content, float width);
    public static native void setStrokeMiter(long content, float miter);
}
