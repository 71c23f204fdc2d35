// JBFileStream: a file of the virtual file system (an operating-system file
// or an entry of a mounted archive), opened through the jb_ stdio layer.
//
// Positions go through the stdio layer's 32-bit jb_ftell / jb_fseek.
//
// The modes that make a new empty file (READ_WRITE_NEW, WRITE, and
// READ_WRITE_AFFIRM for a missing file) never touch the old file while the
// stream is open: the stream writes a temporary file beside it, and Close
// puts that in its place once all of it is on the disk. A failed write or
// flush leaves the old file as it was (Close answers false and GetFailure
// says why).
#pragma once

#include <memory>
#include <string>

#include "jb-stream/JBStream.h"
#include "jb-vfs/JBVfsReplaceFile.h"

struct JBVfsFile;

class JBFileStream : public virtual JBStream {
public:
    // Open modes.
    enum : uint32_t {
        APPEND = 0,             // "a+",  caps 7
        READ = 1,               // "rb",  caps 5
        READ_WRITE = 2,         // "rb+", caps 7
        READ_WRITE_AFFIRM = 3,  // "rb+" when the file exists, else "wb+" with its directories created
        READ_WRITE_NEW = 4,     // "wb+", caps 7, directories created
        WRITE = 5,              // "wb+", caps 6
    };

    JBFileStream() = default;
    ~JBFileStream() override;
    JBFileStream(const JBFileStream&) = delete;
    JBFileStream& operator=(const JBFileStream&) = delete;

    // Closes any open file first. False (nothing open) for a null or empty
    // path, a mode above 5, a path that names a directory, directories that
    // cannot be created, or a file that does not open.
    bool Open(const char* path, uint32_t mode);
    bool OpenRead(const char* path) { return Open(path, READ); }
    bool OpenWrite(const char* path) { return Open(path, READ_WRITE_NEW); }
    // Closes the file. For a new file, true only when every byte written is
    // on the disk under its name; false (the old file kept) otherwise, and
    // after a write that failed. True for the other modes and when closed.
    bool Close();
    // Closes a new file without putting it in place: the old file stays as it
    // was. The same as Close for the other modes.
    void Abandon();
    // Why the last Open or Close failed, or a write to a new file did ("" when
    // none did).
    const std::string& GetFailure() const;
    // The absolute path of the file open (or last opened).
    const std::string& GetPath() const { return mPath; }
    bool IsOpen() const { return mFile != nullptr; }
    JBVfsFile* GetFile() const { return mFile; }

    // JBStream
    void Flush() override;
    uint32_t GetCaps() override;  // those of the open mode; 0 when closed
    uint64_t GetCursor() override;
    uint64_t GetLength() override;
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;
    uint32_t SetCursor(uint64_t position) override;
    JBStreamResult SetLength(uint64_t length) override;  // not supported: {4, 0}
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;

private:
    JBVfsFile* mFile = nullptr;
    std::unique_ptr<JBVfsFileReplacer> mReplacer;  // for a new file, until Close
    std::string mFailure;
    std::string mPath;
    uint64_t mLength = 0;
    uint32_t mCaps = 0;
};
