// For fuzz targets whose decoders report a refused input on the engine's
// standard output (jb_printf) or through jb_stderr: a long run would log one
// such line per input, thousands a second, and bury libFuzzer's own lines.
// JBFuzzQuiet::Engine (once per program, after jb_vfs_init) sends the
// process's standard output and the jb_stderr handle to /dev/null. The real
// standard error stays as it is: libFuzzer, the sanitizers and the targets'
// own checks report there. The core's reports (a failed assertion, running
// out of memory) normally take the jb_printf road too; they are turned to
// standard error, so a target still shows them.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "jb-core/jb_format.h"
#include "jb-vfs/JBVfsStdio.h"

class JBFuzzQuiet {
public:
    static void Engine() {
        static bool done = false;
        if (done) return;
        done = true;
        jb_vfs_init();
        jb_set_core_vprintf_func(CoreReport);
        if (!freopen("/dev/null", "w", stdout)) fprintf(stderr, "fuzz: standard output stays open\n");
        // The handle itself stays (code compares against it); only its file
        // changes, and the real standard error is left alone.
        if (FILE* null = fopen("/dev/null", "w")) jb_stderr->file = null;
    }

private:
    static int CoreReport(const char* format, va_list args) { return vfprintf(stderr, format, args); }
};
