// WebP reading through libwebp and its demux interface (read only).
#pragma once

#include "rudo-image/RUDOImageFormat.h"

class RUDOImageFormatWebP : public RUDOImageFormat {
public:
    bool CheckHeader(const void* header) override;
    size_t GetHeaderSize() override { return 12; }
    bool ReadImage(RUDOImage& image, JBStream& stream, uint32_t transform) override;

    static const char* GetLastError();
};
