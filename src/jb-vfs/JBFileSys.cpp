// File tests, recursive copy and delete, path conversions and the directory
// iterator, over the stdio layer and the file-system singleton.
#include "jb-vfs/JBFileSys.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-vfs/JBVfsStdio.h"
#include "jb-vfs/JBVfsZip.h"

namespace {

JBVfsFileSystem* FS() { return JBVfsFileSystem::Get(); }

// Recursion over a listing must skip these two names, or it would enter the same directory again
// or climb to its parent.
bool IsDotName(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }


// The copy is written beside the destination and put in its place whole, so a
// failure leaves an old file there as it was.
bool CopyFile(const char* source, const char* destination) {
    JBVfsFile* in = jb_fopen(source, "rb");
    if (!in) return false;
    JBVfsFileReplacer out;
    if (!out.Begin(destination)) {
        jb_fclose(in);
        jb_report_save_failure("RUDOFileSystem.copy", out.GetPath(), out.GetReason());
        return false;
    }
    std::vector<char> buffer(65536);
    for (;;) {
        // Zero ends the loop both at the end of the source and on a read error; jb_ferror tells
        // them apart below, and must be asked before the handle is closed.
        size_t got = jb_fread(buffer.data(), 1, buffer.size(), in);
        if (got == 0) break;
        // A short write (a full disk) must not pass for a copy.
        if (!out.Write(buffer.data(), got)) break;
    }
    if (jb_ferror(in)) out.NoteFailure("reading the source", EIO);
    jb_fclose(in);
    // A failed write only leaves the loop, so the result of Commit alone decides whether the copy
    // succeeded.
    if (out.Commit()) return true;
    jb_report_save_failure("RUDOFileSystem.copy", out.GetPath(), out.GetReason());
    return false;
}

}  // namespace

namespace JBFileSys {

bool CheckFileExists(const char* path) {
    JBVfsStat st;
    return jb_stat(path, &st) == 0 && st.exists && !st.isDirectory;
}

bool CheckPathExists(const char* path) {
    JBVfsStat st;
    return jb_stat(path, &st) == 0 && st.exists && st.isDirectory;
}

// The jb_ calls answer 0 for success, which becomes true here. True does not yet mean that the
// path exists: the tests above read stat.exists separately.
bool GetFileStat(const char* path, JBVfsStat& stat) { return jb_stat(path, &stat) == 0; }

bool AffirmPath(const char* path) { return jb_affirm_path(path) == 0; }

bool DeleteFile(const char* path) {
    if (!CheckFileExists(path)) return true;
    return jb_remove(path) == 0;
}

// Tries a plain removal first, which settles an empty directory, and empties the directory only if
// that fails and a flag permits it. With recursive but not deleteFiles, it can clear a tree made
// only of directories; a file left anywhere in it is not touched. A path that is not an existing
// directory counts as done.
bool DeleteDirectory(const char* path, bool deleteFiles, bool recursive) {
    if (!CheckPathExists(path)) return true;
    if (jb_rmdir(path) == 0) return true;
    if (!deleteFiles && !recursive) return false;
    std::string abs = FS()->GetAbsoluteDirPath(path);
    if (FS()->CheckWorkingDirectory(abs.c_str()) != 0) return false;
    // Files and subdirectories need a listing each, because NextFile reads past the directories
    // and NextDirectory past the files.
    if (deleteFiles) {
        JBDirectoryItr it;
        it.Start(abs.c_str());
        while (const char* name = it.NextFile()) {
            // A link goes as a link; what it points to is not touched.
            std::string file = abs + name;
            if (it.CurrentIsLink() || CheckFileExists(file.c_str())) jb_remove(file.c_str());
        }
    }
    if (recursive) {
        JBDirectoryItr it;
        it.Start(abs.c_str());
        while (const char* name = it.NextDirectory()) {
            // The name is joined without a separator, so abs has to end in '/'; the same holds for
            // srcDir and destDir in Copy.
            std::string sub = abs + name;
            DeleteDirectory(sub.c_str(), deleteFiles, recursive);
        }
    }
    // Results of the single removals above are not collected; this last call decides the answer.
    return jb_rmdir(abs.c_str()) == 0;
}

bool Copy(const char* source, const char* destination) {
    JBVfsStat st;
    if (!source || !destination) return false;
    if (jb_stat(source, &st) != 0 || !st.exists) return false;
    if (!st.isDirectory) return CopyFile(source, destination);

    std::string srcDir = FS()->GetAbsoluteDirPath(source);
    std::string destDir = FS()->GetAbsoluteDirPath(destination);
    jb_affirm_path(destDir.c_str());
    if (FS()->CheckWorkingDirectory(srcDir.c_str()) != 0) return false;
    bool ok = true;
    JBVfsDirectory* dir = jb_dir_open_path(srcDir.c_str());
    // The first failure ends the walk. Entries copied before it stay in the destination.
    while (ok && jb_dir_read(dir)) {
        const char* name = jb_dir_entry_name(dir);
        if (!name || IsDotName(name)) continue;
        // Links are left out: following one could copy a whole other tree,
        // or loop.
        if (jb_dir_entry_is_link(dir)) continue;
        std::string entry = srcDir + name;
        std::string target = destDir + name;
        // The nested call does its own jb_stat, and so chooses between copying a file and
        // descending into a directory.
        ok = Copy(entry.c_str(), target.c_str());
    }
    jb_dir_close(dir);
    return ok;
}

// Renames files only: a directory or a missing source gives false before jb_rename is reached.
bool Rename(const char* from, const char* to) {
    if (!CheckFileExists(from)) return false;
    return jb_rename(from, to) == 0;
}

std::string GetAbsoluteFilePath(const char* path) { return FS()->GetAbsoluteFilePath(path); }

std::string GetAbsoluteDirectoryPath(const char* path) { return FS()->GetAbsoluteDirPath(path); }

std::string GetRelativePath(const char* path, const char* base) { return FS()->GetRelativePath(path, base); }

std::string GetPathDirectory(const char* path) { return JBVfsFileSystem::GetPathDirectory(path); }

std::string GetCurrentPath() { return FS()->GetWorkingDirectory(); }

bool SetWorkingDirectory(const char* path) { return jb_chdir(path) == 0; }

bool MountVirtualDirectory(const char* virtualPath, const char* archivePath, const char* typeName, uint32_t flags) {
    return FS()->MountVirtual(virtualPath, archivePath, typeName, flags) == 0;
}

void SetPathRef(const char* name, const char* path) { FS()->SetPathRef(name, path); }

std::string PathFromRef(const char* path) { return FS()->ExpandPathRef(path); }

std::string PathToRef(const char* path) { return FS()->PathToRef(path); }

bool StripPKZipTimestamps(const char* source, const char* destination) {
    return jb_zip_strip_timestamps(source, destination) == 0;
}

}  // namespace JBFileSys

