// Whole-file and directory work over the virtual file system: existence
// tests, recursive copy and delete, path conversions and mounting, plus the
// directory iterator. Every path may begin with a path reference "<name>".
//
// The directory operations work by absolute path and never change the
// working directory, so other threads may resolve relative paths meanwhile.
// Recursive copy
// and delete never follow symbolic links: a link inside a tree is removed as
// a link by a delete and left out of a copy.
#pragma once

#include <cstdint>
#include <string>

#include "jb-vfs/JBVfsStdio.h"

namespace JBFileSys {

bool CheckFileExists(const char* path);
bool CheckPathExists(const char* path);
bool GetFileStat(const char* path, JBVfsStat& stat);
bool AffirmPath(const char* path);
// True when the path is not an existing file, else when removing it worked.
bool DeleteFile(const char* path);
bool DeleteDirectory(const char* path, bool deleteFiles, bool recursive);
// Copies a file or a whole directory tree; false on the first failure
// (including a short write).
bool Copy(const char* source, const char* destination);
bool Rename(const char* from, const char* to);
std::string GetAbsoluteFilePath(const char* path);
std::string GetAbsoluteDirectoryPath(const char* path);
std::string GetRelativePath(const char* path, const char* base = nullptr);
std::string GetPathDirectory(const char* path);
std::string GetCurrentPath();
bool SetWorkingDirectory(const char* path);
bool MountVirtualDirectory(const char* virtualPath, const char* archivePath, const char* typeName = nullptr,
                           uint32_t flags = 0);
void SetPathRef(const char* name, const char* path);
// Only the reference is replaced; the path is not made absolute.
std::string PathFromRef(const char* path);
std::string PathToRef(const char* path);
bool StripPKZipTimestamps(const char* source, const char* destination);

}  // namespace JBFileSys

// Walks a listing by files or by directories.
class JBDirectoryItr {
public:
    JBDirectoryItr() = default;
    ~JBDirectoryItr();
    JBDirectoryItr(const JBDirectoryItr&) = delete;
    JBDirectoryItr& operator=(const JBDirectoryItr&) = delete;

    // Lists the working directory.
    void Start();
    // Lists the directory at path, leaving the working directory alone.
    void Start(const char* path);
    // The next entry that is not a directory, or null at the end.
    const char* NextFile();
    // The next directory other than "." and "..", or null at the end.
    const char* NextDirectory();
    // The current name, or null when there is none.
    const char* Current();
    // Nonzero when the current entry is a symbolic link.
    bool CurrentIsLink();

private:
    JBVfsDirectory* mDir = nullptr;
    std::string mName;
    bool mIsLink = false;
};
