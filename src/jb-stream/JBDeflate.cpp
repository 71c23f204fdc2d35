// Deflate adapters and whole-stream compression through zlib.
//
// Sections: error texts; the inflating reader (pages, restart, reads); the
// deflating writer; stream and buffer operations.
#include "jb-stream/JBDeflate.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "jb-core/jb_alloc.h"
#include "jb-stream/JBByteStream.h"
#include "jb-stream/JBMemStream.h"
#include "jb-stream/JBStreamPosition.h"
#include "jb-vfs/JBVfsStdio.h"

namespace {

constexpr uint64_t kStreamBuffer = 16384;
// zlib counts input in 32-bit units; larger writes are fed in pieces.
constexpr uint64_t kMaxZlibPiece = uint64_t(1) << 30;
// Reads of at least this many bytes past a page inflate straight into the
// caller's buffer, in runs of at most kMaxRunPages pages.
constexpr uint64_t kRunThreshold = 4 * 2048;
constexpr uint64_t kMaxRunPages = (uint64_t(1) << 29) / 2048;

void PrintZlibError(int code) { jb_printf("%s\n", JBDeflate::ErrorText(code)); }

}  // namespace

// ---------------------------------------------------------------------------
// Error texts

const char* JBDeflate::ErrorText(int code) {
    jb_fputs("zpipe: ", jb_stderr);
    switch (code) {
        case Z_VERSION_ERROR: return "zpipe: zlib version mismatch!";
        case Z_MEM_ERROR: return "zpipe: out of memory";
        case Z_DATA_ERROR: return "zpipe: invalid or incomplete deflate data";
        case Z_STREAM_ERROR: return "zpipe: invalid compression level";
        case Z_ERRNO:
            if (jb_stdin && jb_ferror(jb_stdin)) return "zpipe: error reading stdin";
            if (jb_stdout && jb_ferror(jb_stdout)) return "zpipe: error writing stdout";
            return "zpipe: ok";
        default: return "zpipe: ok";
    }
}

// ---------------------------------------------------------------------------
// Reader: open and close

JBDeflateReader::~JBDeflateReader() { Close(); }

uint32_t JBDeflateReader::OnOpen() {
    mZ = z_stream{};
    if (inflateInit2(&mZ, mWindowBits) != Z_OK) {
        mZ = z_stream{};
        return 1;
    }
    mZActive = true;
    mInput = static_cast<unsigned char*>(jb_malloc(INPUT_SIZE));
    mPages = static_cast<unsigned char*>(jb_malloc(2 * PAGE_SIZE));
    if (!mInput || !mPages) {
        OnClose();
        return 1;
    }
    mPagesSize = 2 * PAGE_SIZE;
    mSlots[0] = {-1, 0, 0, mPages};
    mSlots[1] = {-1, 0, 0, mPages + PAGE_SIZE};
    mNextPage = 0;
    mStreamEnded = false;
    mFailed = false;
    return 0;
}

void JBDeflateReader::OnClose() {
    if (mZActive) inflateEnd(&mZ);
    mZ = z_stream{};
    mZActive = false;
    jb_free(mInput);
    jb_free(mPages);
    mInput = mPages = nullptr;
    mPagesSize = 0;
    mSlots[0] = {-1, 0, 0, nullptr};
    mSlots[1] = {-1, 0, 0, nullptr};
}

uint32_t JBDeflateReader::GetCaps() { return mTarget ? (JB_STREAM_CAN_READ | JB_STREAM_CAN_SEEK) : 0; }

// ---------------------------------------------------------------------------
// Reader: pages

uint64_t JBDeflateReader::InflateInto(unsigned char* out, uint64_t capacity) {
    if (mStreamEnded || mFailed) return 0;  // nothing follows the end (or a fault)
    mZ.next_out = out;
    mZ.avail_out = uInt(capacity);
    uint64_t produced = 0;
    while (produced < capacity) {
        bool noInput = false;
        if (mZ.avail_in == 0) {
            const uint64_t got = mTarget->ReadBytes(mInput, INPUT_SIZE).size;
            if (got == 0) {
                noInput = true;
            } else {
                mZ.next_in = mInput;
                mZ.avail_in = uInt(got < INPUT_SIZE ? got : INPUT_SIZE);
            }
        }
        const uInt before = mZ.avail_out;
        const int ret = inflate(&mZ, Z_SYNC_FLUSH);
        const uint64_t made = before - mZ.avail_out;
        produced += made;
        if (ret == Z_STREAM_END) {
            mStreamEnded = true;
            break;
        }
        if (noInput && (ret == Z_BUF_ERROR || (ret == Z_OK && made == 0))) {
            // The compressed data stops before its end: truncated.
            mFailed = true;
            break;
        }
        if (ret != Z_OK) {
            PrintZlibError(ret);
            mFailed = true;
            break;
        }
    }
    return produced;
}

