// The image readers over any bytes, as an image file loaded from memory: the
// registry picks PNG, JPEG, WebP or HMG by the header, and the reader decodes
// (or refuses) the rest.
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
    JBByteStream stream(data, size, size);
    RUDOImage image;
    if (image.Load(stream, 0)) {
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
