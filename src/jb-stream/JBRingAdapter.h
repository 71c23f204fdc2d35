// JBRingAdapter: a window of fixed size in a seekable target, starting at the
// target's cursor when the adapter is opened, that reads and writes as a
// ring: transfers run to the end of the window and go on at its start.
//
//   JBRingAdapter ring;  ring.Open (&stream);  ring.SetLength (size);
//
// The ring size is the adapter's length (SetLength; the target is untouched);
// the cursor is the ring offset of the next transfer.
#pragma once

#include "jb-stream/JBStreamAdapter.h"

class JBRingAdapter : public JBStreamAdapter {
public:
    JBRingAdapter() = default;
    ~JBRingAdapter() override;

    // JBStream
    bool IsAtEnd() override;  // only when the ring size is 0
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;
    uint32_t SetCursor(uint64_t position) override;
    JBStreamResult SetLength(uint64_t length) override;
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;

private:
    JBStreamResult Transfer(void* readBuffer, const void* writeBuffer, uint64_t size);
};
