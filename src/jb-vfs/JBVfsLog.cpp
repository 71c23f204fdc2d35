#include "jb-vfs/JBVfsLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<JBVfsLogFunc> gLogSink{nullptr};

}  // namespace

void jb_vfs_log_error(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int len = vsnprintf(buffer, sizeof(buffer) - 1, format, args);
    va_end(args);
    if (len < 0) {
        buffer[0] = '\0';
        len = 0;
    }
    size_t used = strlen(buffer);
    // Long messages are cut (the path they mention may be hostile and huge);
    // the line still ends with a newline.
    if (used == 0 || buffer[used - 1] != '\n') {
        buffer[used] = '\n';
        buffer[used + 1] = '\0';
    }
    JBVfsLogFunc sink = gLogSink.load();
    if (sink) {
        sink(buffer);
    } else {
        fputs(buffer, stderr);
    }
}

JBVfsLogFunc jb_vfs_set_log_func(JBVfsLogFunc sink) { return gLogSink.exchange(sink); }
