package com.vexlor.pdf;

/**
 * The application's side of Document.runJS. The engine looks each method up
 * by name when a script needs it; a method that is missing or throws is
 * answered for: OnAlert 0, OnDocClose false (not saved), OnTmpFile no path.
 */
public interface ScriptHost {
    /** An alert of app.alert (kind is its nType); answers the button pressed. */
    int OnAlert(int kind, String message, String title);

    /** Console: 0 clear, 1 hide, 2 print the text as a line, 3 show. */
    void OnConsole(int command, String text);

    /** Nonzero when a document a script closes is to be saved first. */
    int OnDocClose();

    /**
     * A path for a temporary file the engine writes (a script's new or extracted document, its cache), or null
     * for none. The path may name a file that does not exist yet or an existing regular file (as
     * File.createTempFile makes), which is emptied; a symbolic link, a folder or any other kind of file is refused
     * and the script's call answers null. The engine deletes the cache files when their documents close.
     */
    String OnTmpFile();

    /**
     * An error the script did not catch: code 1 and the error's text
     * ("RangeError: execution timeout" for a script stopped for its time).
     */
    void OnUncaughtException(int code, String text);
}
