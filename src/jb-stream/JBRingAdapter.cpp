/*
 * Maps reads and writes onto a window of the target that begins at mBase and is mLength bytes
 * long. Both go through Transfer, which cuts the request at the window's end and seeks back to its
 * start. SetLength has to give a size before anything can be transferred.
 */
#include "jb-stream/JBRingAdapter.h"

JBRingAdapter::~JBRingAdapter() { Close(); }

bool JBRingAdapter::IsAtEnd() { return mLength == 0; }

JBStreamResult JBRingAdapter::Transfer(void* readBuffer, const void* writeBuffer, uint64_t size) {
    if (!mTarget || (!readBuffer && !writeBuffer)) return {JB_STREAM_ERROR, 0};
    uint64_t done = 0;
    // The target's cursor stands at base + cursor after Open and after every
    // successful cursor change, so the first piece needs no seek.
    while (done < size) {
        uint64_t room = mCursor < mLength ? mLength - mCursor : 0;
        // Wrapping waits until more bytes are wanted, so a transfer may leave the cursor equal to
        // the length. A cursor beyond a shortened ring wraps here too.
        if (room == 0) {
            if (mTarget->SetCursor(mBase) != JB_STREAM_OK) break;
            mCursor = 0;
            room = mLength;
            if (room == 0) break;  // an empty ring can make no progress
        }
        // In a ring of 10 with the cursor at 7, 8 bytes go as 3, then 5 from the start, leaving
        // the cursor at 5.
        const uint64_t n = room < size - done ? room : size - done;
        const uint64_t got = readBuffer
                                 ? mTarget->ReadBytes(static_cast<unsigned char*>(readBuffer) + done, n).size
                                 : mTarget->WriteBytes(static_cast<const unsigned char*>(writeBuffer) + done, n).size;
        mCursor += got;
        done += got;
        // A short piece ends the transfer; the code stays 0 and the size tells how far it got.
        if (got < n) break;
    }
    return {JB_STREAM_OK, done};
}

JBStreamResult JBRingAdapter::ReadBytes(void* buffer, uint64_t size) { return Transfer(buffer, nullptr, size); }

JBStreamResult JBRingAdapter::WriteBytes(const void* buffer, uint64_t size) { return Transfer(nullptr, buffer, size); }

uint32_t JBRingAdapter::SetCursor(uint64_t position) {
    // A zero length must be refused before the modulo below.
    if (!mTarget || mLength == 0) return JB_STREAM_ERROR;
    // Positions past the end wrap: 23 in a ring of 10 is offset 3.
    const uint64_t offset = position % mLength;
    if (mTarget->SetCursor(mBase + offset) != JB_STREAM_OK) return JB_STREAM_ERROR;
    mCursor = offset;
    return JB_STREAM_OK;
}

JBStreamResult JBRingAdapter::SetLength(uint64_t length) {
    mLength = length;
    return {JB_STREAM_OK, length};
}
