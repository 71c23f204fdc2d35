// JBFileStream: a file of the virtual file system (an operating-system file
// or an entry of a mounted archive), opened through the jb_ stdio layer.
//
// Positions go through the stdio layer's 32-bit jb_ftell / jb_fseek.
#pragma once

#include "jb-stream/JBStream.h"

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
    void Close();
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
    uint64_t mLength = 0;
    uint32_t mCaps = 0;
};
