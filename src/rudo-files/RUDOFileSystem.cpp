/*
 * Lists directories, loads whole files and replaces them through the virtual file system, with
 * failure kept distinct from an empty listing or file.
 */
#include "rudo-files/RUDOFileSystem.h"

#include <set>

#include "jb-core/jb_alloc.h"
#include "jb-stream/JBFileStream.h"
#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsFileSystem.h"
#include "jb-vfs/JBVfsReplaceFile.h"

std::optional<std::vector<std::string>> RUDOFileSystem::List(const char* path, bool directories) {
    // Listed by path: the working directory never moves, so relative paths
    // resolved meanwhile on other threads (background loads) are unaffected.
    JBVfsFileSystem* fs = JBVfsFileSystem::Get();
    std::string directory = path ? fs->GetAbsoluteDirPath(path) : fs->GetWorkingDirectory();
    // Without this check a directory that cannot be entered could pass for an empty one.
    if (path && fs->CheckWorkingDirectory(directory.c_str()) != 0) return std::nullopt;
    // The set sorts and drops duplicates: "b", "A", "b" come out as "A", "b".
    std::set<std::string> names;
    JBDirectoryItr it;
    it.Start(directory.c_str());
    while (const char* name = directories ? it.NextDirectory() : it.NextFile()) names.insert(name);
    return std::vector<std::string>(names.begin(), names.end());
}

std::optional<std::string> RUDOFileSystem::LoadFile(const char* path) {
    if (!path || !JBFileSys::CheckFileExists(path)) return std::nullopt;
    JBFileStream stream;
    if (!stream.OpenRead(path)) return std::nullopt;
    std::string content;
    uint64_t length = stream.GetLength();
    if (length != JB_STREAM_UNKNOWN_LENGTH && length > 0) {
        content.resize(length);
        JBStreamResult r = stream.ReadBytes(&content[0], length);
        // Cuts the buffer to what was read: if 60 of 100 bytes arrive, the 40 zero bytes left from
        // the first resize go.
        content.resize(r.size);
    }
    stream.Close();
    return content;
}

bool RUDOFileSystem::SaveFile(const char* path, const void* data, size_t size) {
    std::string reason, absolute;
    if (jb_replace_file(path, data, data ? size : 0, &reason, &absolute)) return true;
    // Logs the resolved path if there is one, else the path as given; a null path falls back to
    // the empty string, since std::string cannot be built from null.
    jb_report_save_failure("RUDOFileSystem.saveFile", absolute.empty() && path ? path : absolute, reason);
    return false;
}