void JBDeflateReader::NotePage(Page& page, int32_t index, uint64_t count) {
    page.index = index;
    page.position = uint64_t(index) * PAGE_SIZE;
    page.count = count;
    mNextPage = index + 1;
    // Only bytes seen extend the length: an empty page past the end of the
    // data (after a seek beyond it) must not.
    const uint64_t end = page.position + page.count;
    if (count && end > mLength) mLength = end;
}

void JBDeflateReader::InflateChunk(Page& page, int32_t index) {
    NotePage(page, index, InflateInto(page.bytes, PAGE_SIZE));
}

uint64_t JBDeflateReader::InflateRun(unsigned char* out, uint64_t pages) {
    // Whole pages straight into the caller's memory, the same bytes the page
    // slots would have received one by one; afterwards the slots hold the
    // last two of them, exactly as after a page-by-page read.
    const int32_t first = mNextPage;
    const uint64_t produced = InflateInto(out, pages * PAGE_SIZE);
    uint64_t filled = (produced + PAGE_SIZE - 1) / PAGE_SIZE;  // pages touched
    if (filled == 0) filled = 1;
    const int32_t last = first + int32_t(filled) - 1;
    for (int32_t p = last > first ? last - 1 : first; p <= last; ++p) {
        const uint64_t offset = uint64_t(p - first) * PAGE_SIZE;
        const uint64_t count = produced > offset ? std::min<uint64_t>(PAGE_SIZE, produced - offset) : 0;
        Page& slot = mSlots[p & 1];
        if (count) memcpy(slot.bytes, out + offset, size_t(count));
        NotePage(slot, p, count);
    }
    return produced;
}

bool JBDeflateReader::Restart() {
    // Resetting keeps the record (and its window) allocated, so a restart
    // cannot fail for lack of memory.
    if (inflateReset(&mZ) != Z_OK) return false;
    mZ.next_in = Z_NULL;
    mZ.avail_in = 0;
    mStreamEnded = false;
    mFailed = false;
    mNextPage = 0;
    // A target that cannot go back to the start of the data cannot restart.
    if (mTarget->GetCursor() == mBase) return true;
    return jbstream::MoveTo(*mTarget, mBase) == 0;
}

bool JBDeflateReader::LoadPage(int32_t p) {
    Page& slot = mSlots[p & 1];
    Page& other = mSlots[(p & 1) ^ 1];
    if (slot.index == p) return true;

    if (mNextPage > p) {
        // The inflater has passed page p: start over from the beginning.
        if (!Restart()) {
            mSlots[0].index = mSlots[1].index = -1;
            return false;
        }
        if (p == 0) other.index = -1;
    }
    // Pages before p pass through the other slot, which ends holding p - 1.
    while (mNextPage < p) InflateChunk(other, mNextPage);
    InflateChunk(slot, p);
    return true;
}

// ---------------------------------------------------------------------------
// Reader: reads

