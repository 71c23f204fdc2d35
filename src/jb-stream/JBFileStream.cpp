#include "jb-stream/JBFileStream.h"

#include <climits>

#include "jb-vfs/JBFileSys.h"
#include "jb-vfs/JBVfsStdio.h"

namespace {

struct ModeInfo {
    const char* fileMode;
    uint32_t caps;
    bool truncates;
};

constexpr uint32_t kReadWriteSeek = JB_STREAM_CAN_READ | JB_STREAM_CAN_WRITE | JB_STREAM_CAN_SEEK;

const ModeInfo kModes[6] = {
    {"a+", kReadWriteSeek, false},                            // APPEND
    {"rb", JB_STREAM_CAN_READ | JB_STREAM_CAN_SEEK, false},   // READ
    {"rb+", kReadWriteSeek, false},                           // READ_WRITE
    {"rb+", kReadWriteSeek, false},                           // READ_WRITE_AFFIRM (existing file)
    {"wb+", kReadWriteSeek, true},                            // READ_WRITE_NEW
    {"wb+", JB_STREAM_CAN_WRITE | JB_STREAM_CAN_SEEK, true},  // WRITE
};

}  // namespace

JBFileStream::~JBFileStream() { Close(); }

bool JBFileStream::Open(const char* path, uint32_t mode) {
    Close();
    mLength = 0;
    if (!path || !*path || mode > WRITE) return false;

    JBVfsStat stat{};
    const bool exists = JBFileSys::GetFileStat(path, stat) && stat.exists;
    // A directory is not a file, whatever the C runtime would open.
    if (exists && stat.isDirectory) return false;

    ModeInfo info = kModes[mode];
    bool affirm = mode == READ_WRITE_NEW;
    if (mode == READ_WRITE_AFFIRM && !exists) {
        info.fileMode = "wb+";
        info.truncates = true;
        affirm = true;
    }
    if (affirm) {
        const std::string directory = JBFileSys::GetPathDirectory(path);
        if (!directory.empty() && !JBFileSys::AffirmPath(directory.c_str())) return false;
    }

    mFile = jb_fopen(path, info.fileMode);
    if (!mFile) return false;
    mCaps = info.caps;
    mLength = (exists && !info.truncates) ? stat.size : 0;
    return true;
}

void JBFileStream::Close() {
    if (mFile) jb_fclose(mFile);
    mFile = nullptr;
    mLength = 0;
    mCaps = 0;
}

void JBFileStream::Flush() { jb_fflush(mFile); }

uint32_t JBFileStream::GetCaps() { return mFile ? mCaps : 0; }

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
    const int32_t position = jb_ftell(mFile);
    if (position >= 0 && uint64_t(position) > mLength) mLength = uint64_t(position);
    return {JB_STREAM_OK, written};
}
