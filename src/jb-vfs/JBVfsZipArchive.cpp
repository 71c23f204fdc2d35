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

// The caller gets either a fully opened archive or null: a failed open deletes the object, along
// with the entries the directory walk had already added to its tree.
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

// Scans backwards for the record's signature, so the hit nearest the end of the file wins, then
// reads the 22 bytes there and derives where the directory starts. The record is filled in as the
// checks proceed, so its contents count only when true is returned.
bool JBVfsZipArchive::FindEndRecord(FILE* file, JBVfsZipEndRecord* record) {
    if (fseeko(file, 0, SEEK_END) != 0) return false;
    off_t fileSize = ftello(file);
    if (fileSize < 0) return false;
    // Positions are kept in 32-bit fields from here on; this limit is what makes the uint32_t
    // casts below lossless.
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
    // For a file of 1000 bytes the windows start at 744, 492, 240 and 0. A file shorter than 256
    // bytes is covered by a single window of its own length.
    int64_t start = size > 256 ? size - 256 : 0;
    int64_t hit = -1;
    for (;;) {
        size_t len = size_t(std::min<int64_t>(256, size - start));
        if (!ReadAt(file, uint64_t(start), window, len)) return false;
        // The first position tried is the last one where four signature bytes still fit in the
        // window.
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
    // With the record at 5000, a directory size of 400 and a stored offset of 4500, the directory
    // really starts at 4600, so 100 bytes precede the archive. Open adds the same 100 to each
    // local header offset.
    record->prefix = record->centralDirStart - record->centralDirOffset;
    return true;
}

bool JBVfsZipArchive::FindSingleDiskEndRecord(FILE* file, const char* source, JBVfsZipEndRecord* record) {
    if (!FindEndRecord(file, record)) {
        jb_vfs_log_error("ZIP ERROR: %s: no end of central directory record", source);
        return false;
    }
    if (record->thisDisk != 0 || record->centralDirDisk != 0 || record->entriesOnDisk != record->totalEntries) {
        jb_vfs_log_error("ZIP ERROR: %s: multi-disk archives are not supported", source);
        return false;
    }
    return true;
}

// Steps from header to header by the lengths each one declares. The field and name pointers handed
// to the visitor refer to buffers reused for the next header, so a visitor that keeps the data
// must copy it.
bool JBVfsZipArchive::WalkCentralDirectory(FILE* file, const char* source, const JBVfsZipEndRecord& rec,
                                           const CentralVisitor& visit) {
    std::vector<char> name(256);
    uint64_t pos = rec.centralDirStart;
    for (uint32_t i = 0; i < rec.totalEntries; ++i) {
        uint8_t h[kCentralSize];
        // pos is 64 bits wide, so the bounds sum cannot wrap, and it is tested before the read so
        // that the end record is not taken for a header.
        if (pos + kCentralSize > rec.position || !ReadAt(file, pos, h, kCentralSize) || Get32(h) != kCentralSignature) {
            jb_vfs_log_error("ZIP ERROR: %s: bad central directory header %u", source, i);
            return false;
        }
        size_t nameLen = Get16(h + kCenNameLen);
        size_t extraLen = Get16(h + kCenExtraLen);
        size_t commentLen = Get16(h + kCenCommentLen);
        uint64_t next = pos + kCentralSize + nameLen + extraLen + commentLen;
        if (next > rec.position) {
            jb_vfs_log_error("ZIP ERROR: %s: central directory header %u runs past the directory", source, i);
            return false;
        }
        // Rounds up to a multiple of 256 with room for the terminator: a name of 300 bytes gives
        // 512. The buffer is never shrunk, so later shorter names reuse it.
        if (name.size() < nameLen + 1) name.resize((nameLen + 1 + 255) / 256 * 256);
        // The name follows the fixed fields directly.
        if (fread(name.data(), 1, nameLen, file) != nameLen) {
            jb_vfs_log_error("ZIP ERROR: %s: unreadable entry name %u", source, i);
            return false;
        }
        name[nameLen] = '\0';
        CentralHeader header;
        header.index = i;
        header.fields = h;
        header.name = name.data();
        header.nameLength = nameLen;
        if (!visit(header)) return false;
        // The next header is found by absolute position, which also skips the extra field and the
        // comment that were not read.
        pos = next;
    }
    return true;
}

// Reads the directory once and closes the file; streams open the archive again by mArchivePath. A
// bad directory header fails the whole open, whereas a single unusable entry is only left out.
int JBVfsZipArchive::Open(const char* path) {
    if (!path) return -1;
    FILE* file = fopen(path, "rb");
    if (!file) return -1;
    JBVfsZipEndRecord rec;
    if (!FindSingleDiskEndRecord(file, path, &rec)) {
        fclose(file);
        return -1;
    }
    mArchivePath = path;
    bool ok = WalkCentralDirectory(file, path, rec, [&](const CentralHeader& h) {
        // Added in 64 bits, so a large stored offset plus the prefix cannot wrap to a small value
        // and slip past the check below. With the directory at 4600, the highest offset accepted
        // is 4570, leaving room for the fixed 30-byte local header.
        uint64_t local = uint64_t(Get32(h.fields + kCenLocalOffset)) + rec.prefix;
        // An entry whose data cannot lie in front of the directory is left
        // out; the rest of the archive stays usable.
        if (local + kLocalSize > rec.centralDirStart) {
            jb_vfs_log_error("ZIP ERROR: %s: entry '%.200s' has a local header offset past the data", path, h.name);
        } else {
            // The result is not looked at: an entry the tree refuses is dropped and the walk goes
            // on.
            AddEntry(h.fields, h.name, h.nameLength, uint32_t(local));
        }
        return true;
    });
    fclose(file);
    return ok ? 0 : -1;
}

bool JBVfsZipArchive::AddEntry(const uint8_t* h, const char* name, size_t nameLen, uint32_t localOffset) {
    JBVfsZipFileEntry* entry = new JBVfsZipFileEntry;
    entry->size = Get32(h + kCenSize);
    entry->localHeaderOffset = localOffset;
    entry->crc32 = Get32(h + kCenCrc);
    entry->method = Get16(h + kCenMethod);
    entry->compressedSize = Get32(h + kCenCompSize);
    entry->uncompressedSize = entry->size;
    // On refusal the entry still belongs to this method and is deleted here; otherwise it stays
    // with the tree.
    if (!AddTreeEntry(name, nameLen, entry)) {
        delete entry;
        return false;
    }
    return true;
}

JBVfsArchiveStream* JBVfsZipArchive::OpenStream(const char* path) {
    JBVfsArchiveFileEntry* entry = FindFileEntry(path);
    if (!entry) return nullptr;
    // The cast relies on AddEntry having created the tree's file entries as JBVfsZipFileEntry. The
    // stream keeps this pointer, so the archive must outlive it.
    return JBVfsZipStream::Create(mArchivePath.c_str(), static_cast<JBVfsZipFileEntry*>(entry));
}
