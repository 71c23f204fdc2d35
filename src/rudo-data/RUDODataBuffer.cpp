// The data buffer's engine side: locking, views, loading and saving, and the
// in-place transforms.
#include "rudo-data/RUDODataBuffer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "jb-stream/JBBase64.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBDeflate.h"
#include "jb-stream/JBFileStream.h"
#include "jb-stream/JBHexAdapter.h"
#include "jb-stream/JBMemStream.h"
#include "jb-vfs/JBVfsReplaceFile.h"

namespace {

bool EndsWithNoCase(const char* text, const char* suffix) {
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    if (m > n) return false;
    for (size_t i = 0; i < m; ++i)
        if (std::tolower(static_cast<unsigned char>(text[n - m + i])) != suffix[i]) return false;
    return true;
}

// Pieces in which adapters are drained.
constexpr uint64_t kPiece = 16384;

}  // namespace

RUDODataBuffer::RUDODataBuffer() { JB_RTTI_INIT(RUDOLuaObject); }

RUDODataBuffer::~RUDODataBuffer() {
    RUDOScopedMutexLock lock(mMutex);
    mBytes.Resize(0);
    mViews.clear();
}

// ---------------------------------------------------------------------------
// Locking and views

void RUDODataBuffer::Lock(uint8_t** bytes, size_t* size) {
    mMutex.Lock();
    if (bytes) *bytes = mBytes.data;
    if (size) *size = static_cast<size_t>(mBytes.size);
}

void RUDODataBuffer::Unlock() { mMutex.Unlock(); }

void RUDODataBuffer::AttachView(View* view) {
    RUDOScopedMutexLock lock(mMutex);
    if (std::find(mViews.begin(), mViews.end(), view) == mViews.end()) mViews.push_back(view);
}

void RUDODataBuffer::DetachView(View* view) {
    RUDOScopedMutexLock lock(mMutex);
    mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end());
}

void RUDODataBuffer::NotifyViews() {
    for (View* view : mViews) view->OnBytesChanged(mBytes.data, static_cast<size_t>(mBytes.size));
}

void RUDODataBuffer::Replace(JBLeanArray<unsigned char>& bytes) {
    mBytes.Take(bytes);
    NotifyViews();
}

// ---------------------------------------------------------------------------
// Content

bool RUDODataBuffer::Load(const void* bytes, size_t size) {
    JBLeanArray<unsigned char> copy;
    if (!bytes) size = 0;
    if (copy.Resize(size) != JB_LEAN_OK) return false;
    if (size) std::memcpy(copy.data, bytes, size);
    RUDOScopedMutexLock lock(mMutex);
    Replace(copy);
    return true;
}

void RUDODataBuffer::Clear() {
    RUDOScopedMutexLock lock(mMutex);
    mBytes.Resize(0);
    NotifyViews();
}

size_t RUDODataBuffer::GetSize() {
    RUDOScopedMutexLock lock(mMutex);
    return static_cast<size_t>(mBytes.size);
}

std::vector<uint8_t> RUDODataBuffer::GetBytes() {
    RUDOScopedMutexLock lock(mMutex);
    return std::vector<uint8_t>(mBytes.data, mBytes.data + mBytes.size);
}

bool RUDODataBuffer::Load(const char* fileName) {
    if (!fileName || !*fileName) return false;
    JBFileStream file;
    if (!file.Open(fileName, JBFileStream::READ)) return false;
    const uint64_t length = file.GetLength();
    // The lock is held for the whole read: another thread sees the old
    // content or the complete file, never part of it.
    RUDOScopedMutexLock lock(mMutex);
    JBLeanArray<unsigned char> bytes;
    if (bytes.Resize(length) != JB_LEAN_OK) return false;
    uint64_t done = 0;
    while (done < length) {
        JBStreamResult r = file.ReadBytes(bytes.data + done, length - done);
        if (r.code != JB_STREAM_OK || r.size == 0) break;
        done += r.size;
    }
    if (done != length) return false;
    Replace(bytes);
    return true;
}

bool RUDODataBuffer::ShouldInflate(const char* fileName, uint32_t mode) {
    if (mode == NO_INFLATE) return false;
    if (mode == FORCE_INFLATE) return true;
    return fileName && (EndsWithNoCase(fileName, ".zip") || EndsWithNoCase(fileName, ".gz"));
}

int32_t RUDODataBuffer::InflateWindowBits(const char* fileName, const uint8_t* head, size_t headSize,
                                          int32_t windowBits) {
    // A real gzip file (magic 1F 8B) needs the gzip form; raw deflate data
    // that merely carries the name keeps the bits it was given.
    if (fileName && EndsWithNoCase(fileName, ".gz") && headSize >= 2 && head[0] == 0x1F && head[1] == 0x8B)
        return 15 + 16;
    return windowBits;
}

