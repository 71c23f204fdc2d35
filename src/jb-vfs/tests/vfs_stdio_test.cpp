// The stdio layer over operating-system files: printing with the debugger
// copy, pipes, temporary files, stat and the open modes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "VfsTestUtil.h"
#include "jb-core/jb_assert.h"
#include "win32/JBWin32.h"

using vfstest::VfsTest;

namespace {

// The sink is a plain function pointer that carries no context, so the captured text has to live
// in a global. It grows with each call until a test clears it.
std::string gDebugText;
void CaptureDebug(const char* text) { gDebugText += text; }

// Runs fn with the process's standard output sent to a file; returns what
// was printed.
template <typename Fn>
std::string CaptureStdout(const std::string& file, Fn fn) {
    // Text still buffered from before has to leave first, or it would end up in the capture file.
    fflush(stdout);
    // The duplicate keeps the real standard output reachable while descriptor 1 points at the
    // file.
    int saved = dup(1);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    close(fd);
    fn();
    // Flushing before descriptor 1 is restored puts everything fn printed into the file; later it
    // would go to the real output.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::vector<uint8_t> bytes = jbtest::ReadFileBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(VfsTest, PrintingReachesStdoutAndDebugger) {
    win32::SetDebugOutputSink(CaptureDebug);
    gDebugText.clear();
    std::string longText(3000, 'L');
    std::string printed = CaptureStdout(tmp_.file("out.txt"), [&] {
        // The tail "|42|end\n" is 8 characters, so the call answers 3008. The long string shows
        // that the text is not cut at a smaller formatting buffer.
        EXPECT_EQ(jb_printf("%s|%d|%s\n", longText.c_str(), 42, "end"), int(longText.size() + 8));
        // A null stream stands for standard output, here and in jb_fputs below.
        EXPECT_EQ(jb_fprintf(nullptr, "null:%c\n", 'x'), 7);
        EXPECT_EQ(jb_fprintf(jb_stdout, "std\n"), 4);
        EXPECT_GE(jb_fputs("puts\n", jb_stdout), 0);
        EXPECT_GE(jb_fputs("puts2\n", nullptr), 0);
    });
    std::string want = longText + "|42|end\nnull:x\nstd\nputs\nputs2\n";
    EXPECT_EQ(printed, want);
    EXPECT_EQ(gDebugText, want);

    // Standard error is not copied to the debugger.
    gDebugText.clear();
    EXPECT_EQ(jb_fprintf(jb_stderr, "%s", ""), 0);
    jb_fputs("", jb_stderr);
    EXPECT_EQ(gDebugText, "");

    // The core's own reports take the same road.
    printed = CaptureStdout(tmp_.file("assert.txt"), [] { jb_assert_failed("1 == 2", "Fn", "file.cpp", 7); });
    EXPECT_EQ(printed, "Assertion (1 == 2) failed in function Fn, file.cpp (7)\n");
    EXPECT_EQ(gDebugText, printed);
    // Without this, printing in later tests would still run into CaptureDebug.
    win32::SetDebugOutputSink(nullptr);
}

TEST_F(VfsTest, RealFilesReadWriteSeek) {
    std::string path = tmp_.file("real.txt");
    JBVfsFile* f = jb_fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->isVirtual, 0);
    EXPECT_EQ(jb_fwrite("hello\nworld\n", 1, 12, f), 12u);
    EXPECT_EQ(jb_fputc('!', f), '!');
    EXPECT_GE(jb_fputs("tail", f), 0);
    EXPECT_EQ(jb_fprintf(f, "%03d", 7), 3);
    // 12 bytes from the write, 1 from the character, 4 from "tail" and 3 from "007" make 20.
    EXPECT_EQ(jb_ftell(f), 20);
    EXPECT_GE(jb_fileno(f), 0);
    EXPECT_EQ(jb_fflush(f), 0);
    EXPECT_EQ(jb_fclose(f), 0);
    EXPECT_EQ(std::string((const char*)jbtest::ReadFileBytes(path).data(), 20), "hello\nworld\n!tail007");

    f = jb_fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[32];
    ASSERT_EQ(jb_fgets(buf, sizeof(buf), f), buf);
    EXPECT_STREQ(buf, "hello\n");
    // Three bytes before the end stands the first '0' of "007". Once it is read, and the
    // pushed-back 'Z' as well, only "07" is left, so the read of 32 answers 2 and sets end of
    // file.
    EXPECT_EQ(jb_fseek(f, -3, SEEK_END), 0);
    EXPECT_EQ(jb_fgetc(f), '0');
    EXPECT_EQ(jb_ungetc('Z', f), 'Z');
    EXPECT_EQ(jb_fgetc(f), 'Z');
    EXPECT_EQ(jb_fread(buf, 1, sizeof(buf), f), 2u);
    EXPECT_NE(jb_feof(f), 0);
    jb_clearerr(f);
    EXPECT_EQ(jb_feof(f), 0);
    EXPECT_EQ(jb_fclose(f), 0);

