// WebP through libwebp: the first frame of the container, decoded straight
// into the image's rows when the image holds 8-bit RGB or RGBA. Quantized
// images are decoded to 8 bits and converted, because the library's 16-bit
// modes store their words in the opposite byte order from the engine's.
#include "rudo-image/RUDOImageFormatWebP.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <string>
#include <vector>

#include "jb-core/jb_alloc.h"
#include "jb-math/JBColor.h"
#include "jb-stream/JBStream.h"
#include "rudo-image/RUDOImage.h"

namespace {

// One string per thread, so a load on a worker does not overwrite the message of a load on another
// thread.
thread_local std::string webpLastError;

// Lossless WebP compresses flat pictures very far; a header claiming more
// pixels than this many per stored byte is not believed.
constexpr uint64_t WEBP_MAX_RATIO = 1024;

// Reads the stream from its cursor to its end; null when the length is
// unknown, the stream is empty or memory runs out.
unsigned char* WebPReadAll(JBStream& stream, size_t* size) {
    // The caller owns the returned block and must free it with jb_free.
    uint64_t length = stream.GetLength();
    uint64_t cursor = stream.GetCursor();
    // The cursor test comes before the subtraction, which would wrap around on unsigned values.
    // With length 100 and cursor 40, 60 bytes are wanted; more than 2 GiB is refused.
    if (length == JB_STREAM_UNKNOWN_LENGTH || cursor >= length || length - cursor > (uint64_t(1) << 31)) return nullptr;
    size_t want = size_t(length - cursor);
    auto* bytes = static_cast<unsigned char*>(jb_try_malloc(want));
    if (!bytes) return nullptr;
    // A short read is not an error here: the size handed back is what arrived, so the parser does
    // not run into unfilled memory.
    JBStreamResult r = stream.ReadBytes(bytes, want);
    *size = size_t(r.size);
    return bytes;
}

}  // namespace

// The pointer goes stale once a later ReadImage on the same thread changes the string.
const char* RUDOImageFormatWebP::GetLastError() { return webpLastError.c_str(); }

// Needs 12 readable bytes, as GetHeaderSize asks. Bytes 4 to 7 hold the RIFF chunk size, which
// varies by file, so they are not compared.
bool RUDOImageFormatWebP::CheckHeader(const void* header) {
    const auto* b = static_cast<const unsigned char*>(header);
    return memcmp(b, "RIFF", 4) == 0 && memcmp(b + 8, "WEBP", 4) == 0;
}

bool RUDOImageFormatWebP::ReadImage(RUDOImage& image, JBStream& stream, uint32_t transform) {
    webpLastError.clear();
    size_t size = 0;
    unsigned char* bytes = WebPReadAll(stream, &size);
    if (!bytes) {
        webpLastError = "cannot read the stream";
        return false;
    }
    // The demuxer and the frame's fragment point into these bytes without copying them, so the
    // block must outlive both.
    WebPData data{bytes, size};
    WebPDemuxer* demux = WebPDemux(&data);
    WebPIterator frame;
    // Zeroed so that releasing the iterator below is harmless even when no frame was obtained.
    memset(&frame, 0, sizeof(frame));
    bool haveFrame = demux && WebPDemuxGetFrame(demux, 1, &frame);
    WebPDecoderConfig config;
    bool configured = haveFrame && WebPInitDecoderConfig(&config);
    if (!haveFrame) webpLastError = "no frame";
    if (configured) {
        WebPBitstreamFeatures& features = config.input;
        if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) != VP8_STATUS_OK) {
            webpLastError = "bad bitstream header";
            configured = false;
        }
    }
    if (configured) {
        uint32_t width = uint32_t(config.input.width), height = uint32_t(config.input.height);
        bool alpha = config.input.has_alpha != 0;
        uint32_t layout = alpha ? JBColorFormat::RGBA_8888 : JBColorFormat::RGB_888;
        uint32_t colorFormat = layout;
        if (transform & RUDOImage::QUANTIZE) colorFormat = alpha ? JBColorFormat::RGBA_4444 : JBColorFormat::RGB_565;
        // Checked before Alloc, so a small file with a huge claimed size costs no pixel memory.
        // The product is taken in 64 bits to keep it from wrapping.
        if (width == 0 || height == 0 || uint64_t(width) * height > ReadBudget(size, WEBP_MAX_RATIO)) {
            webpLastError = "image size larger than the file can hold";
        } else {
            bool padded = SetDimensions(image, width, height, transform);
            SetColorFormat(image, colorFormat);
            SetPixelFormat(image, RUDOImage::PIXEL_FMT_TRUECOLOR);
            bool premultiply = (transform & RUDOImage::PREMULTIPLY_ALPHA) != 0;
            if (!Alloc(image)) {
                webpLastError = "out of memory";
            } else {
                // The decoder fills just width by height pixels, so the area added by padding has
                // to be cleared beforehand.
                if (padded) image.ClearBitmap();
                const bool direct = colorFormat == layout;
                std::vector<unsigned char> temp;
                // When decoding directly, the stride is the image's own row size, which steps over
                // padding. The temporary rows are tightly packed: 100 RGB pixels take 300 bytes.
                size_t stride = direct ? image.GetRowSize() : size_t(width) * (alpha ? 4 : 3);
                uint8_t* out = direct ? static_cast<uint8_t*>(GetBitmap(image)) : nullptr;
                if (!direct) {
                    temp.resize(stride * height);
                    out = temp.data();
                }
                // MODE_rgbA makes the library multiply by alpha while decoding, so quantized
                // images are premultiplied at 8 bits, before precision is lost. Without alpha
                // there is nothing to multiply.
                config.output.colorspace = alpha ? (premultiply ? MODE_rgbA : MODE_RGBA) : MODE_RGB;
                // The library writes into memory owned by the image or by temp, and
                // WebPFreeDecBuffer leaves that memory alone.
                config.output.is_external_memory = 1;
                config.output.u.RGBA.rgba = out;
                config.output.u.RGBA.stride = int(stride);
                config.output.u.RGBA.size = stride * height;
                if (WebPDecode(frame.fragment.bytes, frame.fragment.size, &config) != VP8_STATUS_OK) {
                    webpLastError = "corrupt bitstream";
                    image.Clear();
                } else if (!direct) {
                    // Converted row by row because the image's rows may be longer than the packed
                    // temporary ones.
                    for (uint32_t y = 0; y < height; ++y)
                        JBColor::Convert(GetRowAddrMutable(image, y), colorFormat, temp.data() + stride * y, layout,
                                         width);
                }
                WebPFreeDecBuffer(&config.output);
            }
        }
    }
    // The iterator goes before its demuxer, and both before the bytes they refer to.
    if (demux) {
        WebPDemuxReleaseIterator(&frame);
        WebPDemuxDelete(demux);
    }
    jb_free(bytes);
    if (!image.IsOK()) image.Clear();
    return true;
}

void RUDOImageFormatWebPInstall() {
    if (RUDOImageFormatMgr* mgr = RUDOImageFormatMgr::Affirm()) mgr->RegisterFormat<RUDOImageFormatWebP>("webp");
}
