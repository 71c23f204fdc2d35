// The image format base helpers and the registry.
#include "rudo-image/RUDOImageFormat.h"

#include <cctype>
#include <vector>

#include "jb-stream/JBStream.h"
#include "rudo-image/RUDOImage.h"

// Gives image plug-ins shared helpers for filling a RUDOImage, and keeps the registry that owns
// the plug-ins. A plug-in records size and formats first and then calls Alloc, which allocates for
// what was recorded. The registry hashes a format name to a map key; a stream is matched by its
// header bytes first and by the name last.
RUDOImageFormat::~RUDOImageFormat() = default;

uint64_t RUDOImageFormat::ReadBudget(uint64_t streamBytes, uint64_t ratio) {
    if (streamBytes == JB_STREAM_UNKNOWN_LENGTH) return UNKNOWN_LENGTH_BUDGET;
    // Testing the cap by division keeps the product below from overflowing. 1000 bytes at ratio
    // 1032 give 1,032,000 + 4096 = 1,036,096.
    if (streamBytes > (uint64_t(1) << 40) / (ratio ? ratio : 1)) return uint64_t(1) << 40;
    return streamBytes * ratio + 4096;
}

bool RUDOImageFormat::SetDimensions(RUDOImage& image, uint32_t width, uint32_t height, uint32_t transform) {
    if (transform & RUDOImage::POW_TWO) {
        image.mWidth = RUDOImage::GetMinPowerOfTwo(width);
        image.mHeight = RUDOImage::GetMinPowerOfTwo(height);
        // True whenever the flag is set, even if neither side changed; the readers then clear the
        // bitmap.
        return true;
    }
    image.mWidth = width;
    image.mHeight = height;
    return false;
}

void RUDOImageFormat::SetColorFormat(RUDOImage& image, uint32_t colorFormat) { image.mColorFormat = colorFormat; }

void RUDOImageFormat::SetPixelFormat(RUDOImage& image, uint32_t pixelFormat) { image.mPixelFormat = pixelFormat; }

bool RUDOImageFormat::Alloc(RUDOImage& image) { return image.Alloc(); }

void* RUDOImageFormat::GetBitmap(RUDOImage& image) { return image.GetBitmapMutable(); }

const void* RUDOImageFormat::GetRowAddr(const RUDOImage& image, uint32_t row) { return image.GetRowAddr(row); }

void* RUDOImageFormat::GetRowAddrMutable(RUDOImage& image, uint32_t row) { return image.GetRowAddrMutable(row); }

RUDOImageFormatMgr::~RUDOImageFormatMgr() {
    for (auto& entry : mFormats) delete entry.second;
    mFormats.clear();
}

// Packs up to six characters, five bits each with the first one lowest, ignoring case and stopping
// at the first character that is no letter or digit. "png" gives 25 + 23 * 32 + 16 * 1024 = 17145.
uint32_t RUDOImageFormatMgr::HashFormatName(const char* name) {
    if (!name) return 0;
    uint32_t id = 0;
    for (uint32_t i = 0; i < 6 && name[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        uint32_t v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) v = uint32_t(toupper(c)) - 55;
        else break;
        id += (v & 0x1F) << (5 * i);
    }
    return id;
}

void RUDOImageFormatMgr::Install(uint32_t id, RUDOImageFormat* format) {
    auto it = mFormats.find(id);
    if (it != mFormats.end()) {
        // The registry owns its plug-ins, so a pointer obtained earlier for this id dies here.
        delete it->second;
        it->second = nullptr;
    }
    mFormats[id] = format;
}

RUDOImageFormat* RUDOImageFormatMgr::GetFormat(const char* name) {
    if (!name) return nullptr;
    auto it = mFormats.find(HashFormatName(name));
    return it == mFormats.end() ? nullptr : it->second;
}

RUDOImageFormat* RUDOImageFormatMgr::FindFormatForStream(JBStream& stream, const char* name) {
    uint64_t cursor = stream.GetCursor();
    std::vector<unsigned char> header;
    // Every primary header is tried before any secondary one, in id order; a size of 0 opts out.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& entry : mFormats) {
            RUDOImageFormat* format = entry.second;
            if (!format) continue;
            size_t size = pass == 0 ? format->GetHeaderSize() : format->GetSecondaryHeaderSize();
            if (size == 0) continue;
            header.assign(size, 0);
            JBStreamResult r = stream.ReadBytes(header.data(), size);
            // Rewinding after each read lets the next format see the same first bytes.
            stream.SetCursor(cursor);
            if (r.size != size) continue;
            if (pass == 0 ? format->CheckHeader(header.data()) : format->CheckSecondaryHeader(header.data()))
                return format;
        }
    }
    return GetFormat(name);
}
