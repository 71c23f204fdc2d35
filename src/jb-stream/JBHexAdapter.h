// JBHexAdapter: writes each byte as two lower-case hex digits to its target
// and reads pairs of digits (either case) back into bytes. A character that
// is not a hex digit reads as the digit value 255 (so "0g" gives the byte 255);
// a read that met such a character, or a lone last digit, answers code 1.
#pragma once

#include "jb-stream/JBStreamAdapter.h"

class JBHexAdapter : public JBStreamAdapter {
public:
    JBHexAdapter() = default;
    ~JBHexAdapter() override;

    // JBStream
    uint32_t GetCaps() override;                                     // 3 with a target, else 0
    JBStreamResult ReadBytes(void* buffer, uint64_t size) override;  // {1, 0} without a target
    JBStreamResult WriteBytes(const void* buffer, uint64_t size) override;
};
