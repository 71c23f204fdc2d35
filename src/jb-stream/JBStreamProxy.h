// JBStreamProxy: a stream standing in front of another (its target, not
// owned) and forwarding every operation to it. Without a target it is a sink
// that accepts and drops every write.
#pragma once

#include "jb-stream/JBStream.h"

class JBStreamProxy : public virtual JBStream {
public:
    JBStreamProxy() = default;
    explicit JBStreamProxy(JBStream* target) : mTarget(target) {}
    ~JBStreamProxy() override;

    JBStream* GetTarget() const { return mTarget; }
    void SetTarget(JBStream* target) { mTarget = target; }

    // JBStream: forwarded to the target; without one: caps 2, cursor and
    // length 0, at end, reads {1, 0}, cursor 1, length {1, 0}, writes {0, size}.
    void Compact() override;
    void Flush() override;
    uint32_t GetCaps() override;
    uint64_t GetCursor() override;
    uint64_t GetLength() override;
    bool IsAtEnd() override;
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;
    uint32_t SetCursor(uint64_t position) override;
    JBStreamResult SetLength(uint64_t length) override;
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;

protected:
    JBStream* mTarget = nullptr;
};