JBStreamResult JBDeflateReader::ReadBytes(void* buffer, uint64_t size) {
    if (!mTarget || !mIsOpen) return {JB_STREAM_ERROR, 0};
    auto* out = static_cast<unsigned char*>(buffer);
    uint64_t done = 0;
    uint32_t code = JB_STREAM_OK;
    while (done < size) {
        const uint64_t pageNumber = mCursor / PAGE_SIZE;
        if (pageNumber > uint64_t(INT32_MAX - 1)) {
            code = JB_STREAM_ERROR;
            break;
        }
        const int32_t p = int32_t(pageNumber);
        // A long sequential read that starts a page the inflater is about to
        // produce inflates whole pages straight into the caller's buffer.
        if (mCursor % PAGE_SIZE == 0 && p == mNextPage && mSlots[p & 1].index != p && size - done >= kRunThreshold &&
            !mStreamEnded && !mFailed) {
            uint64_t pages = (size - done) / PAGE_SIZE;
            if (pages > kMaxRunPages) pages = kMaxRunPages;
            if (uint64_t(INT32_MAX - 1) - uint64_t(p) < pages) pages = uint64_t(INT32_MAX - 1) - uint64_t(p);
            const uint64_t produced = InflateRun(out + done, pages);
            mCursor += produced;
            done += produced;
            if (produced < pages * PAGE_SIZE) break;
            continue;
        }
        if (!LoadPage(p)) {
            code = JB_STREAM_ERROR;
            break;
        }
        if (mLength != 0 && mCursor >= mLength) {
            mCursor = mLength;
            break;
        }
        const Page& page = mSlots[p & 1];
        const uint64_t offset = mCursor - page.position;
        uint64_t n = offset < page.count ? page.count - offset : 0;
        if (n > size - done) n = size - done;
        if (n == 0) break;
        memcpy(out + done, page.bytes + offset, size_t(n));
        mCursor += n;
        done += n;
    }
    // Corrupt or truncated data is a failure, not a short read.
    if (done < size && mFailed) code = JB_STREAM_ERROR;
    return {code, done};
}

uint32_t JBDeflateReader::SetCursor(uint64_t position) {
    mCursor = position;
    return JB_STREAM_OK;
}

// ---------------------------------------------------------------------------
// Writer

JBDeflateWriter::~JBDeflateWriter() { Close(); }

uint32_t JBDeflateWriter::OnOpen() {
    mZ = z_stream{};
    if (deflateInit2(&mZ, mLevel, Z_DEFLATED, mWindowBits, 7, Z_DEFAULT_STRATEGY) != Z_OK) {
        mZ = z_stream{};
        return 1;
    }
    mZActive = true;
    mFailed = false;
    return 0;
}

void JBDeflateWriter::OnClose() {
    if (mZActive) {
        if (mTarget && !mFailed) Deflate(nullptr, 0);
        deflateEnd(&mZ);
    }
    mZ = z_stream{};
    mZActive = false;
    mFailed = false;
}

uint32_t JBDeflateWriter::GetCaps() { return mTarget ? uint32_t(JB_STREAM_CAN_WRITE) : 0u; }

JBStreamResult JBDeflateWriter::Deflate(const void* bytes, uint64_t size) {
    if (!mTarget || !mZActive || mFailed) return {JB_STREAM_ERROR, 0};
    const auto* in = static_cast<const unsigned char*>(bytes);
    const int flush = size == 0 ? Z_FINISH : Z_NO_FLUSH;
    uint64_t taken = 0;
    do {
        const uint64_t piece = size - taken < kMaxZlibPiece ? size - taken : kMaxZlibPiece;
        mZ.next_in = const_cast<Bytef*>(in ? in + taken : nullptr);
        mZ.avail_in = uInt(piece);
        bool stop = false;
        for (;;) {
            unsigned char out[2048];
            mZ.next_out = out;
            mZ.avail_out = sizeof(out);
            const int ret = deflate(&mZ, flush);
            const uint64_t have = sizeof(out) - mZ.avail_out;
            if (have && mTarget->WriteBytes(out, have).size < have) {
                // Compressed bytes were lost: the data can never be whole
                // again, so this and every later write fails.
                mFailed = true;
                stop = true;
                break;
            }
            if (ret == Z_STREAM_END) break;
            // No progress possible: everything given has been taken.
            if (ret == Z_BUF_ERROR) break;
            if (ret != Z_OK) {
                PrintZlibError(ret);
                mFailed = true;
                return {JB_STREAM_ERROR, taken + (piece - mZ.avail_in)};
            }
            if (mZ.avail_out != 0 && flush != Z_FINISH) break;
        }
        taken += piece - mZ.avail_in;
        if (stop || mZ.avail_in != 0) break;
    } while (taken < size);
    mZ.next_in = Z_NULL;
    mZ.avail_in = 0;
    return {taken == size && !mFailed ? JB_STREAM_OK : JB_STREAM_ERROR, taken};
}

JBStreamResult JBDeflateWriter::WriteBytes(const void* buffer, uint64_t size) {
    if (size == 0) return {JB_STREAM_OK, 0};
    const JBStreamResult r = Deflate(buffer, size);
    if (r.code != JB_STREAM_OK) return {JB_STREAM_ERROR, 0};
    mCursor += size;
    if (mCursor > mLength) mLength = mCursor;
    return {JB_STREAM_OK, size};
}

