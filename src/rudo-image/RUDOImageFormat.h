// RUDOImageFormat: the plug-in interface of image file formats, and
// RUDOImageFormatMgr: the per-context registry that owns one plug-in per
// format name and recognises a stream's format by its header.
//
// Plug-ins read outside input: every reader checks the sizes a header claims
// against what the stream can really hold (ReadBudget) before it allocates,
// and a file that turns out truncated or corrupt leaves the image without
// pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "jb-core/JBContext.h"
#include "jb-core/JBRTTI.h"

class JBStream;
class RUDOImage;

class RUDOImageFormat {
public:
    struct TextureInfo {
        uint32_t width = 0;
        uint32_t height = 0;
        uint64_t size = 0;
    };

    virtual bool CheckHeader(const void* header) { return false; }
    virtual bool CreateTexture(void* texture, const void* data, size_t size) { return false; }
    virtual size_t GetHeaderSize() { return 0; }
    virtual size_t GetSecondaryHeaderSize() { return 0; }
    virtual bool GetTextureInfo(JBStream& stream, TextureInfo& info) { return false; }
    virtual bool CheckSecondaryHeader(const void* header) { return false; }
    virtual ~RUDOImageFormat();
    virtual bool ReadImage(RUDOImage& image, JBStream& stream, uint32_t transform) { return false; }
    virtual bool WriteImage(const RUDOImage& image, JBStream& stream) { return false; }

    // The most decoded bytes a stream of `streamBytes` can hold when each
    // stored byte expands to at most `ratio` bytes; an unknown length gets
    // a fixed ceiling.
    static uint64_t ReadBudget(uint64_t streamBytes, uint64_t ratio);
    static constexpr uint64_t UNKNOWN_LENGTH_BUDGET = uint64_t(1) << 28;

protected:
    // POW_TWO rounds each side up to a power of two; true when it did.
    static bool SetDimensions(RUDOImage& image, uint32_t width, uint32_t height, uint32_t transform);
    static void SetColorFormat(RUDOImage& image, uint32_t colorFormat);
    static void SetPixelFormat(RUDOImage& image, uint32_t pixelFormat);
    static bool Alloc(RUDOImage& image);
    static void* GetBitmap(RUDOImage& image);
    static const void* GetRowAddr(const RUDOImage& image, uint32_t row);
    static void* GetRowAddrMutable(RUDOImage& image, uint32_t row);
};

class RUDOImageFormatMgr : public JBContextClass<RUDOImageFormatMgr, RTTIBase> {
public:
    JB_RTTI_TYPENAME(RUDOImageFormatMgr)
    RUDOImageFormatMgr() { JB_RTTI_INIT(RTTIBase); }
    ~RUDOImageFormatMgr() override;

    static uint32_t HashFormatName(const char* name);

    template <class T>
    void RegisterFormat(const char* name) {
        Install(HashFormatName(name), new T());
    }
    RUDOImageFormat* GetFormat(const char* name);
    // The stream's cursor is where it was, whatever the outcome.
    RUDOImageFormat* FindFormatForStream(JBStream& stream, const char* name);
    size_t GetFormatCount() const { return mFormats.size(); }

private:
    void Install(uint32_t id, RUDOImageFormat* format);
    std::map<uint32_t, RUDOImageFormat*> mFormats;
};

// The engine's image module: "png", "jpg" and "webp" in the current context.
void RUDOImageFormatPngInstall();
void RUDOImageFormatJpgInstall();
void RUDOImageFormatWebPInstall();
// The game module's "hmg".
void RUDOImageFormatHmgInstall();
