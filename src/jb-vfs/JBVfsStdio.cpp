// The jb_ stdio layer over operating-system files and archive entry streams.
//
// Sections: handles and start-up; opening and closing; reading and writing;
// printing; pipes and temporary files.
#include "jb-vfs/JBVfsStdio.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "jb-core/jb_format.h"
#include "jb-vfs/JBVfsArchive.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsLog.h"
#include "jb-vfs/JBVfsZip.h"
#include "win32/JBWin32.h"

// Null until jb_vfs_init wraps the process's standard streams. Printing works before then too:
// jb_vfprintf and jb_fputs take a null handle as standard output.
JBVfsFile* jb_stdin = nullptr;
JBVfsFile* jb_stdout = nullptr;
JBVfsFile* jb_stderr = nullptr;

namespace {

// The handle takes over the FILE. isVirtual tells which of file and stream may be used, so it has
// to be tested before either is touched.
JBVfsFile* NewRealHandle(FILE* file) {
    JBVfsFile* h = new JBVfsFile;
    h->isVirtual = 0;
    h->file = file;
    h->archive = nullptr;
    return h;
}

// Takes over the stream and retains the archive it reads.
JBVfsFile* NewVirtualHandle(JBVfsArchiveStream* stream, JBVfsArchive* archive) {
    JBVfsFile* h = new JBVfsFile;
    h->isVirtual = 1;
    h->stream = stream;
    h->archive = archive;
    // Balanced by the Release in jb_fclose, so the handle keeps its own reference for as long as
    // it exists.
    archive->Retain();
    return h;
}

// Wide text to the narrow encoding (UTF-8) in a buffer of `capacity` bytes;
// characters that cannot be encoded become ' '. False when it does not fit.
bool WideToNarrow(const wchar_t* in, char* out, size_t capacity) {
    size_t used = 0;
    for (; *in; ++in) {
        uint32_t c = uint32_t(*in);
        char enc[4];
        size_t n = 0;
        if (c < 0x80) {
            enc[n++] = char(c);
        } else if (c < 0x800) {
            // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
            enc[n++] = char(0xC0 | (c >> 6));
            enc[n++] = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000 && !(c >= 0xD800 && c < 0xE000)) {
            // U+20AC gives E2 82 AC. Surrogate values are kept out of this branch and end up as a
            // space.
            enc[n++] = char(0xE0 | (c >> 12));
            enc[n++] = char(0x80 | ((c >> 6) & 0x3F));
            enc[n++] = char(0x80 | (c & 0x3F));
        } else if (c >= 0x10000 && c < 0x110000) {
            enc[n++] = char(0xF0 | (c >> 18));
            enc[n++] = char(0x80 | ((c >> 12) & 0x3F));
            enc[n++] = char(0x80 | ((c >> 6) & 0x3F));
            enc[n++] = char(0x80 | (c & 0x3F));
        } else {
            enc[n++] = ' ';
        }
        // The extra 1 keeps room for the terminator. A character is checked whole before it is
        // copied, so a sequence is never cut; on false the output has no terminator and must not
        // be used.
        if (used + n + 1 > capacity) return false;
        memcpy(out + used, enc, n);
        used += n;
    }
    out[used] = '\0';
    return true;
}

JBVfsZipArchiveProvider gZipProvider;

}  // namespace

// ---------------------------------------------------------------------------
// Start-up

void jb_vfs_init() {
    static bool sDone = false;
    // A repeated call changes nothing; otherwise the three handles would be replaced and the old
    // ones leaked.
    if (sDone) return;
    sDone = true;
    JBVfsFileSystem::Get()->Init();
    jb_stdin = NewRealHandle(stdin);
    jb_stdout = NewRealHandle(stdout);
    jb_stderr = NewRealHandle(stderr);
    JBVfsArchiveProvider::Register(&gZipProvider);
    // The core's own reports (assertions, out of memory) take the same road.
    jb_set_core_vprintf_func(jb_vprintf);
}

// ---------------------------------------------------------------------------
// Opening and closing

JBVfsFile* jb_fopen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    JBVfsFileSystem* fs = JBVfsFileSystem::Get();
    std::string abs = fs->GetAbsoluteFilePath(path);
    {
        // Held until the handle has its own reference on the archive.
        JBVfsFileSystem::ScopedLock lock(fs);
        // A mount that covers the path decides alone: an entry missing from its archive is a
        // failure, and the disk is not tried afterwards.
        if (JBVfsMount* mount = fs->FindMount(abs)) {
            if (mode[0] != 'r') return nullptr;  // archives are read-only
            std::optional<std::string> inMount = mount->PathInMount(abs);
            if (!inMount) return nullptr;
            JBVfsArchiveStream* stream = mount->archive->OpenStream(inMount->c_str());
            if (!stream) return nullptr;
            return NewVirtualHandle(stream, mount->archive);
        }
    }
    FILE* file = fopen(abs.c_str(), mode);
    if (!file) return nullptr;
    return NewRealHandle(file);
}

