// PNG reading and writing through libpng.
#pragma once

#include "rudo-image/RUDOImageFormat.h"

class RUDOImageFormatPng : public RUDOImageFormat {
public:
    bool CheckHeader(const void* header) override;
    size_t GetHeaderSize() override { return 8; }
    bool ReadImage(RUDOImage& image, JBStream& stream, uint32_t transform) override;
    bool WriteImage(const RUDOImage& image, JBStream& stream) override;

    // What the last failed read or write of this thread said (empty after a success).
    static const char* GetLastError();
};
