// JPEG reading through libjpeg (read only).
#pragma once

#include "rudo-image/RUDOImageFormat.h"

// Recognises JPEG streams by their first bytes and decodes them; writing keeps the base class's
// refusal.
class RUDOImageFormatJpg : public RUDOImageFormat {
public:
    bool CheckHeader(const void* header) override;
    size_t GetHeaderSize() override { return 8; }
    bool ReadImage(RUDOImage& image, JBStream& stream, uint32_t transform) override;

    static const char* GetLastError();
};
