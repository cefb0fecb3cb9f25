package android.graphics;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * Desktop stand-in for the platform bitmap: a size, a pixel format and the
 * pixels in a direct buffer that native code reaches through the
 * AndroidBitmap_* calls of platform/android_bitmap. Rows are stride bytes
 * apart, pixels little-endian as on the device.
 */
public final class Bitmap {
    /** Pixel formats, with the format code the native description reports. */
    public enum Config {
        ALPHA_8(8, 1),
        RGB_565(4, 2),
        ARGB_4444(7, 2),
        ARGB_8888(1, 4);

        final int nativeFormat;
        final int bytesPerPixel;

        Config(int nativeFormat, int bytesPerPixel) {
            this.nativeFormat = nativeFormat;
            this.bytesPerPixel = bytesPerPixel;
        }
    }

    // Read by the native stand-in (field names are part of its contract).
    private final int width;
    private final int height;
    private final int stride;
    private final int format;
    private ByteBuffer pixels;
    private int lockCount;

    private final Config config;

    private Bitmap(int width, int height, Config config) {
        this.width = width;
        this.height = height;
        this.config = config;
        this.format = config.nativeFormat;
        this.stride = width * config.bytesPerPixel;
        this.pixels = ByteBuffer.allocateDirect(stride * height).order(ByteOrder.LITTLE_ENDIAN);
    }

    public static Bitmap createBitmap(int width, int height, Config config) {
        if (width <= 0 || height <= 0) throw new IllegalArgumentException("width and height must be > 0");
        if (config == null) throw new NullPointerException("config");
        if ((long) width * height * config.bytesPerPixel > Integer.MAX_VALUE) {
            throw new IllegalArgumentException("bitmap too large");
        }
        return new Bitmap(width, height, config);
    }

    public int getWidth() { return width; }
    public int getHeight() { return height; }
    public int getRowBytes() { return stride; }
    public Config getConfig() { return config; }
    public boolean isRecycled() { return pixels == null; }

    /** Releases the pixels; the bitmap can no longer be locked. */
    public void recycle() { pixels = null; }

    /** Whether native code holds the pixels locked now. */
    public boolean isLocked() { return lockCount > 0; }

    /** The pixel buffer (little-endian), for tests and the host's display. */
    public ByteBuffer pixels() {
        if (pixels == null) throw new IllegalStateException("recycled");
        return pixels;
    }
}
