package com.vexlor.pdf;

/**
 * Content-stream text built operator by operator (a native handle), later
 * appended to a page with Page.addContent. Font, graphics-state, image and
 * form arguments are resource handles from Page.addRes*. Colours are
 * 0xAARRGGBB words (alpha ignored). Coordinates are user space: page space
 * as displayed for Page.addContent (after the crop box and rotation), form
 * space for Document.setFormContent.
 *
 * <p>Failure values: a call given a 0 or destroyed handle does nothing (and
 * answers 0 or null). Each resource handle keeps the kind it was made for: a
 * call given a resource of another kind (a graphics state to textSetFont, a
 * form to drawImage, ...) or one whose page handle or form has closed writes
 * nothing and answers its failure value. A text call whose font's page, form
 * or document has closed since textSetFont writes nothing and answers 0.
 * Every number written is a finite PDF number: a call given NaN or an
 * infinity writes nothing (and answers 0 or null where it answers). The
 * builder remembers the resources it named; Page.addContent and
 * Document.setFormContent refuse it where one of them is not held under that
 * name (a resource of another page, form or document). No lock is taken but
 * a resource call's hold on its document: a builder belongs to the thread
 * that builds it.
 */
public class PageContent {
    /**
     * A new empty builder.
     *
     * @return the handle (free it with destroy); 0 when memory fails
     */
    public static native long create();
    /**
     * Frees the builder; the handle is dead afterwards.
     *
     * @param content a PageContent handle; 0 does nothing
     */
    public static native void destroy(long content);

    /**
     * Appends q (save the graphics state).
     *
     * @param content a PageContent handle
     */
    public static native void gsSave(long content);
    /**
     * Appends Q (restore the graphics state).
     *
     * @param content a PageContent handle
     */
    public static native void gsRestore(long content);
    /**
     * Appends gs with a graphics state; nothing for a 0 or stale resource or one of another kind.
     *
     * @param content a PageContent handle
     * @param gstate a graphics-state resource handle of Page.addResGState or Document.addFormResGState
     */
    public static native void gsSet(long content, long gstate);
    /**
     * Appends cm with the matrix's six values (maps the new user space into the current one).
     *
     * @param content a PageContent handle
     * @param matrix a Matrix handle
     */
    public static native void gsSetMatrix(long content, long matrix);

    /**
     * Appends BT.
     *
     * @param content a PageContent handle
     */
    public static native void textBegin(long content);
    /**
     * Appends ET.
     *
     * @param content a PageContent handle
     */
    public static native void textEnd(long content);
    /**
     * Appends Tf and makes the font current for the text calls; nothing (the current font stays) for a 0 or stale
     * resource, one of another kind or a size that is NaN or infinite.
     *
     * @param content a PageContent handle
     * @param font a font resource handle of Page.addResFont or Document.addFormResFont
     * @param size the font size
     */
    public static native void textSetFont(long content, long font, float size);
    /**
     * Appends Tc; nothing for NaN or an infinity.
     *
     * @param content a PageContent handle
     * @param space the character spacing, text-space units
     */
    public static native void textSetCharSpace(long content, float space);
    /**
     * Appends Tw; nothing for NaN or an infinity.
     *
     * @param content a PageContent handle
     * @param space the word spacing, text-space units
     */
    public static native void textSetWordSpace(long content, float space);
    /**
     * Appends TL; nothing for NaN or an infinity.
     *
     * @param content a PageContent handle
     * @param leading the leading, text-space units
     */
    public static native void textSetLeading(long content, float leading);
    /**
     * Appends Ts; nothing for NaN or an infinity.
     *
     * @param content a PageContent handle
     * @param rise the rise, text-space units
     */
    public static native void textSetRise(long content, float rise);
    /**
     * Appends Tz.
     *
     * @param content a PageContent handle
     * @param scale the horizontal scale in percent
     */
    public static native void textSetHScale(long content, int scale);
    /**
     * Appends Tr.
     *
     * @param content a PageContent handle
     * @param mode the text render mode (0 fill, 1 stroke, 2 both, 3 invisible, 4-7 the same adding to the clip)
     */
    public static native void textSetRenderMode(long content, int mode);
    /**
     * Appends Td: the next line starts at (x, y) from the start of the current line. Nothing for NaN or an
     * infinity.
     *
     * @param content a PageContent handle
     * @param x x offset, text-space units
     * @param y y offset, text-space units
     */
    public static native void textMove(long content, float x, float y);
    /**
     * Appends T* (next line, by the leading).
     *
     * @param content a PageContent handle
     */
    public static native void textNextLine(long content);

