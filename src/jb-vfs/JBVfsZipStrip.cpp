// Rewriting a zip without times, dates, extra fields and comments, so that
// packages built from the same files are byte-identical.
//
// Sizes and CRC are taken from the central directory and the data-descriptor
// flag (bit 3) is cleared in both headers: the descriptors that may follow
// entry data are not copied, so the output must not announce them, and a
// streaming writer's zeroed local sizes must not decide how much data is
// copied.
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-vfs/JBVfsStdio.h"

#include "jb-vfs/JBVfsLog.h"
#include "jb-vfs/JBVfsZip.h"
#include "jb-vfs/JBVfsZipFormat.h"

using namespace jbzip;

namespace {

const uint16_t kDataDescriptorFlag = 8;

bool CopyBytes(FILE* src, FILE* dst, uint64_t n) {
    uint8_t buffer[65536];
    while (n > 0) {
        size_t want = size_t(n < sizeof(buffer) ? n : sizeof(buffer));
        if (fread(buffer, 1, want, src) != want) return false;
        if (fwrite(buffer, 1, want, dst) != want) return false;
        n -= want;
    }
    return true;
}

bool Skip(FILE* f, uint64_t n) { return fseeko(f, off_t(n), SEEK_CUR) == 0; }

// The first pass: local headers and data, in central-directory order.
// Records each entry's new offset.
bool WriteEntries(FILE* src, FILE* dst, const JBVfsZipEndRecord& rec, std::vector<uint32_t>& offsets,
                  const char* source) {
    return JBVfsZipArchive::WalkCentralDirectory(src, source, rec, [&](const JBVfsZipArchive::CentralHeader& h) {
        const uint8_t* c = h.fields;
        const uint32_t i = h.index;
        uint64_t local = uint64_t(Get32(c + kCenLocalOffset)) + rec.prefix;
        uint8_t l[kLocalSize];
        if (!ReadAt(src, local, l, kLocalSize) || Get32(l) != kLocalSignature) {
            jb_vfs_log_error("ZIP ERROR: %s: bad local header for entry %u", source, i);
            return false;
        }
        uint16_t nameLen = Get16(l + kLocNameLen);
        uint16_t extraLen = Get16(l + kLocExtraLen);
        uint16_t method = Get16(c + kCenMethod);
        uint32_t dataSize = method != 0 ? Get32(c + kCenCompSize) : Get32(c + kCenSize);

        Put16(l + kLocFlags, uint16_t(Get16(l + kLocFlags) & ~kDataDescriptorFlag));
        Put16(l + kLocTime, 0);
        Put16(l + kLocDate, 0);
        Put16(l + kLocExtraLen, 0);
        memcpy(l + kLocCrc, c + kCenCrc, 4);
        memcpy(l + kLocCompSize, c + kCenCompSize, 4);
        memcpy(l + kLocSize, c + kCenSize, 4);
        off_t out = ftello(dst);
        if (out < 0 || uint64_t(out) > UINT32_MAX) return false;
        offsets[i] = uint32_t(out);
        if (fwrite(l, 1, kLocalSize, dst) != kLocalSize) return false;
        if (!CopyBytes(src, dst, nameLen) || !Skip(src, extraLen) || !CopyBytes(src, dst, dataSize)) {
            jb_vfs_log_error("ZIP ERROR: %s: cannot copy entry %u", source, i);
            return false;
        }
        return true;
    });
}

// The second pass: the central directory and the end record.
bool WriteDirectory(FILE* src, FILE* dst, const JBVfsZipEndRecord& rec, const std::vector<uint32_t>& offsets,
                    const char* source) {
    off_t start = ftello(dst);
    if (start < 0 || uint64_t(start) > UINT32_MAX) return false;
    bool ok = JBVfsZipArchive::WalkCentralDirectory(src, source, rec, [&](const JBVfsZipArchive::CentralHeader& h) {
        uint8_t c[kCentralSize];
        memcpy(c, h.fields, kCentralSize);
        Put16(c + kCenFlags, uint16_t(Get16(c + kCenFlags) & ~kDataDescriptorFlag));
        Put32(c + kCenLocalOffset, offsets[h.index]);
        Put16(c + kCenTime, 0);
        Put16(c + kCenDate, 0);
        Put16(c + kCenExtraLen, 0);
        Put16(c + kCenCommentLen, 0);
        if (fwrite(c, 1, kCentralSize, dst) != kCentralSize || fwrite(h.name, 1, h.nameLength, dst) != h.nameLength) {
            jb_vfs_log_error("ZIP ERROR: %s: cannot copy the name of entry %u", source, h.index);
            return false;
        }
        return true;
    });
    if (!ok) return false;
    off_t end = ftello(dst);
    if (end < 0 || uint64_t(end) > UINT32_MAX) return false;
    uint8_t e[kEndSize];
    Put32(e, kEndSignature);
    Put16(e + 4, rec.thisDisk);
    Put16(e + 6, rec.centralDirDisk);
    Put16(e + 8, rec.entriesOnDisk);
    Put16(e + 10, rec.totalEntries);
    Put32(e + 12, uint32_t(end - start));
    Put32(e + 16, uint32_t(start));
    Put16(e + 20, 0);
    return fwrite(e, 1, kEndSize, dst) == kEndSize;
}

}  // namespace

int jb_zip_strip_timestamps(const char* sourcePath, const char* destinationPath) {
    if (!sourcePath || !destinationPath) return -1;
    FILE* src = fopen(sourcePath, "rb");
    if (!src) return -1;
    // Both paths count from the process's folder, as they always have; the
    // copy is made beside the destination and put in its place whole.
    std::string destination = destinationPath;
    if (destination.empty() || destination[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here)) destination = std::string(here) + "/" + destination;
    }
    JBVfsFileReplacer out;
    if (!out.Begin(destination.c_str())) {
        fclose(src);
        jb_report_save_failure("RUDOFileSystem.stripPKZipTimestamps", out.GetPath(), out.GetReason());
        return -1;
    }
    FILE* dst = out.GetFile()->file;
    JBVfsZipEndRecord rec;
    bool ok = JBVfsZipArchive::FindSingleDiskEndRecord(src, sourcePath, &rec);
    if (ok) {
        std::vector<uint32_t> offsets(rec.totalEntries);
        ok = WriteEntries(src, dst, rec, offsets, sourcePath) && WriteDirectory(src, dst, rec, offsets, sourcePath);
        if (!ok) jb_vfs_log_error("ZIP ERROR: cannot write %s", destinationPath);
    }
    fclose(src);
    if (!ok) return -1;  // the replacer removes what it wrote
    if (out.Commit()) return 0;
    jb_report_save_failure("RUDOFileSystem.stripPKZipTimestamps", out.GetPath(), out.GetReason());
    return -1;
}
