// Zip archives mounted as directory trees (stored and deflated entries, no
// zip64, archives below 2 GiB), and the timestamp strip for reproducible
// packages.
//
// Entries up to 16384 bytes are loaded whole when opened; larger ones are
// decompressed on demand through two 4096-byte windows. Every entry's CRC-32
// is checked before its first stream opens; a mismatch, a truncated entry or
// a compression method other than stored (0) or deflate (8) fails the open.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>

#include <zlib.h>

#include "jb-vfs/JBVfsArchive.h"

class JBVfsZipArchiveProvider : public JBVfsArchiveProvider {
public:
    const char* GetName() override { return "zip"; }
    JBVfsArchive* Open(const char* archivePath, uint32_t flags) override;
};

struct JBVfsZipFileEntry : JBVfsArchiveFileEntry {
    uint32_t localHeaderOffset = 0;  // already corrected by the archive's prefix
    uint32_t crc32 = 0;
    uint16_t method = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    // Set once the entry's data has been checked against its CRC-32.
    std::atomic<uint8_t> verified{0};
};

// The end-of-central-directory record and what is derived from it.
struct JBVfsZipEndRecord {
    uint32_t position = 0;  // file offset of the record
    uint16_t thisDisk = 0;
    uint16_t centralDirDisk = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t totalEntries = 0;
    uint32_t centralDirSize = 0;
    uint32_t centralDirOffset = 0;
    uint16_t commentLength = 0;
    uint32_t centralDirStart = 0;  // position - size
    uint32_t prefix = 0;           // bytes in front of the archive
};

class JBVfsZipArchive : public JBVfsArchive {
public:
    explicit JBVfsZipArchive(const char* archivePath);
    ~JBVfsZipArchive() override;

    // 0, or -1 with a logged error.
    int Open(const char* path);

    JBVfsArchiveStream* OpenStream(const char* path) override;

    // Finds the end record nearest the end of the file; false when missing or
    // inconsistent with the file size.
    static bool FindEndRecord(FILE* file, JBVfsZipEndRecord* record);

    // FindEndRecord, refusing multi-disk archives; failures are logged with
    // `source` (the path shown in messages).
    static bool FindSingleDiskEndRecord(FILE* file, const char* source, JBVfsZipEndRecord* record);

    // One central-directory header as the walk hands it on.
    struct CentralHeader {
        uint32_t index = 0;
        const uint8_t* fields = nullptr;  // the fixed 46 bytes
        const char* name = nullptr;       // NUL-terminated
        size_t nameLength = 0;
    };
    using CentralVisitor = std::function<bool(const CentralHeader&)>;

    // Visits the record's headers in order. Every header, with its name,
    // extra field and comment, must lie inside the central directory, so a
    // hostile entry count or length stops the walk (logged). False when a
    // header is bad or the visitor returns false (the visitor logs its own
    // failures). The visitor may move the file position.
    static bool WalkCentralDirectory(FILE* file, const char* source, const JBVfsZipEndRecord& record,
                                     const CentralVisitor& visit);

private:
    // localOffset is already corrected by the prefix.
    bool AddEntry(const uint8_t* header, const char* name, size_t nameLen, uint32_t localOffset);
};

class JBVfsZipStream : public JBVfsArchiveStream {
public:
    static constexpr uint32_t kWholeLimit = 0x4000;  // entries up to this load whole
    static constexpr uint32_t kWindowSize = 4096;
    static constexpr uint32_t kInputSize = 8192;

    // Opens the archive file again and prepares the entry; null on failure
    // (logged).
    static JBVfsZipStream* Create(const char* archivePath, JBVfsZipFileEntry* entry);
    ~JBVfsZipStream() override;

    void Close() override;
    int IsAtEnd() override;
    size_t Read(void* buffer, size_t n) override;
    int Seek(int32_t offset, int whence) override;
    uint64_t Tell() override;
    int Unget(int byte) override;

private:
    JBVfsZipStream() = default;
    bool LoadWhole();
    bool InitWindows();
    bool Verify();
    bool StartInflater();
    bool ResetInflater();
    size_t Inflate(uint8_t* out, size_t n, uint8_t* input, size_t inputSize);
    size_t ReadStored(uint64_t offset, uint8_t* out, size_t n);
    void FillWindow(int window, int64_t block);

    struct Window {
        int64_t block = -1;
        uint64_t start = 0;
        uint32_t count = 0;
        uint8_t* data = nullptr;
    };

    FILE* mFile = nullptr;
    JBVfsZipFileEntry* mEntry = nullptr;
    uint64_t mDataStart = 0;
    uint64_t mConsumed = 0;
    uint64_t mCursor = 0;
    z_stream mZ{};
    bool mZActive = false;
    bool mWhole = false;
    uint8_t* mBlock = nullptr;  // whole entry, or input buffer + two windows
    uint8_t* mInput = nullptr;
    size_t mInputSize = 0;
    Window mWindows[2];
    int64_t mDecoderBlock = -1;
    JBVfsPushBack mPushBack;
};

// Rewrites a zip without times, dates, extra fields and comments. Sizes and
// CRC come from the central directory and the data-descriptor flag is
// cleared, so the output is a plain, self-consistent archive. Paths are
// operating-system paths relative to the process's current directory.
// 0, or -1 (logged).
int jb_zip_strip_timestamps(const char* sourcePath, const char* destinationPath);
