#include "jb-vfs/JBVfsReplaceFile.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsLog.h"
#include "jb-vfs/JBVfsStdio.h"

namespace {

std::atomic<unsigned> gTemporaryCount{0};

// A name beside the destination that no other writer (another thread, another
// process, an earlier run that was killed) holds: made with O_EXCL, so a taken
// one is never reused. Hidden, so a game listing its save folder does not
// meet one that a kill left behind.
int OpenTemporary(const std::string& path, std::string& temporary) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[64];
        std::snprintf(tag, sizeof tag, ".%ld.%u.tmp", static_cast<long>(getpid()), gTemporaryCount.fetch_add(1));
        temporary = folder + "." + name + tag;
        const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Temporary files of this destination left by writers that were killed before
// they finished (their process is gone): removed, so that a game killed again
// and again does not fill its save folder. The process id in the name tells
// whose a file is; one whose process lives is left alone.
void RemoveOrphans(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
        // Exactly "<prefix><pid>.<count>.tmp": not the file of a longer name.
        const char* at = name.c_str() + prefix.size();
        if (!std::isdigit(static_cast<unsigned char>(*at))) continue;
        char* end = nullptr;
        const long pid = std::strtol(at, &end, 10);
        if (pid <= 0 || end == at || *end != '.' || !std::isdigit(static_cast<unsigned char>(end[1]))) continue;
        const char* count = end + 1;
        while (std::isdigit(static_cast<unsigned char>(*count))) ++count;
        if (std::strcmp(count, ".tmp") != 0) continue;
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) unlink((folder + name).c_str());
    }
    closedir(dir);
}

// The folder's entry for the renamed file reaches the disk only when the
// folder itself is flushed. File systems that cannot flush a folder say so
// with EINVAL; nothing more can be done there.
int SyncFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    if (fsync(fd) != 0 && errno != EINVAL) error = errno;
    close(fd);
    return error;
}

}  // namespace

JBVfsFileReplacer::~JBVfsFileReplacer() { Abandon(); }

void JBVfsFileReplacer::Fail(const char* doing, int error) {
    if (!mReason.empty()) return;
    mReason = std::string(doing) + ": " + std::strerror(error ? error : EIO);
}

void JBVfsFileReplacer::NoteFailure(const char* doing, int error) { Fail(doing, error); }

bool JBVfsFileReplacer::Begin(const char* path, bool makeFolders) {
    Abandon();
    mReason.clear();
    mPath.clear();
    mTarget.clear();
    mDirect = false;
    if (!path || !*path) {
        mReason = "no file name";
        return false;
    }
    JBVfsFileSystem* fs = JBVfsFileSystem::Get();
    mPath = fs->GetAbsoluteFilePath(path);
    if (fs->IsInMount(mPath)) {
        mReason = "it lies inside a mounted archive, which is read only";
        return false;
    }
    if (mPath.empty() || mPath.back() == '/') {
        mReason = "the name is a folder's";
        return false;
    }
    // A link is kept: the file it leads to is the one replaced.
    if (char* real = realpath(mPath.c_str(), nullptr)) {
        mTarget = real;
        std::free(real);
    } else {
        mTarget = mPath;
    }
    struct stat st;
    const bool exists = stat(mTarget.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        mReason = "a folder of that name is there";
        return false;
    }
    // A device, a pipe or a socket is written as it is: there is no old
    // content to keep, and it must stay what it is.
    mDirect = exists && !S_ISREG(st.st_mode);
    const std::string folder = JBVfsFileSystem::GetPathDirectory(mTarget.c_str());
    if (makeFolders && !folder.empty()) fs->AffirmPath(folder.c_str());
    const int fd = mDirect ? open(mTarget.c_str(), O_WRONLY | O_CLOEXEC) : OpenTemporary(mTarget, mTemporary);
    if (fd < 0) {
        Fail("making the temporary file", errno);
        mTemporary.clear();
        return false;
    }
    // A file that replaces another keeps who may read it.
    if (exists && !mDirect) fchmod(fd, st.st_mode & 07777);
    FILE* file = fdopen(fd, mDirect ? "wb" : "w+b");
    if (!file) {
        Fail("opening the temporary file", errno);
        close(fd);
        Abandon();
        return false;
    }
    mHandle = new JBVfsFile;
    mHandle->isVirtual = 0;
    mHandle->file = file;
    mHandle->archive = nullptr;
    return true;
}

