// Error reports of the file-system area. Until the engine's log manager
// exists they go to standard error; the sink can be replaced (the log manager
// installs its own, tests capture them).
#pragma once

typedef void (*JBVfsLogFunc)(const char* message);

// Formats and reports one error line (a newline is added when missing).
void jb_vfs_log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; null restores standard error. Returns the previous sink
// (null when it was the default).
JBVfsLogFunc jb_vfs_set_log_func(JBVfsLogFunc sink);
