// Writing a whole file so that the old one survives any failure: the new
// content goes to a temporary file beside the destination (same folder, a
// name no other writer can hold), is flushed to the disk, and only then is
// renamed over the old file, after which the folder is flushed too. A kill
// at any moment leaves either the old file or the new one, never a part of
// either; a full disk, a file-size limit or a failed flush leaves the old
// file as it was, removes the temporary one and answers the reason.
//
// Every writer of a file a game names (saves, exports, copies) goes through
// this. A symbolic link stays a link (the file it leads to is replaced); a
// device or a pipe is written in place, as it has no old content to keep. Paths follow the file system's rules (working folder, path
// references); a path inside a mounted archive is refused.
#pragma once

#include <cstddef>
#include <string>

struct JBVfsFile;

class JBVfsFileReplacer {
public:
    JBVfsFileReplacer() = default;
    // Abandons a replacement that was not committed: the old file stays.
    ~JBVfsFileReplacer();
    JBVfsFileReplacer(const JBVfsFileReplacer&) = delete;
    JBVfsFileReplacer& operator=(const JBVfsFileReplacer&) = delete;

    // Opens the temporary file (read and write, empty), first making the
    // destination's missing folders when asked. False, with the reason, when
    // the path is empty, names a folder or lies in a mounted archive, or when
    // the temporary file cannot be made (its folder missing, among others).
    bool Begin(const char* path, bool makeFolders = true);
    // The temporary file while open (an operating-system file of the stdio
    // layer; it stays owned by the replacer), else null.
    JBVfsFile* GetFile() const { return mHandle; }
    bool IsOpen() const { return mHandle != nullptr; }

    // Writes every byte or notes the failure (false).
    bool Write(const void* bytes, size_t size);
    // Notes a failure found by a caller that wrote through GetFile(): the
    // first one is kept as the reason, and Commit will refuse.
    void NoteFailure(const char* doing, int error);
    bool HasFailed() const { return !mReason.empty(); }

    // Flushes the temporary file to the disk, closes it, renames it over the
    // destination and flushes the folder. False, with the reason, when
    // anything failed (including an earlier noted failure): the temporary
    // file is then removed and the old file is as it was.
    bool Commit();
    // Removes the temporary file; the old file stays as it was.
    void Abandon();

    // The destination as an absolute path (known after Begin).
    const std::string& GetPath() const { return mPath; }
    // Why it failed ("writing: No space left on device"); empty when it did not.
    const std::string& GetReason() const { return mReason; }

private:
    void Fail(const char* doing, int error);
    void CloseTemporary();

    JBVfsFile* mHandle = nullptr;
    std::string mPath;
    std::string mTarget;  // the file replaced: the path with links followed
    std::string mTemporary;
    bool mDirect = false;  // a device or pipe, written in place
    std::string mReason;
};

// The whole file in one call; false with the reason (and the absolute path,
// when `absolutePath` is given) on failure.
bool jb_replace_file(const char* path, const void* bytes, size_t size, std::string* reason,
                     std::string* absolutePath = nullptr);

// One error line for a save that failed: "<who>: Cannot save <path>: <reason>".
// The same line again is counted rather than printed again; the count comes
// with the next different line, or when that file is saved at last (a
// game saving every step onto a full disk logs one line, not one a step).
void jb_report_save_failure(const char* who, const std::string& path, const std::string& reason);
// A replacement of the file at `path` that worked (Commit calls it): a
// failure of that file counted until now is told.
void jb_report_save_success(const std::string& path);
