/*
 * Opens a file through the jb_ stdio layer and reads, writes and seeks in it as a stream. Open
 * picks a row of the mode table; a row that truncates goes through a JBVfsFileReplacer, the others
 * through jb_fopen. Either way mFile serves the later calls, and a set mReplacer tells Close,
 * Abandon, Flush and WriteBytes that a replacement is pending. Write and flush errors are noted in
 * the replacer, and Close answers with the result of its Commit.
 */
#include "jb-stream/JBFileStream.h"

#include <cerrno>
#include <climits>

#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsReplaceFile.h"
#include "jb-vfs/JBVfsStdio.h"

namespace {

struct ModeInfo {
    const char* fileMode;
    uint32_t caps;
    bool truncates;
};

constexpr uint32_t kReadWriteSeek = JB_STREAM_CAN_READ | JB_STREAM_CAN_WRITE | JB_STREAM_CAN_SEEK;

// Indexed by the open mode, so the rows must keep the order of the enum in the header.
const ModeInfo kModes[6] = {
    {"a+", kReadWriteSeek, false},                            // APPEND
    {"rb", JB_STREAM_CAN_READ | JB_STREAM_CAN_SEEK, false},   // READ
    {"rb+", kReadWriteSeek, false},                           // READ_WRITE
    {"rb+", kReadWriteSeek, false},                           // READ_WRITE_AFFIRM (existing file)
    {"wb+", kReadWriteSeek, true},                            // READ_WRITE_NEW
    {"wb+", JB_STREAM_CAN_WRITE | JB_STREAM_CAN_SEEK, true},  // WRITE
};

}  // namespace

// A new file still open here is committed as by Close, with the result dropped; call Abandon first
// to keep the old file.
JBFileStream::~JBFileStream() { Close(); }

bool JBFileStream::Open(const char* path, uint32_t mode) {
    Close();
    mLength = 0;
    mFailure.clear();
    mPath.clear();
    // The mode test also bounds the index into kModes below.
    if (!path || !*path || mode > WRITE) return false;
    mPath = JBFileSys::GetAbsoluteFilePath(path);

    JBVfsStat stat{};
    const bool exists = JBFileSys::GetFileStat(path, stat) && stat.exists;
    // A directory is not a file, whatever the C runtime would open.
    if (exists && stat.isDirectory) {
        mFailure = "a folder of that name is there";
        return false;
    }

    // A copy, because READ_WRITE_AFFIRM on a missing file turns its row into the truncating form.
    ModeInfo info = kModes[mode];
    bool affirm = mode == READ_WRITE_NEW;
    if (mode == READ_WRITE_AFFIRM && !exists) {
        info.fileMode = "wb+";
        info.truncates = true;
        affirm = true;
    }
    if (affirm) {
        const std::string directory = JBFileSys::GetPathDirectory(path);
        if (!directory.empty() && !JBFileSys::AffirmPath(directory.c_str())) {
            mFailure = "its folder cannot be made";
            return false;
        }
    }

    if (info.truncates) {
        // The folders were made above where the mode makes them.
        auto replacer = std::make_unique<JBVfsFileReplacer>();
        if (!replacer->Begin(path, false)) {
            mFailure = replacer->GetReason();
            return false;
        }
        // The replacer closes this file, so Close must not hand it to jb_fclose as well.
        mFile = replacer->GetFile();
        mReplacer = std::move(replacer);
        mCaps = info.caps;
        return true;
    }

    mFile = jb_fopen(path, info.fileMode);
    if (!mFile) {
        mFailure = "it does not open";
        return false;
    }
    mCaps = info.caps;
    // The size is taken once, here; afterwards only WriteBytes raises it.
    mLength = (exists && !info.truncates) ? stat.size : 0;
    return true;
}

bool JBFileStream::Close() {
    bool ok = true;
    if (mReplacer) {
        ok = mReplacer->Commit();
        if (!ok) mFailure = mReplacer->GetReason();
        mReplacer.reset();
    } else if (mFile) {
        jb_fclose(mFile);
    }
    mFile = nullptr;
    mLength = 0;
    mCaps = 0;
    return ok;
}

const std::string& JBFileStream::GetFailure() const {
    return mReplacer && mReplacer->HasFailed() ? mReplacer->GetReason() : mFailure;
}

void JBFileStream::Abandon() {
    if (mReplacer) {
        // The reason is copied before the replacer goes, and mFile is cleared so that Close does
        // not close the file a second time.
        mFailure = mReplacer->GetReason();
        mReplacer.reset();  // closes and removes the temporary file
        mFile = nullptr;
    }
    Close();
}

void JBFileStream::Flush() {
    if (jb_fflush(mFile) != 0 && mReplacer) mReplacer->NoteFailure("writing", errno);
}

uint32_t JBFileStream::GetCaps() { return mFile ? mCaps : 0; }

// Widening through int64_t keeps the sign, so a position of -1 comes out as the largest uint64_t.
uint64_t JBFileStream::GetCursor() { return uint64_t(int64_t(jb_ftell(mFile))); }

uint64_t JBFileStream::GetLength() { return mLength; }

JBStreamResult JBFileStream::ReadBytes(void* buffer, uint64_t size) {
    if (!mFile || size == 0) return {JB_STREAM_OK, 0};
    return {JB_STREAM_OK, jb_fread(buffer, 1, size_t(size), mFile)};
}

uint32_t JBFileStream::SetCursor(uint64_t position) {
    // The stdio layer positions files with 32-bit offsets.
    if (position > uint64_t(INT32_MAX)) return JB_STREAM_ERROR;
    return jb_fseek(mFile, int32_t(position), SEEK_SET) == 0 ? JB_STREAM_OK : JB_STREAM_ERROR;
}

JBStreamResult JBFileStream::SetLength(uint64_t) { return {JB_STREAM_NOT_SUPPORTED, 0}; }

JBStreamResult JBFileStream::WriteBytes(const void* buffer, uint64_t size) {
    if (!mFile || size == 0) return {JB_STREAM_OK, 0};
    const size_t written = jb_fwrite(buffer, 1, size_t(size), mFile);
    if (written != size && mReplacer) mReplacer->NoteFailure("writing", errno);
    // Only a write that ends past the known length raises it: 10 bytes written at 20 in a file of
    // 100 end at 30 and leave 100. A negative position is ignored.
    const int32_t position = jb_ftell(mFile);
    if (position >= 0 && uint64_t(position) > mLength) mLength = uint64_t(position);
    return {JB_STREAM_OK, written};
}
