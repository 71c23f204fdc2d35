// Entry streams of zip archives: small entries held whole, large ones read
// through two 4096-byte windows (a stored read or a raw-inflate pass each).
//
// Sections: creation and checks; the decoder; windows; stream operations.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "jb-vfs/JBVfsLog.h"
#include "jb-vfs/JBVfsZip.h"
#include "jb-vfs/JBVfsZipFormat.h"

using namespace jbzip;

// ---------------------------------------------------------------------------
// Creation and checks

JBVfsZipStream* JBVfsZipStream::Create(const char* archivePath, JBVfsZipFileEntry* entry) {
    if (!archivePath || !entry) return nullptr;
    if (entry->method != 0 && entry->method != 8) {
        // Anything but stored or deflate would be inflated into garbage.
        jb_vfs_log_error("ZIP ERROR: %s: entry '%s' uses unsupported compression method %u", archivePath,
                         entry->name.c_str(), unsigned(entry->method));
        return nullptr;
    }
    // From here on a failure only clears ok, and the single delete below releases the file, the
    // decoder and the buffers through Close.
    JBVfsZipStream* s = new JBVfsZipStream();
    s->mEntry = entry;
    s->mFile = fopen(archivePath, "rb");
    bool ok = s->mFile != nullptr;
    if (ok) {
        // The data begins after the local header's own name and extra field: a header at 100 with
        // a 9-byte name and no extra field puts it at 100 + 30 + 9 = 139.
        uint8_t h[kLocalSize];
        ok = ReadAt(s->mFile, entry->localHeaderOffset, h, kLocalSize) && Get32(h) == kLocalSignature;
        if (!ok) {
            jb_vfs_log_error("ZIP ERROR: %s: bad local header for entry '%s'", archivePath, entry->name.c_str());
        } else {
            // The local lengths may differ from the central directory's.
            s->mDataStart =
                uint64_t(entry->localHeaderOffset) + kLocalSize + Get16(h + kLocNameLen) + Get16(h + kLocExtraLen);
        }
    }
    if (ok) {
        if (entry->uncompressedSize <= kWholeLimit) {
            ok = s->LoadWhole();
        } else {
            ok = s->InitWindows() && s->Verify();
        }
        if (!ok) {
            jb_vfs_log_error("ZIP ERROR: %s: entry '%s' is corrupt (truncated data or CRC mismatch)", archivePath,
                             entry->name.c_str());
        }
    }
    if (!ok) {
        delete s;
        return nullptr;
    }
    return s;
}

JBVfsZipStream::~JBVfsZipStream() { Close(); }

// Reads or inflates the entry in one go and checks it on each open. On failure the buffer is left
// for the destructor to free.
bool JBVfsZipStream::LoadWhole() {
    const uint32_t size = mEntry->uncompressedSize;
    // An empty entry still gets one byte, because malloc(0) may return null and would look like a
    // failure.
    mBlock = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (!mBlock) return false;
    size_t got = 0;
    if (mEntry->method == 0) {
        got = ReadStored(0, mBlock, size);
    } else {
        uint8_t* input = static_cast<uint8_t*>(malloc(kInputSize));
        if (!input) return false;
        if (StartInflater()) got = Inflate(mBlock, size, input, kInputSize);
        free(input);
        inflateEnd(&mZ);
        mZActive = false;
    }
    // The data is now in memory, so a small entry holds no open file while it is being read.
    if (mFile) {
        fclose(mFile);
        mFile = nullptr;
    }
    // Every byte must have come, and match the stored checksum; otherwise
    // the caller would get undefined memory as data.
    if (got != size) return false;
    if (uint32_t(crc32(0L, mBlock, size)) != mEntry->crc32) return false;
    mWhole = true;
    return true;
}

// Puts the compressed input buffer and both windows in one allocation. A stored entry has no input
// part: mInputSize stays 0 and the windows start at the front of the block.
bool JBVfsZipStream::InitWindows() {
    if (mEntry->method != 0) {
        if (!StartInflater()) return false;
        mInputSize = std::min<uint32_t>(mEntry->compressedSize, kInputSize);
    }
    mBlock = static_cast<uint8_t*>(malloc(mInputSize + 2 * kWindowSize));
    if (!mBlock) return false;
    mInput = mBlock;
    for (int w = 0; w < 2; ++w) {
        mWindows[w].block = -1;
        mWindows[w].data = mBlock + mInputSize + w * kWindowSize;
    }
    mDecoderBlock = -1;
    return true;
}

