package android.graphics;

/** Desktop stand-in for the platform canvas: only its type is used here. */
public class Canvas {
}
