// The jb_ stdio layer: every file access of the engine goes through these
// functions, so that a path inside a mounted archive opens an archive entry
// stream while any other path opens an operating-system file, and callers
// cannot tell the two apart. Standard output printed through this layer is
// also copied to the debugger output.
//
// Sections: handles and records; start-up; files; printing and scanning;
// pipes and temporary files; paths; directory listing.
//
// Widths: jb_fseek takes a 32-bit offset and jb_ftell answers a 32-bit
// position, for archive streams and operating-system files alike. Entries and
// archives are limited to 32-bit sizes anyway, and keeping one width means a
// caller sees the same contract whichever kind of file it holds; a position
// that does not fit is reported as -1 rather than truncated.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

class JBVfsArchive;
class JBVfsArchiveStream;

// ---------------------------------------------------------------------------
// Handles and records

// The handle every jb_ file function takes; a C FILE* is never handed out.
struct JBVfsFile {
    uint8_t isVirtual;  // 0: operating-system file, 1: archive entry stream
    union {
        FILE* file;                  // isVirtual 0
        JBVfsArchiveStream* stream;  // isVirtual 1 (owned)
    };
    // isVirtual 1: a reference on the archive the stream reads, dropped after
    // the stream on jb_fclose, so the handle stays valid after an unmount.
    JBVfsArchive* archive;
};

// Filled by jb_stat. Times are seconds as the operating system reports them.
struct JBVfsStat {
    uint32_t exists;
    uint32_t isDirectory;
    int64_t ctime;
    int64_t mtime;
    int64_t atime;
    uint64_t size;
};

// One directory listing (fields are private to the listing code).
struct JBVfsDirectory;

// Wrappers of the C runtime's standard streams, made by jb_vfs_init.
extern JBVfsFile* jb_stdin;
extern JBVfsFile* jb_stdout;
extern JBVfsFile* jb_stderr;

// ---------------------------------------------------------------------------
// Start-up

// Initialises the file-system singleton, makes jb_stdin/jb_stdout/jb_stderr
// and registers the zip archive provider. Called once before any file access;
// later calls do nothing.
void jb_vfs_init();

// ---------------------------------------------------------------------------
// Files (every function returns its failure value for a null handle)

JBVfsFile* jb_fopen(const char* path, const char* mode);
int jb_fopen_s(JBVfsFile** handle, const char* path, const char* mode);
// Path and mode converted to the narrow encoding (UTF-8) into 260-byte buffers;
// characters that cannot be converted become ' '.
JBVfsFile* jb_wfopen(const wchar_t* wpath, const wchar_t* wmode);
int jb_fclose(JBVfsFile* f);
size_t jb_fread(void* buffer, size_t size, size_t count, JBVfsFile* f);
size_t jb_fwrite(const void* buffer, size_t size, size_t count, JBVfsFile* f);
int jb_fseek(JBVfsFile* f, int32_t offset, int whence);
int32_t jb_ftell(JBVfsFile* f);
int jb_feof(JBVfsFile* f);
int jb_ferror(JBVfsFile* f);
void jb_clearerr(JBVfsFile* f);
int jb_fflush(JBVfsFile* f);
int jb_fileno(JBVfsFile* f);
int jb_setvbuf(JBVfsFile* f, char* buffer, int mode, size_t size);
int jb_fgetc(JBVfsFile* f);
int jb_ungetc(int c, JBVfsFile* f);
char* jb_fgets(char* buffer, int n, JBVfsFile* f);
int jb_fputc(int c, JBVfsFile* f);
int jb_fputs(const char* text, JBVfsFile* f);

// ---------------------------------------------------------------------------
// Printing and scanning

// A null file or jb_stdout prints to standard output and copies the text to
// the debugger output; an archive stream gives -1.
int jb_fprintf(JBVfsFile* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
int jb_vfprintf(JBVfsFile* f, const char* format, va_list args);
int jb_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int jb_vprintf(const char* format, va_list args);
// Reads fields character by character through jb_fgetc and converts each with
// the C runtime's sscanf; works on archive streams and real files alike.
// Returns the number of fields converted or stored.
int jb_fscanf(JBVfsFile* f, const char* format, ...);
int jb_vfscanf(JBVfsFile* f, const char* format, va_list args);
// The copy for the debugger goes to win32::OutputDebugStringA (see
// "win32/JBWin32.h"; install a sink there to receive it).

// ---------------------------------------------------------------------------
// Pipes and temporary files

JBVfsFile* jb_popen(const char* command, const char* mode);
int jb_pclose(JBVfsFile* f);
JBVfsFile* jb_tmpfile();
// A fresh temporary file name. The file is created (securely, mkstemp) so the
// name cannot be taken by someone else; the caller removes it. buffer, when
// given, must hold at least L_tmpnam bytes; null uses a per-thread buffer.
char* jb_tmpnam(char* buffer);

// ---------------------------------------------------------------------------
// Paths (each applies the path rules and the mount refusals)

int jb_stat(const char* path, JBVfsStat* stat);
int jb_mkdir(const char* path);
int jb_rmdir(const char* path);
int jb_remove(const char* path);
int jb_rename(const char* from, const char* to);
int jb_affirm_path(const char* path);
int jb_chdir(const char* path);  // 0, -1 (mount lacks it) or 1 (refused)
char* jb_getcwd(char* buffer, size_t size);
int jb_mount_virtual(const char* virtualPath, const char* archivePath);

// ---------------------------------------------------------------------------
// Directory listing, over the working directory or a given directory:
// archive directory entries, mount points below the directory, then the
// operating-system directory ("." and ".." included). Symbolic links are
// reported as files.

JBVfsDirectory* jb_dir_open();
// Lists the directory at path (resolved like every path; null: the working
// directory) without changing the working directory.
JBVfsDirectory* jb_dir_open_path(const char* path);
int jb_dir_read(JBVfsDirectory* dir);                // 1 moved on, 0 at the end
const char* jb_dir_entry_name(JBVfsDirectory* dir);  // null when none
int jb_dir_entry_is_dir(JBVfsDirectory* dir);
// Nonzero when the current entry is a symbolic link of the operating system.
int jb_dir_entry_is_link(JBVfsDirectory* dir);
void jb_dir_close(JBVfsDirectory* dir);