bool JBVfsZipStream::Verify() {
    if (mEntry->verified.load(std::memory_order_acquire)) return true;
    // One pass over the whole entry through the windows; later opens of the
    // same entry trust the result.
    const uint64_t size = mEntry->uncompressedSize;
    uLong crc = crc32(0L, Z_NULL, 0);
    // Rounds up to whole blocks: 20000 bytes give 5 blocks, the last one holding 20000 - 16384 =
    // 3616 bytes.
    int64_t blocks = int64_t((size + kWindowSize - 1) / kWindowSize);
    bool ok = true;
    for (int64_t b = 0; b < blocks && ok; ++b) {
        // Blocks are asked for in ascending order, so a deflated entry is decoded in one pass
        // without a restart.
        FillWindow(int(b % 2), b);
        const Window& win = mWindows[b % 2];
        uint32_t expected = uint32_t(std::min<uint64_t>(kWindowSize, size - uint64_t(b) * kWindowSize));
        if (win.block != b || win.count != expected) {
            ok = false;
        } else {
            crc = crc32(crc, win.data, win.count);
        }
    }
    if (ok && uint32_t(crc) != mEntry->crc32) ok = false;
    // The flag sits on the entry, which several streams can share. The release store pairs with
    // the acquire load above; two streams that both find it 0 each check the data and store the
    // same value.
    if (ok) mEntry->verified.store(1, std::memory_order_release);
    return ok;
}

// ---------------------------------------------------------------------------
// The decoder

bool JBVfsZipStream::StartInflater() {
    if (!mFile) return false;
    // Inflate reads the file sequentially from wherever it stands, so decoding must begin with the
    // position at the entry's first data byte.
    if (fseeko(mFile, off_t(mDataStart), SEEK_SET) != 0) return false;
    memset(&mZ, 0, sizeof(mZ));
    // Negative window bits select raw deflate, since zip data carries no zlib header or trailer;
    // the 15 allows the full 32 KiB history.
    if (inflateInit2(&mZ, -15) != Z_OK) return false;
    mZActive = true;
    mConsumed = 0;
    mDecoderBlock = -1;
    return true;
}

bool JBVfsZipStream::ResetInflater() {
    if (mZActive) {
        inflateEnd(&mZ);
        mZActive = false;
    }
    return StartInflater();
}

// Continues the current pass and returns how many bytes it produced, fewer than n at the end of
// the data or on an error. Unused input stays in the caller's buffer between calls, so the same
// buffer must be passed, untouched, for the whole pass.
size_t JBVfsZipStream::Inflate(uint8_t* out, size_t n, uint8_t* input, size_t inputSize) {
    if (!mFile || n == 0 || !mZActive) return 0;
    mZ.next_out = out;
    mZ.avail_out = uInt(n);
    size_t produced = 0;
    int ret;
    do {
        if (mZ.avail_in == 0 && mConsumed < mEntry->compressedSize) {
            // Capped at the entry's compressed size, so bytes of whatever follows it in the
            // archive are not fed to the decoder.
            size_t want = size_t(std::min<uint64_t>(inputSize, mEntry->compressedSize - mConsumed));
            size_t got = want ? fread(input, 1, want, mFile) : 0;
            if (got == 0) break;
            mConsumed += got;
            mZ.next_in = input;
            mZ.avail_in = uInt(got);
        }
        ret = inflate(&mZ, Z_SYNC_FLUSH);
        produced = n - mZ.avail_out;
    } while (ret == Z_OK && produced < n);
    return produced;
}

size_t JBVfsZipStream::ReadStored(uint64_t offset, uint8_t* out, size_t n) {
    if (!mFile || n == 0) return 0;
    if (fseeko(mFile, off_t(mDataStart + offset), SEEK_SET) != 0) return 0;
    return fread(out, 1, n, mFile);
}

// ---------------------------------------------------------------------------
// Windows

