// RUDODataBuffer: a block of bytes shared by scripts, engine code and worker
// threads, guarded by a re-entrant lock.
//
// Native users take the bytes under the lock:
//
//     uint8_t* bytes; size_t size;
//     buffer->Lock (&bytes, &size);  ... work on them ...  buffer->Unlock ();
//
// Every operation takes the lock for its whole duration, so another thread
// sees either the old content or the new one, never a mix. The block is
// always exactly as long as the content.
//
// Views: a stream that works on the bytes directly while holding the lock
// (the data-buffer stream) attaches itself as a view. The lock is
// re-entrant, so the thread holding it can still change the content; every
// change that moves or resizes the block tells the attached views the new
// bytes, so no view ever works on freed memory.
//
// Transforms (inflate, deflate, base64, hex) run in place. A decoder that
// fails (data that does not inflate completely) leaves the content as it was
// and answers false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanArray.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-task/RUDOMutex.h"

class JBStream;
class JBStreamAdapter;

class RUDODataBuffer : public virtual RUDOLuaObject {
public:
    // Inflation modes of "load" and "loadAsync".
    enum : uint32_t {
        NO_INFLATE = 0,
        FORCE_INFLATE = 1,
        INFLATE_ON_EXT = 2,  // ".zip" or ".gz" in any letter case; any other non-zero mode acts the same
    };
    static constexpr int32_t DEFAULT_WINDOW_BITS = -15;
    static constexpr int32_t DEFAULT_LEVEL = 9;

    // Told the new bytes whenever the block moves or changes size (under the lock).
    class View {
    public:
        virtual void OnBytesChanged(uint8_t* bytes, size_t size) = 0;

    protected:
        ~View() = default;
    };

    RUDO_LUA_FACTORY_CLASS(RUDODataBuffer)
    RUDODataBuffer();
    ~RUDODataBuffer() override;

    // Takes the lock and gives the bytes; the caller must Unlock.
    void Lock(uint8_t** bytes, size_t* size);
    void Unlock();

    void AttachView(View* view);
    void DetachView(View* view);

    // The content becomes a copy of the bytes (empty for none). False when
    // memory runs out (content unchanged).
    bool Load(const void* bytes, size_t size);
    // Reads the whole file; false (content unchanged) when it cannot be opened
    // or read whole.
    bool Load(const char* fileName);
    // Load (file), then inflates as the mode says. False when the file cannot
    // be read or the inflation fails (the file's bytes then stay in the buffer).
    bool Load(const char* fileName, uint32_t mode, int32_t windowBits);
    // Writes the content as the whole file (directories created), beside it
    // first and then in place of the old one. True only when all of it is on
    // the disk; false otherwise, the old file kept as it was and one line
    // logged under `who` with the path and the reason.
    bool Save(const char* fileName, const char* who = "RUDODataBuffer:save");

    void Clear();
    size_t GetSize();
    std::vector<uint8_t> GetBytes();

    // In-place transforms.
    bool Inflate(int32_t windowBits);
    bool Deflate(int32_t level, int32_t windowBits);
    bool Base64Encode();
    bool Base64Decode();
    bool HexEncode();
    bool HexDecode();

    // Whether a load in `mode` of `fileName` inflates; the window bits to use
    // for a file whose first bytes are `head` (gzip data gets gzip window bits).
    static bool ShouldInflate(const char* fileName, uint32_t mode);
    static int32_t InflateWindowBits(const char* fileName, const uint8_t* head, size_t headSize, int32_t windowBits);
    // The same for the buffer's current bytes.
    int32_t InflateWindowBits(const char* fileName, int32_t windowBits);

private:
    // Runs the adapter (opened on a view of the bytes, or on the output)
    // and replaces the content with the output. Under the lock.
    // Strict: a decoder that reports a fault leaves the content unchanged.
    bool Decode(JBStreamAdapter& adapter, bool strict);
    bool Encode(JBStreamAdapter& adapter);
    // The content becomes the array's (taken over); views are told.
    void Replace(JBLeanArray<unsigned char>& bytes);
    // Copies the stream's whole content into a new block and replaces the content with it.
    bool ReplaceFromStream(JBStream& stream);
    void NotifyViews();

    RUDOMutex mMutex;
    JBLeanArray<unsigned char> mBytes;
    std::vector<View*> mViews;
};
