// Deflate through zlib: JBDeflateReader inflates what it reads from its
// target and can seek in the inflated bytes; JBDeflateWriter deflates what
// is written to it into its target; JBDeflate compresses and decompresses
// whole streams and buffers in one call.
//
// Window bits go to zlib as they are: -15 (the default) is raw deflate data,
// 8..15 the zlib wrapper, 16 and up the gzip form. Set them (and the writer's
// level) before Open.
//
//   JBDeflateWriter w;  w.Open (&out);  w.WriteBytes (p, n);  w.Close ();  // Close finishes the data
//   JBDeflateReader r;  r.Open (&in);   r.ReadBytes (p, n);
//
// The reader keeps two consecutive 2048-byte pages of inflated data; a
// sequential read inflates every byte once, a backward move behind the cached
// pages restarts inflation from the beginning of the compressed data.
// Corrupt or truncated compressed data ends a read early with code 1 and the
// bytes that were inflated before the fault. A writer whose target stops
// taking bytes fails that write and every later one with code 1.
#pragma once

#include <zlib.h>

#include "jb-core/JBLeanArray.h"
#include "jb-stream/JBStreamAdapter.h"

class JBDeflateReader : public JBStreamAdapter {
public:
    static constexpr uint64_t PAGE_SIZE = 2048;
    static constexpr uint64_t INPUT_SIZE = 2048;

    JBDeflateReader() = default;
    ~JBDeflateReader() override;
    JBDeflateReader(const JBDeflateReader&) = delete;  // owns zlib state and buffers
    JBDeflateReader& operator=(const JBDeflateReader&) = delete;

    void SetWindowBits(int32_t windowBits) { mWindowBits = windowBits; }
    int32_t GetWindowBits() const { return mWindowBits; }

    uint32_t OnOpen() override;
    void OnClose() override;

    // JBStream
    uint32_t GetCaps() override;  // 5 with a target, else 0
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;
    uint32_t SetCursor(uint64_t position) override;  // any position; 0

private:
    struct Page {
        int32_t index;      // -1 when empty
        uint64_t position;  // index * PAGE_SIZE
        uint64_t count;     // bytes the page holds
        unsigned char* bytes;
    };

    // Inflates up to `capacity` bytes of the stream into `out`.
    uint64_t InflateInto(unsigned char* out, uint64_t capacity);
    // Records page `index` with `count` bytes in a slot; raises the length.
    void NotePage(Page& page, int32_t index, uint64_t count);
    // Inflates the next page of the stream into `page` (numbered `index`).
    void InflateChunk(Page& page, int32_t index);
    // Inflates the next `pages` whole pages into `out`; returns the bytes.
    uint64_t InflateRun(unsigned char* out, uint64_t pages);
    // Starts inflation over from the beginning; false when zlib cannot.
    bool Restart();
    // Brings page `p` into its slot; false when inflation cannot restart.
    bool LoadPage(int32_t p);

    z_stream mZ{};
    int32_t mWindowBits = -15;
    unsigned char* mInput = nullptr;
    unsigned char* mPages = nullptr;
    uint64_t mPagesSize = 0;
    Page mSlots[2] = {{-1, 0, 0, nullptr}, {-1, 0, 0, nullptr}};
    int32_t mNextPage = 0;  // index of the page the inflater produces next
    bool mZActive = false;
    bool mStreamEnded = false;  // zlib reported the end of the data
    bool mFailed = false;       // the data is corrupt or ended too early
};

class JBDeflateWriter : public JBStreamAdapter {
public:
    JBDeflateWriter() = default;
    ~JBDeflateWriter() override;                       // closes: an open writer finishes its data
    JBDeflateWriter(const JBDeflateWriter&) = delete;  // owns zlib state
    JBDeflateWriter& operator=(const JBDeflateWriter&) = delete;

    void SetLevel(int32_t level) { mLevel = level; }
    int32_t GetLevel() const { return mLevel; }
    void SetWindowBits(int32_t windowBits) { mWindowBits = windowBits; }
    int32_t GetWindowBits() const { return mWindowBits; }

    uint32_t OnOpen() override;
    void OnClose() override;

    // JBStream
    uint32_t GetCaps() override;  // 2 with a target, else 0
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;

private:
    // Deflates `size` bytes (0: finish the data) into the target.
    JBStreamResult Deflate(const void* bytes, uint64_t size);

    z_stream mZ{};
    int32_t mLevel = 9;
    int32_t mWindowBits = -15;
    bool mZActive = false;
    bool mFailed = false;  // output was lost (short target write) or zlib failed
};

// Whole-stream and whole-buffer operations on raw deflate data (window bits
// -15). Results are zlib codes: 0 (Z_OK) on success.
struct JBDeflate {
    static int CompressStream(JBStream& source, JBStream& destination, int level);
    static int DecompressStream(JBStream& source, JBStream& destination);
    // On success the output array holds exactly the result; on failure it is
    // left untouched.
    static int CompressBuffer(const void* bytes, uint64_t size, JBLeanArray<unsigned char>& output, int level);
    static int DecompressBuffer(const void* bytes, uint64_t size, JBLeanArray<unsigned char>& output);
    // The message of a zlib result code (writes "zpipe: " to jb_stderr first).
    static const char* ErrorText(int code);
};
