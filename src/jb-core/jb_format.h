// Text formatting into a growing heap buffer, and the printing floor that
// the core's own reports (assertions, out of memory) go through.
// C-compatible.
//
//   jb_vsnprintf_alloc (buffer, size, format, args) returns `buffer` when
//       the formatted text fits in it, else a heap block (C runtime
//       malloc/realloc) holding the text, which the caller frees with free
//       (or jb_free); null when `buffer` is null or the heap is exhausted
//       (a heap block obtained so far is freed). `args` is consumed as by
//       vsnprintf (va_copy it to use it again).
//       Growth rule: format into the current block of `size` bytes; len is
//       the result (-1 when negative). If len equals size, equals size - 1,
//       or is -1, double size; else if len is at most size the text is
//       complete; else size becomes len + 2. The first enlargement
//       allocates a new heap block (the caller's buffer is left untouched),
//       later ones reallocate it.
//
//   jb_core_printf / jb_core_vprintf — how jb-core prints. They call the
//       installed print function; by default jb_core_vprintf_default, which
//       is the jb_stdout rule of the stdio layer: the text is formatted with
//       jb_vsnprintf_alloc into a 1024-byte stack buffer, passed to
//       win32::OutputDebugStringA, and then printed with vfprintf to the C
//       runtime's standard output (the result is that vfprintf's result).
//       The stdio layer (jb-vfs) may install its jb_vprintf here so that
//       every report takes one road.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

char* jb_vsnprintf_alloc(char* buffer, size_t size, const char* format, va_list args);

typedef int (*JBVPrintfFunc)(const char* format, va_list args);

int jb_core_printf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
int jb_core_vprintf(const char* format, va_list args);
int jb_core_vprintf_default(const char* format, va_list args);
// Returns the function it replaces; null restores the default.
JBVPrintfFunc jb_set_core_vprintf_func(JBVPrintfFunc func);

#ifdef __cplusplus
}
#endif
