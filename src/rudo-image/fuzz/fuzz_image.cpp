// The image readers over any bytes, as an image file loaded from memory: the
// registry picks PNG, JPEG, WebP or HMG by the header, and the reader decodes
// (or refuses) the rest. Every input is loaded three times: as it is, padded
// to powers of two with a premultiplied palette, and forced to quantized true
// colour with premultiplied alpha (the transforms a game asks for take their
// own paths through each reader).
#include <cstdint>

#include "jb-core/JBContext.h"
#include "jb-stream/JBByteStream.h"
#include "jb-vfs/JBVfsStdio.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-image/RUDOImageFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    jb_vfs_init();
    JBContext* context = JBContextMgr::Create();
    JBContextMgr::SetCurrent(context);
    RUDOImageFormatPngInstall();
    RUDOImageFormatJpgInstall();
    RUDOImageFormatWebPInstall();
    RUDOImageFormatHmgInstall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint32_t kTransforms[] = {
        0,
        RUDOImage::POW_TWO | RUDOImage::PREMULTIPLY_ALPHA,
        RUDOImage::QUANTIZE | RUDOImage::TRUECOLOR | RUDOImage::PREMULTIPLY_ALPHA,
    };
    for (uint32_t transform : kTransforms) {
        JBByteStream stream(data, size, size);
        RUDOImage image;
        if (!image.Load(stream, transform)) continue;
        // Every row the image reports is there to read, end to end.
        volatile uint8_t sink = 0;
        const size_t rowSize = image.GetRowSize();
        for (uint32_t y = 0; rowSize && y < image.GetHeight(); ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(image.GetRowAddr(y));
            sink = sink + row[0] + row[rowSize - 1];
        }
        (void)sink;
    }
    return 0;
}
