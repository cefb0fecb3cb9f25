package com.vexlor.pdf;

import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

class LoadTest {
    @Test
    void libraryLoadsAndAnswersJniVersion() {
        // System.load runs JNI_OnLoad; the VM refuses the library when the
        // version it returns is not one it supports, so reaching the assert
        // means the handshake succeeded.
        Global.load(System.getProperty("vexdoc.library"));
        assertTrue(Global.isLoaded());
    }
}
