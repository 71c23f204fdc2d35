// The zip archive provider and the archive: end record, central directory
// and the directory tree.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "jb-vfs/JBVfsLog.h"
#include "jb-vfs/JBVfsZip.h"
#include "jb-vfs/JBVfsZipFormat.h"

using namespace jbzip;

JBVfsArchive* JBVfsZipArchiveProvider::Open(const char* archivePath, uint32_t flags) {
    (void)flags;
    JBVfsZipArchive* archive = new JBVfsZipArchive(archivePath);
    if (archive->Open(archivePath) != 0) {
        delete archive;
        return nullptr;
    }
    return archive;
}

JBVfsZipArchive::JBVfsZipArchive(const char* archivePath) : JBVfsArchive(archivePath) {}

JBVfsZipArchive::~JBVfsZipArchive() = default;

bool JBVfsZipArchive::FindEndRecord(FILE* file, JBVfsZipEndRecord* record) {
    if (fseeko(file, 0, SEEK_END) != 0) return false;
    off_t fileSize = ftello(file);
    if (fileSize < 0) return false;
    if (fileSize > off_t(INT32_MAX)) {
        jb_vfs_log_error("ZIP ERROR: archive of %lld bytes is too large (limit 2 GiB)", (long long)fileSize);
        return false;
    }
    const int64_t size = int64_t(fileSize);
    if (size < int64_t(kEndSize)) return false;

    // Windows of 256 bytes from the end backwards, overlapping by 4 bytes so
    // that a signature across a border is seen. The last window starts at 0,
    // so the record of an empty archive (22 bytes, at offset 0) is found.
    uint8_t window[256];
    int64_t start = size > 256 ? size - 256 : 0;
    int64_t hit = -1;
    for (;;) {
        size_t len = size_t(std::min<int64_t>(256, size - start));
        if (!ReadAt(file, uint64_t(start), window, len)) return false;
        for (int64_t p = int64_t(len) - 4; p >= 0; --p) {
            if (Get32(window + p) != kEndSignature) continue;
            // A record needs its 22 bytes inside the file.
            if (start + p + int64_t(kEndSize) > size) continue;
            hit = start + p;
            break;
        }
        if (hit >= 0 || start == 0) break;
        start = start > 252 ? start - 252 : 0;
    }
    if (hit < 0) return false;

    uint8_t r[kEndSize];
    if (!ReadAt(file, uint64_t(hit), r, kEndSize)) return false;
    record->position = uint32_t(hit);
    record->thisDisk = Get16(r + 4);
    record->centralDirDisk = Get16(r + 6);
    record->entriesOnDisk = Get16(r + 8);
    record->totalEntries = Get16(r + 10);
    record->centralDirSize = Get32(r + 12);
    record->centralDirOffset = Get32(r + 16);
    record->commentLength = Get16(r + 20);
    // The directory ends where the record begins; the stored offset only
    // tells how many bytes sit in front of the archive.
    if (record->centralDirSize > record->position) {
        jb_vfs_log_error("ZIP ERROR: central directory size %u exceeds its position %u", record->centralDirSize,
                         record->position);
        return false;
    }
    record->centralDirStart = record->position - record->centralDirSize;
    if (record->centralDirOffset > record->centralDirStart) {
        jb_vfs_log_error("ZIP ERROR: central directory offset %u lies past its start %u", record->centralDirOffset,
                         record->centralDirStart);
        return false;
    }
    record->prefix = record->centralDirStart - record->centralDirOffset;
    return true;
}

int JBVfsZipArchive::Open(const char* path) {
    if (!path) return -1;
    FILE* file = fopen(path, "rb");
    if (!file) return -1;
    JBVfsZipEndRecord rec;
    if (!FindEndRecord(file, &rec)) {
        jb_vfs_log_error("ZIP ERROR: %s: no end of central directory record", path);
        fclose(file);
        return -1;
    }
    if (rec.thisDisk != 0 || rec.centralDirDisk != 0 || rec.entriesOnDisk != rec.totalEntries) {
        jb_vfs_log_error("ZIP ERROR: %s: multi-disk archives are not supported", path);
        fclose(file);
        return -1;
    }
    mArchivePath = path;

    std::vector<char> name(256);
    uint64_t pos = rec.centralDirStart;
    for (uint32_t i = 0; i < rec.totalEntries; ++i) {
        uint8_t h[kCentralSize];
        // Every header, with its name, extra field and comment, must lie inside
        // the central directory, so hostile counts and lengths stop here.
        if (pos + kCentralSize > rec.position || !ReadAt(file, pos, h, kCentralSize) || Get32(h) != kCentralSignature) {
            jb_vfs_log_error("ZIP ERROR: %s: bad central directory header %u", path, i);
            fclose(file);
            return -1;
        }
        size_t nameLen = Get16(h + kCenNameLen);
        size_t extraLen = Get16(h + kCenExtraLen);
        size_t commentLen = Get16(h + kCenCommentLen);
        uint64_t next = pos + kCentralSize + nameLen + extraLen + commentLen;
        if (next > rec.position) {
            jb_vfs_log_error("ZIP ERROR: %s: central directory header %u runs past the directory", path, i);
            fclose(file);
            return -1;
        }
        if (name.size() < nameLen + 1) name.resize((nameLen + 1 + 255) / 256 * 256);
        if (fread(name.data(), 1, nameLen, file) != nameLen) {
            jb_vfs_log_error("ZIP ERROR: %s: unreadable entry name %u", path, i);
            fclose(file);
            return -1;
        }
        name[nameLen] = '\0';
        uint64_t local = uint64_t(Get32(h + kCenLocalOffset)) + rec.prefix;
        if (local + kLocalSize > rec.centralDirStart) {
            jb_vfs_log_error("ZIP ERROR: %s: entry '%.200s' has a local header offset past the data", path,
                             name.data());
        } else {
            AddEntry(h, name.data(), nameLen, uint32_t(local));
        }
        pos = next;
    }
    fclose(file);
    return 0;
}

bool JBVfsZipArchive::AddEntry(const uint8_t* h, const char* name, size_t nameLen, uint32_t localOffset) {
    JBVfsZipFileEntry* entry = new JBVfsZipFileEntry;
    entry->size = Get32(h + kCenSize);
    entry->localHeaderOffset = localOffset;
    entry->crc32 = Get32(h + kCenCrc);
    entry->method = Get16(h + kCenMethod);
    entry->compressedSize = Get32(h + kCenCompSize);
    entry->uncompressedSize = entry->size;
    if (!AddTreeEntry(name, nameLen, entry)) {
        delete entry;
        return false;
    }
    return true;
}

JBVfsArchiveStream* JBVfsZipArchive::OpenStream(const char* path) {
    JBVfsArchiveFileEntry* entry = FindFileEntry(path);
    if (!entry) return nullptr;
    return JBVfsZipStream::Create(mArchivePath.c_str(), static_cast<JBVfsZipFileEntry*>(entry));
}
