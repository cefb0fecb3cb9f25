package com.vexlor.pdf;

/**
 * Process-wide entry point of the engine: loads the native library. Settings
 * methods are added as the engine grows.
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
}