int jb_fopen_s(JBVfsFile** handle, const char* path, const char* mode) {
    // Cleared so that an error left by an earlier call is not returned as this one's. Failures
    // that set no errno, such as a null path or a write mode inside an archive, come out as
    // ENOENT.
    errno = 0;
    JBVfsFile* f = jb_fopen(path, mode);
    if (handle) *handle = f;
    if (f) return 0;
    return errno ? errno : ENOENT;
}

JBVfsFile* jb_wfopen(const wchar_t* wpath, const wchar_t* wmode) {
    if (!wpath || !wmode) return nullptr;
    char path[260];
    char mode[260];
    // The limit counts UTF-8 bytes, not characters: 129 two-byte letters take 258 bytes and fit
    // with the terminator, 130 are refused.
    if (!WideToNarrow(wpath, path, sizeof(path)) || !WideToNarrow(wmode, mode, sizeof(mode))) {
        jb_vfs_log_error("VFS ERROR: path too long to open (over %zu bytes)", sizeof(path) - 1);
        return nullptr;
    }
    return jb_fopen(path, mode);
}

int jb_fclose(JBVfsFile* f) {
    if (!f) return 0;
    int result = 0;
    if (f->isVirtual) {
        // The stream goes before the reference on the archive it reads from; the other order could
        // leave it reading an archive already gone.
        delete f->stream;
        if (f->archive) f->archive->Release();
    } else if (f->file) {
        result = fclose(f->file);
    }
    // The handle is gone even when fclose reports an error, so the caller must not close or use it
    // again.
    delete f;
    return result;
}

// ---------------------------------------------------------------------------
// Reading and writing

size_t jb_fread(void* buffer, size_t size, size_t count, JBVfsFile* f) {
    if (!f) return 0;
    if (!f->isVirtual) return fread(buffer, size, count, f->file);
    if (size == 0 || count == 0) return 0;
    // Keeps size * count below from wrapping round. The zero test above must come first, as size
    // is a divisor here and in the return.
    if (count > SIZE_MAX / size) return 0;
    // Bytes become whole items: 10 bytes read with a size of 4 answer 2, though the last 2 bytes
    // are in the buffer as well.
    return f->stream->Read(buffer, size * count) / size;
}

size_t jb_fwrite(const void* buffer, size_t size, size_t count, JBVfsFile* f) {
    if (!f || f->isVirtual) return 0;
    return fwrite(buffer, size, count, f->file);
}

int jb_fseek(JBVfsFile* f, int32_t offset, int whence) {
    if (!f) return -1;
    if (f->isVirtual) return f->stream->Seek(offset, whence) == 0 ? 0 : -1;
    return fseek(f->file, long(offset), whence);
}

int32_t jb_ftell(JBVfsFile* f) {
    if (!f) return -1;
    if (f->isVirtual) {
        uint64_t pos = f->stream->Tell();
        // Positions above 2147483647 do not fit the result and answer -1 instead of a wrapped
        // number.
        return pos > uint64_t(INT32_MAX) ? -1 : int32_t(pos);
    }
    long pos = ftell(f->file);
    if (pos > long(INT32_MAX)) {
        errno = EOVERFLOW;
        return -1;
    }
    return int32_t(pos);
}

int jb_feof(JBVfsFile* f) {
    if (!f) return 0;
    if (f->isVirtual) return f->stream->IsAtEnd() ? 1 : 0;
    return feof(f->file);
}

int jb_ferror(JBVfsFile* f) {
    if (!f || f->isVirtual) return 0;
    return ferror(f->file);
}

void jb_clearerr(JBVfsFile* f) {
    if (!f || f->isVirtual) return;
    clearerr(f->file);
}

int jb_fflush(JBVfsFile* f) {
    if (!f || f->isVirtual) return 0;
    return fflush(f->file);
}

int jb_fileno(JBVfsFile* f) {
    if (!f || f->isVirtual) return -1;
    return fileno(f->file);
}

int jb_setvbuf(JBVfsFile* f, char* buffer, int mode, size_t size) {
    if (!f || f->isVirtual) return 0;
    (void)setvbuf(f->file, buffer, mode, size);
    return 0;
}

int jb_fgetc(JBVfsFile* f) {
    if (!f) return -1;
    if (!f->isVirtual) return fgetc(f->file);
    // Unsigned, so that a 0xFF byte comes back as 255 and is not mistaken for the -1 that means
    // the end.
    unsigned char byte;
    return f->stream->Read(&byte, 1) == 1 ? int(byte) : -1;
}