    // Starting from a non-null value shows that a failed open really sets the handle to null. The
    // error comes back as the return value.
    JBVfsFile* handle = reinterpret_cast<JBVfsFile*>(1);
    EXPECT_EQ(jb_fopen_s(&handle, tmp_.file("missing").c_str(), "rb"), ENOENT);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(jb_fopen_s(&handle, path.c_str(), "rb"), 0);
    ASSERT_NE(handle, nullptr);
    jb_fclose(handle);
    EXPECT_EQ(jb_fopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(jb_fopen(path.c_str(), nullptr), nullptr);
}

TEST_F(VfsTest, StatOfOperatingSystemPaths) {
    std::string file = tmp_.file("s.bin");
    ASSERT_TRUE(jbtest::WriteFileText(file, std::string(123, 's')));
    struct stat ref;
    ASSERT_EQ(stat(file.c_str(), &ref), 0);
    JBVfsStat st;
    ASSERT_EQ(jb_stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.exists, 1u);
    EXPECT_EQ(st.isDirectory, 0u);
    EXPECT_EQ(st.size, 123u);
    EXPECT_EQ(st.mtime, int64_t(ref.st_mtime));
    // A directory is recognized with and without its closing '/'.
    for (const std::string& dir : {tmp_.path(), tmp_.path() + "/", std::string("/")}) {
        ASSERT_EQ(jb_stat(dir.c_str(), &st), 0) << dir;
        EXPECT_EQ(st.exists, 1u);
        EXPECT_EQ(st.isDirectory, 1u) << dir;
    }
    EXPECT_EQ(jb_stat(tmp_.file("none").c_str(), &st), -1);
    // The structure still held exists = 1 from the last directory, so this shows it is reset on
    // failure.
    EXPECT_EQ(st.exists, 0u);
    EXPECT_EQ(jb_stat(file.c_str(), nullptr), -1);
    JBVfsStat viaSys;
    EXPECT_TRUE(JBFileSys::GetFileStat(file.c_str(), viaSys));
    EXPECT_FALSE(JBFileSys::GetFileStat(tmp_.file("none").c_str(), viaSys));
}

TEST_F(VfsTest, PipesAndTemporaryFiles) {
    // The 'b' is accepted here, although POSIX popen defines only "r" and "w".
    JBVfsFile* p = jb_popen("printf 'piped\\n'", "rb");
    ASSERT_NE(p, nullptr);
    char buf[32];
    ASSERT_EQ(jb_fgets(buf, sizeof(buf), p), buf);
    EXPECT_STREQ(buf, "piped\n");
    EXPECT_EQ(jb_pclose(p), 0);
    p = jb_popen("exit 3", "r");
    ASSERT_NE(p, nullptr);
    // The answer is the command's own exit code, not the raw wait status, in which 3 would usually
    // appear as 768.
    EXPECT_EQ(jb_pclose(p), 3);
    EXPECT_EQ(jb_popen("true", "x"), nullptr);

    JBVfsFile* t = jb_tmpfile();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(jb_fwrite("temp", 1, 4, t), 4u);
    // C requires a reposition between writing and reading on the same stream.
    EXPECT_EQ(jb_fseek(t, 0, SEEK_SET), 0);
    EXPECT_EQ(jb_fread(buf, 1, 4, t), 4u);
    EXPECT_EQ(std::string(buf, 4), "temp");
    jb_fclose(t);

    // Names are unique and already taken by an empty file of ours.
    char first[L_tmpnam];
    ASSERT_EQ(jb_tmpnam(first), first);
    const char* second = jb_tmpnam(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STRNE(first, second);
    struct stat st;
    EXPECT_EQ(stat(first, &st), 0);
    EXPECT_EQ(st.st_size, 0);
    // Both names belong to files that exist, so the test has to delete them itself.
    EXPECT_EQ(unlink(first), 0);
    EXPECT_EQ(unlink(second), 0);
}

TEST_F(VfsTest, PositionsBeyond32BitsAreReportedAsFailure) {
    // The 32-bit position contract: a position that does not fit is -1, not
    // a truncated number.
    std::string path = tmp_.file("sparse.bin");
    JBVfsFile* f = jb_fopen(path.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    // 3 << 30 is 3221225472, above the 32-bit limit of 2147483647. The position is set on the
    // inner FILE directly, since jb_fseek cannot express it, and nothing is written there.
    ASSERT_EQ(fseeko(f->file, off_t(3) << 30, SEEK_SET), 0);
    EXPECT_EQ(jb_ftell(f), -1);
    // The largest position that fits is still reported exactly.
    ASSERT_EQ(jb_fseek(f, 0x7FFFFFFF, SEEK_SET), 0);
    EXPECT_EQ(jb_ftell(f), 0x7FFFFFFF);
    jb_fclose(f);
    // A size-times-count overflow reads nothing.
    JBVfsFile* t = jb_tmpfile();
    ASSERT_NE(t, nullptr);
    char c;
    EXPECT_EQ(jb_fread(&c, 0, 5, t), 0u);
    jb_fclose(t);
}