bool JBVfsFileReplacer::Write(const void* bytes, size_t size) {
    if (!mHandle) return false;
    if (!HasFailed() && size && std::fwrite(bytes, 1, size, mHandle->file) != size) Fail("writing", errno);
    return !HasFailed();
}

void JBVfsFileReplacer::CloseTemporary() {
    if (!mHandle) return;
    FILE* file = mHandle->file;
    delete mHandle;
    mHandle = nullptr;
    if (std::fclose(file) != 0) Fail("closing", errno);
}

bool JBVfsFileReplacer::Commit() {
    if (!mHandle) {
        if (mReason.empty()) mReason = "nothing was opened";
        return false;
    }
    FILE* file = mHandle->file;
    if (!HasFailed() && std::ferror(file)) Fail("writing", errno);
    if (!HasFailed() && std::fflush(file) != 0) Fail("writing", errno);
    if (!HasFailed() && fsync(fileno(file)) != 0 && !(mDirect && errno == EINVAL)) Fail("flushing to the disk", errno);
    CloseTemporary();
    if (mDirect) return !HasFailed();
    if (!HasFailed() && std::rename(mTemporary.c_str(), mTarget.c_str()) != 0)
        Fail("renaming over the old file", errno);
    if (HasFailed()) {
        Abandon();
        return false;
    }
    mTemporary.clear();
    jb_report_save_success(mPath);
    RemoveOrphans(mTarget);
    if (const int error = SyncFolder(mTarget)) {
        // The new content is in place; only its lasting through a power cut is
        // in doubt.
        Fail("flushing the folder to the disk", error);
        return false;
    }
    return true;
}

void JBVfsFileReplacer::Abandon() {
    if (mHandle) {
        FILE* file = mHandle->file;
        delete mHandle;
        mHandle = nullptr;
        std::fclose(file);
    }
    if (!mTemporary.empty()) unlink(mTemporary.c_str());
    mTemporary.clear();
}

bool jb_replace_file(const char* path, const void* bytes, size_t size, std::string* reason, std::string* absolutePath) {
    JBVfsFileReplacer file;
    const bool ok = file.Begin(path) && file.Write(bytes, size) && file.Commit();
    if (reason) *reason = file.GetReason();
    if (absolutePath) *absolutePath = file.GetPath();
    return ok;
}

namespace {

// The last failure line and how often it came again since.
struct Repeats {
    std::mutex mutex;
    std::string line, path;
    unsigned long count = 0;

    // Says how often the last line came again, and forgets it.
    void Flush() {
        if (count) jb_vfs_log_error("(the save failure above happened %lu more time%s)", count, count == 1 ? "" : "s");
        count = 0;
        line.clear();
        path.clear();
    }
};

Repeats& SaveFailures() {
    static Repeats sRepeats;
    return sRepeats;
}

}  // namespace

void jb_report_save_failure(const char* who, const std::string& path, const std::string& reason) {
    char line[1024];
    std::snprintf(line, sizeof line, "%s: Cannot save %.600s: %.200s", who ? who : "save", path.c_str(),
                  reason.c_str());
    Repeats& repeats = SaveFailures();
    std::lock_guard<std::mutex> lock(repeats.mutex);
    if (repeats.line == line) {
        ++repeats.count;
        return;
    }
    repeats.Flush();
    repeats.line = line;
    repeats.path = path;
    jb_vfs_log_error("%s", line);
}

void jb_report_save_success(const std::string& path) {
    Repeats& repeats = SaveFailures();
    std::lock_guard<std::mutex> lock(repeats.mutex);
    if (!repeats.line.empty() && repeats.path == path) repeats.Flush();
}