void JBVfsZipStream::FillWindow(int w, int64_t block) {
    Window& win = mWindows[w];
    if (win.block == block) return;
    // Marked before the data is fetched, so a short result is remembered and asking again for that
    // block does not retry it.
    win.block = block;
    win.start = uint64_t(block) * kWindowSize;
    win.count = 0;
    const uint64_t size = mEntry->uncompressedSize;
    if (win.start >= size) return;
    if (mEntry->method == 0) {
        size_t want = size_t(std::min<uint64_t>(kWindowSize, size - win.start));
        win.count = uint32_t(ReadStored(win.start, win.data, want));
        return;
    }
    // The decoder only runs forward. With block 5 decoded last, asking for block 2 restarts it and
    // decodes blocks 0, 1 and 2 again, unless block 2 is still in its window.
    if (block <= mDecoderBlock) {
        // Behind the decoder: start a new pass from the entry's first byte.
        if (!ResetInflater()) {
            // Unmarks the window so that a later request tries again instead of taking it for
            // loaded.
            win.block = -1;
            return;
        }
    }
    // Skipped blocks are decoded into this same window and overwritten by the next one, because
    // deflate data cannot be entered in the middle. The other window keeps its block.
    while (mDecoderBlock < block) {
        int64_t next = mDecoderBlock + 1;
        size_t want = size_t(std::min<uint64_t>(kWindowSize, size - uint64_t(next) * kWindowSize));
        size_t got = Inflate(win.data, want, mInput, mInputSize);
        mDecoderBlock = next;
        if (got < want && next < block) {
            // The data ended early: the wanted block cannot be reached.
            win.count = 0;
            return;
        }
        win.count = uint32_t(got);
    }
}

// ---------------------------------------------------------------------------
// Stream operations

void JBVfsZipStream::Close() {
    if (mFile) {
        fclose(mFile);
        mFile = nullptr;
    }
    if (mZActive) {
        inflateEnd(&mZ);
        mZActive = false;
        memset(&mZ, 0, sizeof(mZ));
    }
    // mInput and the window pointers point into this block, so it is the only buffer to free. All
    // of them are cleared, which lets the destructor call Close again after an explicit one.
    free(mBlock);
    mBlock = nullptr;
    mInput = nullptr;
    for (Window& w : mWindows) {
        w.block = -1;
        w.count = 0;
        w.data = nullptr;
    }
    mWhole = false;
}

// Compares positions only, so it turns true as soon as the last byte has been read, without a
// further read having to fail first.
int JBVfsZipStream::IsAtEnd() { return mCursor >= mEntry->uncompressedSize ? 1 : 0; }

size_t JBVfsZipStream::Read(void* buffer, size_t n) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (!out || n == 0) return 0;
    // The push-back gets the cursor's address, so the copying below must start from the cursor and
    // count it leaves behind.
    size_t done = mPushBack.Deliver(out, n, &mCursor);
    const uint64_t size = mEntry->uncompressedSize;
    if (mWhole) {
        if (mCursor < size && done < n) {
            size_t k = size_t(std::min<uint64_t>(n - done, size - mCursor));
            memcpy(out + done, mBlock + mCursor, k);
            done += k;
            mCursor += k;
        }
        return done;
    }
    if (!mBlock) return done;
    while (done < n && mCursor < size) {
        // Cursor 10000 falls in block 2, which uses window 0 and starts at 8192, so copying begins
        // at byte 1808 and at most 2288 bytes come from this window.
        int64_t block = int64_t(mCursor / kWindowSize);
        int w = int(block % 2);
        FillWindow(w, block);
        const Window& win = mWindows[w];
        if (win.block != block) break;
        uint64_t offsetIn = mCursor - win.start;
        // The block came up short of the cursor; stopping here returns the bytes gathered so far
        // instead of looping without progress.
        if (offsetIn >= win.count) break;
        size_t k = size_t(std::min<uint64_t>(n - done, win.count - offsetIn));
        memcpy(out + done, win.data + offsetIn, k);
        done += k;
        mCursor += k;
    }
    return done;
}

// Only moves the cursor; any decoding this calls for is done by the next Read.
int JBVfsZipStream::Seek(int32_t offset, int whence) {
    const int64_t size = mEntry->uncompressedSize;
    int64_t target;
    switch (whence) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = int64_t(mCursor) + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return 0;
    }
    // The position just past the last byte is allowed. A refused target leaves both the cursor and
    // the pushed-back bytes as they were.
    if (target < 0 || target > size) return -1;
    mCursor = uint64_t(target);
    mPushBack.Clear();
    return 0;
}

uint64_t JBVfsZipStream::Tell() { return mCursor; }

int JBVfsZipStream::Unget(int byte) { return mPushBack.Unget(byte, &mCursor); }