int jb_ungetc(int c, JBVfsFile* f) {
    if (!f) return -1;
    if (!f->isVirtual) return ungetc(c, f->file);
    // Pushing back end-of-file is a no-op, as for C streams; storing it would
    // put a 0xFF byte into the data.
    if (c == EOF) return -1;
    return f->stream->Unget(c) == 0 ? 0 : -1;
}

char* jb_fgets(char* buffer, int n, JBVfsFile* f) {
    if (!f || !buffer) return nullptr;
    if (!f->isVirtual) return fgets(buffer, n, f->file);
    if (n <= 1) return nullptr;
    int stored = 0;
    // One place is kept for the terminator: with n = 4, "abcdef" gives "abc" and the next call
    // goes on with "def".
    while (stored < n - 1) {
        unsigned char byte;
        if (f->stream->Read(&byte, 1) != 1) break;
        // A zero byte ends the line; it is consumed but not stored. If it comes first, the answer
        // is null, just as at the end of the data.
        if (byte == 0) break;
        buffer[stored++] = char(byte);
        if (byte == '\n') break;
    }
    if (stored == 0) return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

int jb_fputc(int c, JBVfsFile* f) {
    if (!f || f->isVirtual) return -1;
    return fputc(c, f->file);
}

int jb_fputs(const char* text, JBVfsFile* f) {
    if (!text) return -1;
    if (!f || f == jb_stdout) {
        // Standard output goes through the printing road (and the debugger).
        return jb_printf("%s", text) >= 0 ? 0 : -1;
    }
    if (f->isVirtual) return -1;
    return fputs(text, f->file);
}

// ---------------------------------------------------------------------------
// Printing

int jb_vfprintf(JBVfsFile* f, const char* format, va_list args) {
    if (!format) return -1;
    if (f && f != jb_stdout) {
        if (f->isVirtual) return -1;
        return vfprintf(f->file, format, args);
    }
    char stackBuffer[1024];
    va_list copy;
    // Formatting uses up a va_list, and the text is formatted twice: the copy serves the debugger,
    // args the final vfprintf.
    va_copy(copy, args);
    char* text = jb_vsnprintf_alloc(stackBuffer, sizeof(stackBuffer), format, copy);
    va_end(copy);
    if (text) {
        win32::OutputDebugStringA(text);
        // Text that did not go into the stack buffer was allocated and is freed here.
        if (text != stackBuffer) free(text);
    }
    // Reached even when the debugger text could not be made. It writes to the C stdout directly,
    // so jb_stdout may still be null.
    return vfprintf(stdout, format, args);
}

int jb_fprintf(JBVfsFile* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = jb_vfprintf(f, format, args);
    va_end(args);
    return r;
}

int jb_vprintf(const char* format, va_list args) { return jb_vfprintf(jb_stdout, format, args); }

int jb_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = jb_vfprintf(jb_stdout, format, args);
    va_end(args);
    return r;
}

// ---------------------------------------------------------------------------
// Pipes and temporary files

JBVfsFile* jb_popen(const char* command, const char* mode) {
    if (!command || !mode) return nullptr;
    // POSIX pipes take only the direction letter; text/binary letters of
    // other systems' modes mean nothing here.
    const char* posixMode = nullptr;
    // Only the first letter counts: "rb" becomes "r".
    if (mode[0] == 'r') posixMode = "r";
    if (mode[0] == 'w') posixMode = "w";
    if (!posixMode) return nullptr;
    // Output still buffered is written first, so it appears ahead of whatever the command prints.
    fflush(nullptr);
    FILE* pipe = popen(command, posixMode);
    if (!pipe) return nullptr;
    // Close this handle with jb_pclose: jb_fclose would call fclose, which does not collect the
    // command's exit status.
    return NewRealHandle(pipe);
}

int jb_pclose(JBVfsFile* f) {
    if (!f || f->isVirtual) return -1;
    int status = pclose(f->file);
    delete f;
    if (status == -1) return -1;
    // A command that exits with 3 answers 3; one ended by a signal answers -1, the same as a
    // failed pclose.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

JBVfsFile* jb_tmpfile() {
    FILE* file = tmpfile();
    if (!file) return nullptr;
    return NewRealHandle(file);
}

char* jb_tmpnam(char* buffer) {
    static thread_local char sBuffer[L_tmpnam];
    // An array and not a pointer to a literal, because mkstemp writes the chosen letters over the
    // X's.
    char name[] = "/tmp/jb_XXXXXX";
    static_assert(sizeof(name) <= L_tmpnam, "temporary names fit L_tmpnam");
    int fd = mkstemp(name);
    if (fd < 0) return nullptr;
    // Only the descriptor is closed. The empty file stays on disk and keeps the name taken, so
    // removing it is up to the caller.
    close(fd);
    // A caller's buffer needs at least 15 bytes. Without one, the result lies in this thread's own
    // buffer, which its next such call overwrites.
    char* out = buffer ? buffer : sBuffer;
    memcpy(out, name, sizeof(name));
    return out;
}