    /**
     * Shows the text in the current font; lines split at CR/LF. Nothing without a current font, for a null or empty
     * text.
     *
     * @param content a PageContent handle
     * @param text the text
     */
    public static native void drawText(long content, String text);
    /**
     * The text wrapped into lines of width (align 1 centre, 2 right, else left).
     *
     * @param content a PageContent handle
     * @param text the text
     * @param align 1 centre, 2 right, else left
     * @param width the line width in user-space units (divided by the font size for the layout)
     * @return the number of lines plus one; 0 for a bad handle, a null text, no (live) current font or a width that
     *     is NaN or infinite
     */
    public static native int drawText2(long content, String text, int align, float width);
    /**
     * As drawText2 for at most limit lines; answers {@code (lines << 20) |} the index in the text where the layout
     * stopped: the first character not written (the next word, or the line break that ends the paragraph), so that
     * a call with the text from there goes on; the text's length when all of it was laid out.
     *
     * @param content a PageContent handle
     * @param text the text
     * @param align 1 centre, 2 right, else left
     * @param width the line width in user-space units (divided by the font size for the layout)
     * @param limit the most lines laid out
     * @return {@code (lines << 20) | index}; 0 for a bad handle, a null text, no (live) current font or a width that
     *     is NaN or infinite
     */
    public static native int drawText3(long content, String text, int align, float width, int limit);
    /**
     * Measures the text as drawText lays it out, in a font resource (the builder itself is not read).
     *
     * @param content a PageContent handle
     * @param font a font resource handle of Page.addResFont or Document.addFormResFont
     * @param text the text
     * @param width the font size across (the advance scale)
     * @param height the font size down (the line height)
     * @param charSpace the character spacing
     * @param wordSpace the word spacing
     * @return {width, height} of the text (height negative, downward), {0, 0} for a bad font (0, stale or of
     *     another kind); null for a bad handle, a null text or a size or spacing that is NaN or infinite
     */
    public static native float[] textGetSize(long content, long font, String text, float width, float height,
                                             float charSpace, float wordSpace);

    /**
     * Appends Do with an image; nothing for a 0 or stale resource or one of another kind.
     *
     * @param content a PageContent handle
     * @param image an image resource handle of Page.addResImage or Document.addFormResImage
     */
    public static native void drawImage(long content, long image);
    /**
     * Appends Do with a form; nothing for a 0 or stale resource or one of another kind.
     *
     * @param content a PageContent handle
     * @param form a form resource handle of Page.addResForm or Document.addFormResForm
     */
    public static native void drawForm(long content, long form);
    /**
     * Appends the path's operators and S; nothing for a 0 Path.
     *
     * @param content a PageContent handle
     * @param path a Path handle, coordinates in the current user space
     */
    public static native void strokePath(long content, long path);
    /**
     * Appends the path's operators and f (winding) or f* (even-odd); nothing for a 0 Path.
     *
     * @param content a PageContent handle
     * @param path a Path handle, coordinates in the current user space
     * @param winding the non-zero winding rule, else even-odd
     */
    public static native void fillPath(long content, long path, boolean winding);
    /**
     * Appends the path's operators and W n (winding) or W* n; nothing for a 0 Path.
     *
     * @param content a PageContent handle
     * @param path a Path handle, coordinates in the current user space
     * @param winding the non-zero winding rule, else even-odd
     */
    public static native void clipPath(long content, long path, boolean winding);
    /**
     * Appends rg with the colour's red, green and blue.
     *
     * @param content a PageContent handle
     * @param color the colour, 0xAARRGGBB (alpha ignored)
     */
    public static native void setFillColor(long content, int color);
    /**
     * Appends RG with the colour's red, green and blue.
     *
     * @param content a PageContent handle
     * @param color the colour, 0xAARRGGBB (alpha ignored)
     */
    public static native void setStrokeColor(long content, int color);
    /**
     * Appends J.
     *
     * @param content a PageContent handle
     * @param cap 0 butt, 1 round, 2 square
     */
    public static native void setStrokeCap(long content, int cap);
    /**
     * Appends j.
     *
     * @param content a PageContent handle
     * @param join 0 miter, 1 round, 2 bevel
     */
    public static native void setStrokeJoin(long content, int join);
    /**
     * Appends w; nothing for NaN or an infinity.
     *
     * @param content a PageContent handle
     * @param width the line width, user-space units
     */
    public static native void setStrokeWidth(long content, float width);
    /**
     * Appends M; nothing for NaN or an infinity.
     *
     * @param content a PageContent handle
     * @param miter the miter limit
     */
    public static native void setStrokeMiter(long content, float miter);
}