// ---------------------------------------------------------------------------
// Stream and buffer operations

int JBDeflate::CompressStream(JBStream& source, JBStream& destination, int level) {
    z_stream z{};
    int ret = deflateInit2(&z, level, Z_DEFLATED, -15, 7, Z_DEFAULT_STRATEGY);
    if (ret != Z_OK) return ret;
    unsigned char in[kStreamBuffer];
    unsigned char out[kStreamBuffer];
    int flush;
    do {
        const JBStreamResult r = source.ReadBytes(in, kStreamBuffer);
        if (r.code != JB_STREAM_OK) {
            deflateEnd(&z);
            return Z_ERRNO;
        }
        const uint64_t got = r.size < kStreamBuffer ? r.size : kStreamBuffer;
        // A source that never reports its end (unknown length) finishes on
        // the first read that yields nothing.
        flush = (got == 0 || source.IsAtEnd()) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = in;
        z.avail_in = uInt(got);
        do {
            z.next_out = out;
            z.avail_out = uInt(kStreamBuffer);
            deflate(&z, flush);
            const uint64_t have = kStreamBuffer - z.avail_out;
            if (have && destination.WriteBytes(out, have).size != have) {
                deflateEnd(&z);
                return Z_ERRNO;
            }
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return Z_OK;
}

int JBDeflate::DecompressStream(JBStream& source, JBStream& destination) {
    z_stream z{};
    int ret = inflateInit2(&z, -15);
    if (ret != Z_OK) return ret;
    unsigned char in[kStreamBuffer];
    unsigned char out[kStreamBuffer];
    do {
        const JBStreamResult r = source.ReadBytes(in, kStreamBuffer);
        if (r.code != JB_STREAM_OK) {
            inflateEnd(&z);
            return Z_ERRNO;
        }
        const uint64_t got = r.size < kStreamBuffer ? r.size : kStreamBuffer;
        if (got == 0) break;
        z.next_in = in;
        z.avail_in = uInt(got);
        do {
            z.next_out = out;
            z.avail_out = uInt(kStreamBuffer);
            ret = inflate(&z, Z_NO_FLUSH);
            switch (ret) {
                case Z_NEED_DICT: ret = Z_DATA_ERROR;  // fall through
                case Z_DATA_ERROR:
                case Z_MEM_ERROR:
                case Z_STREAM_ERROR: inflateEnd(&z); return ret;
                default: break;
            }
            const uint64_t have = kStreamBuffer - z.avail_out;
            if (have && destination.WriteBytes(out, have).size != have) {
                inflateEnd(&z);
                return Z_ERRNO;
            }
        } while (z.avail_out == 0);
    } while (ret != Z_STREAM_END);
    inflateEnd(&z);
    return ret == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

namespace {

// The whole-buffer operations collect their output in chunks of this size:
// fewer, larger blocks than a default memory stream for the same bytes.
constexpr uint64_t kBufferChunk = 64 * 1024;

int RunIntoArray(int code, JBMemStream& mem, JBLeanArray<unsigned char>& output) {
    if (code != Z_OK) return code;
    const uint64_t length = mem.GetLength();
    JBLeanArray<unsigned char> result;
    if (result.Resize(length) != JB_LEAN_OK) return Z_MEM_ERROR;
    mem.SetCursor(0);
    if (length && mem.ReadBytes(result.data, length).size != length) return Z_ERRNO;
    output.Take(result);
    if (length == 0) output.Resize(0);
    return Z_OK;
}

}  // namespace

int JBDeflate::CompressBuffer(const void* bytes, uint64_t size, JBLeanArray<unsigned char>& output, int level) {
    JBByteStream in(bytes, size, size);
    JBMemStream mem;
    mem.SetChunkSize(kBufferChunk);
    return RunIntoArray(CompressStream(in, mem, level), mem, output);
}

int JBDeflate::DecompressBuffer(const void* bytes, uint64_t size, JBLeanArray<unsigned char>& output) {
    JBByteStream in(bytes, size, size);
    JBMemStream mem;
    mem.SetChunkSize(kBufferChunk);
    return RunIntoArray(DecompressStream(in, mem), mem, output);
}
