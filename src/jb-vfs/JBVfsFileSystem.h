// The process-wide file-name space: the working directory, mounts of archives
// at virtual directories, path references ("<name>") and the path rules.
//
// Sections: mounts and path info; the file-system singleton (set-up, path
// functions, changes, queries, locking); the mount prefix rule.
//
// Locking: the file-system mutex (recursive) guards the working directory, the
// mount list and the reference table. Lookups that keep using a mount after
// FindMount (opening a stream, walking an archive directory) hold the mutex
// through ScopedLock so that a concurrent unmount cannot destroy the archive
// under them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "jb-vfs/JBVfsArchive.h"

// The position just after the last '/' of `a` within the part where `a` and
// `b` match ignoring ASCII case (0 when none); where `b` ends, `a`'s character
// there still counts as matched. A mount directory `a` covers path `b` when the
// result is a's full length.
size_t JBVfsDirPrefixLength(const char* a, const char* b);

class JBVfsMount {
public:
    JBVfsMount() = default;
    ~JBVfsMount();  // drops the mount's reference on the archive
    JBVfsMount(const JBVfsMount&) = delete;
    JBVfsMount& operator=(const JBVfsMount&) = delete;

    // The empty string for the mount point itself (a path no longer than the
    // directory); else the rest after the directory when the archive has that
    // rest's directory part; else nothing.
    std::optional<std::string> PathInMount(const std::string& absPath) const;

    std::string directory;            // absolute, normalised, ends in '/'
    std::string name;                 // last component without '/'; "" for "/"
    JBVfsArchive* archive = nullptr;  // one reference held
    JBVfsMount* next = nullptr;
};

struct JBVfsPathInfo {
    uint8_t isVirtual = 0;
    std::string archivePath;
    std::string pathInArchive;
    uint8_t found = 0;
    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
};

class JBVfsFileSystem {
public:
    // The one object, created on first use (thread-safe) and destroyed at exit.
    static JBVfsFileSystem* Get();

    // Takes the process's current directory as the working directory.
    void Init();

    // --- path functions (all return new strings) ---------------------------
    // Reference expanded, then made absolute and normalised; null gives "".
    std::string GetAbsolutePath(const char* path);
    std::string GetAbsoluteFilePath(const char* path);
    // As GetAbsolutePath with '/' appended when missing; null gives "/".
    std::string GetAbsoluteDirPath(const char* path);
    // Separators collapsed; "." and ".." resolved as whole components only.
    static std::string NormalizePath(const char* path);
    // Each run of '/' and '\' becomes one '/'.
    static std::string CollapseSeparators(const char* path);
    // A leading "<name>" replaced by its stored path; an unknown or unclosed
    // reference gives "".
    std::string ExpandPathRef(const char* path);
    // The absolute path rewritten to begin with a reference, when one fits.
    std::string PathToRef(const char* path);
    // The path relative to base (an absolute directory ending in '/'), or to
    // the working directory when base is null.
    std::string GetRelativePath(const char* path, const char* base);
    // Separators collapsed, then everything up to and including the last '/'.
    static std::string GetPathDirectory(const char* path);
    std::string GetWorkingDirectory();

    // --- changes -----------------------------------------------------------
    void SetPathRef(const char* name, const char* path);
    // 0 on success, -1 inside a mount whose archive lacks the directory, 1
    // when the operating system refuses (or the path is over 4095 bytes).
    int SetWorkingDirectory(const char* path);
    // The answer SetWorkingDirectory would give for the path, without
    // changing anything: listings by path use it, so that no directory work
    // moves the working directory under other threads resolving paths.
    int CheckWorkingDirectory(const char* path);
    // Replaces any mount at the directory; a null archive path unmounts.
    // 0 or -1.
    int MountVirtual(const char* virtualPath, const char* archivePath, const char* typeName, uint32_t flags);
    int AffirmPath(const char* path);
    int MakeDirectory(const char* path);
    int RemoveDirectory(const char* path);
    int Remove(const char* path);
    int Rename(const char* from, const char* to);

    // --- queries (callers that keep the result hold ScopedLock) --------------
    bool IsInMount(const std::string& absPath);
    JBVfsMount* FindMount(const std::string& absPath);
    JBVfsMount* FindMountBelow(const std::string& directory, JBVfsMount* previous);
    JBVfsPathInfo GetVirtualPathInfo(const char* path);

    // --- locking -----------------------------------------------------------
    class ScopedLock {
    public:
        explicit ScopedLock(JBVfsFileSystem* fs) : mLock(fs->mMutex) {}

    private:
        std::lock_guard<std::recursive_mutex> mLock;
    };

    ~JBVfsFileSystem();

private:
    JBVfsFileSystem();
    JBVfsFileSystem(const JBVfsFileSystem&) = delete;
    JBVfsFileSystem& operator=(const JBVfsFileSystem&) = delete;

    std::string ExpandPathRefLocked(const char* path);
    std::string MakeAbsolute(const std::string& expanded);

    std::recursive_mutex mMutex;
    std::string mWorkingDirectory;  // absolute, normalised, ends in '/'
    JBVfsMount* mMounts = nullptr;  // newest first
    std::map<std::string, std::string> mPathRefs;
};