// ---------------------------------------------------------------------------
// JBDirectoryItr

JBDirectoryItr::~JBDirectoryItr() { jb_dir_close(mDir); }

void JBDirectoryItr::Start() { Start(nullptr); }

void JBDirectoryItr::Start(const char* path) {
    // Closing the old listing first lets one iterator be started again. On a first start mDir is
    // null, so jb_dir_close has to accept null.
    jb_dir_close(mDir);
    mName.clear();
    mIsLink = false;
    mDir = jb_dir_open_path(path);
}

// The pointer returned points into mName, so it holds only until the next call of Start, NextFile
// or NextDirectory; copy the name to keep it longer. Directories met on the way are consumed and
// cannot be fetched afterwards without a new Start.
const char* JBDirectoryItr::NextFile() {
    mName.clear();
    mIsLink = false;
    while (mDir && jb_dir_read(mDir)) {
        if (jb_dir_entry_is_dir(mDir)) continue;
        const char* name = jb_dir_entry_name(mDir);
        if (!name) continue;
        mName = name;
        mIsLink = jb_dir_entry_is_link(mDir) != 0;
        return mName.c_str();
    }
    // The listing is released as soon as it runs out, and the null pointer makes further calls
    // answer null instead of reading a closed listing.
    jb_dir_close(mDir);
    mDir = nullptr;
    return nullptr;
}

const char* JBDirectoryItr::NextDirectory() {
    mName.clear();
    mIsLink = false;
    while (mDir && jb_dir_read(mDir)) {
        if (!jb_dir_entry_is_dir(mDir)) continue;
        const char* name = jb_dir_entry_name(mDir);
        if (!name || IsDotName(name)) continue;
        mName = name;
        return mName.c_str();
    }
    jb_dir_close(mDir);
    mDir = nullptr;
    return nullptr;
}

// An empty mName stands for having no current entry, which is why both Next methods clear it
// before reading.
const char* JBDirectoryItr::Current() { return mName.empty() ? nullptr : mName.c_str(); }

bool JBDirectoryItr::CurrentIsLink() { return mIsLink; }