bool RUDODataBuffer::Load(const char* fileName, uint32_t mode, int32_t windowBits) {
    if (!Load(fileName)) return false;
    if (!ShouldInflate(fileName, mode)) return true;
    return Inflate(InflateWindowBits(fileName, windowBits));
}

int32_t RUDODataBuffer::InflateWindowBits(const char* fileName, int32_t windowBits) {
    RUDOScopedMutexLock lock(mMutex);
    return InflateWindowBits(fileName, mBytes.data, static_cast<size_t>(mBytes.size), windowBits);
}

bool RUDODataBuffer::Save(const char* fileName, const char* who) {
    std::string reason, path;
    bool ok;
    {
        // Held for the whole write: the file is this content, not a mix of it
        // and a change another thread makes meanwhile.
        RUDOScopedMutexLock lock(mMutex);
        ok = jb_replace_file(fileName, mBytes.data, static_cast<size_t>(mBytes.size), &reason, &path);
    }
    if (!ok) jb_report_save_failure(who, path.empty() && fileName ? fileName : path, reason);
    return ok;
}

// ---------------------------------------------------------------------------
// Transforms

bool RUDODataBuffer::ReplaceFromStream(JBStream& stream) {
    const uint64_t length = stream.GetLength();
    JBLeanArray<unsigned char> bytes;
    if (bytes.Resize(length) != JB_LEAN_OK) return false;
    stream.SetCursor(0);
    if (length && stream.ReadBytes(bytes.data, length).size != length) return false;
    Replace(bytes);
    return true;
}

bool RUDODataBuffer::Decode(JBStreamAdapter& adapter, bool strict) {
    RUDOScopedMutexLock lock(mMutex);
    JBByteStream source(static_cast<const void*>(mBytes.data), mBytes.size, mBytes.size);
    JBMemStream out;
    if (adapter.Open(&source) != 0) return false;
    bool ok = true;
    unsigned char piece[kPiece];
    for (;;) {
        JBStreamResult r = adapter.ReadBytes(piece, sizeof piece);
        if (r.code == JB_STREAM_ERROR && strict) ok = false;
        if (r.size && out.WriteBytes(piece, r.size).size != r.size) return false;
        if (r.size < sizeof piece) break;
    }
    adapter.Close();
    if (!ok) return false;
    return ReplaceFromStream(out);
}

bool RUDODataBuffer::Encode(JBStreamAdapter& adapter) {
    RUDOScopedMutexLock lock(mMutex);
    JBMemStream out;
    if (adapter.Open(&out) != 0) return false;
    JBStreamResult r = mBytes.size ? adapter.WriteBytes(mBytes.data, mBytes.size) : JBStreamResult{0, 0};
    adapter.Close();  // writes the padding or the last block
    if (r.code != JB_STREAM_OK) return false;
    return ReplaceFromStream(out);
}

bool RUDODataBuffer::Inflate(int32_t windowBits) {
    {
        // Empty gives empty: there is no stream to find the end of.
        RUDOScopedMutexLock lock(mMutex);
        if (mBytes.size == 0) return true;
    }
    JBDeflateReader reader;
    reader.SetWindowBits(windowBits);
    // Data that does not inflate to its end is kept as it was.
    return Decode(reader, true);
}

bool RUDODataBuffer::Deflate(int32_t level, int32_t windowBits) {
    if (windowBits < 0) {
        // Raw deflate of nothing is nothing. A zlib or gzip stream (positive
        // window bits) keeps its header and trailer, as the caller asked.
        RUDOScopedMutexLock lock(mMutex);
        if (mBytes.size == 0) return true;
    }
    JBDeflateWriter writer;
    writer.SetLevel(level);
    writer.SetWindowBits(windowBits);
    return Encode(writer);
}

bool RUDODataBuffer::Base64Encode() {
    JBBase64Writer writer;
    return Encode(writer);
}

bool RUDODataBuffer::HexEncode() {
    JBHexAdapter hex;
    return Encode(hex);
}

// Malformed base64 or hex text is decoded as far as it goes: the decoders
// read foreign characters as zero bits, and what they produce is kept.
bool RUDODataBuffer::Base64Decode() {
    JBBase64Reader reader;
    return Decode(reader, false);
}

bool RUDODataBuffer::HexDecode() {
    JBHexAdapter hex;
    return Decode(hex, false);
}
