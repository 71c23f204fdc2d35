// Packed asset archives ("kov") as a file-system archive type.
//
//     KESPKOVRegisterArchiveProvider();   // once per process, after jb_vfs_init
//     jb_mount_virtual("_system", "_system.g");   // tried as kov first, then zip
//
// The mount's directory tree is built once from the entry paths: directories
// are matched ignoring case, files (through the reader's index) exactly.
// Entry names with "." or ".." components, backslashes or drive prefixes are
// left out of the tree, so nothing listed can lead outside the mount.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-kov/KOVArchive.h"
#include "jb-kov/KOVArchiveStream.h"
#include "jb-vfs/JBVfsArchive.h"

// One file of the tree, with the reader's entry.
struct KESPKOVArchiveFileEntry : JBVfsArchiveFileEntry {
    const KOV::ArchiveEntry* entry = nullptr;
};

class KESPKOVArchiveStream : public JBVfsArchiveStream {
public:
    explicit KESPKOVArchiveStream(KOV::ArchiveStream* state) : mState(state) {}
    ~KESPKOVArchiveStream() override;
    void Close() override;
    int IsAtEnd() override;
    size_t Read(void* buffer, size_t n) override;
    int Seek(int32_t offset, int whence) override;
    uint64_t Tell() override;
    int Unget(int byte) override;

private:
    KOV::ArchiveStream* mState;
};

class KESPKOVArchive : public JBVfsArchive {
public:
    explicit KESPKOVArchive(const char* archivePath) : JBVfsArchive(archivePath) {}
    ~KESPKOVArchive() override = default;

    bool Open(const char* path);
    // The file row of the entry at exactly `path`, or null.
    const JBVfsArchiveFileEntry* FindFile(const char* path) override;
    JBVfsArchiveStream* OpenStream(const char* path) override;

    // How many entries were left out of the tree as unsafe.
    uint32_t GetSkippedCount() const { return mSkipped; }

private:
    KOV::Archive mReader;
    uint32_t mSkipped = 0;
};

class KESPKOVArchiveProvider : public JBVfsArchiveProvider {
public:
    const char* GetName() override { return "kov"; }
    JBVfsArchive* Open(const char* archivePath, uint32_t flags) override;
};

void KESPKOVRegisterArchiveProvider();
