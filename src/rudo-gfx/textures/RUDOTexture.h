// RUDOTexture: the general-purpose texture. Its pixels come from an image
// file, a CPU image, the bytes of a data buffer or a byte stream, decoded
// through the image format registry and uploaded through the texture base.
// A texture loaded from a file keeps its path, so after its GPU and CPU data
// were let go (purge, soft release, a lost context) it reads the file again;
// the other sources are gone after the first upload.
//
// In the two-thread loop a texture already described may be bound by the
// frame the render thread draws: loading it again decodes the new source
// on the update thread into a description of its own, and the texture takes
// it over at the next hand-over (the clerk's update, the update thread
// waiting), its old native objects going to the deletion stack. Until then
// the frame draws, and scripts read, the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"

class JBStream;
class RUDODataBuffer;
class RUDOImage;
class RUDOImageFormat;
class RUDOLuaState;

class RUDOTexture : public RUDOTextureBase {
public:
    enum : uint32_t { DEFAULT_TRANSFORM = 12 };  // TRUECOLOR | PREMULTIPLY_ALPHA

    RUDO_LUA_FACTORY_CLASS(RUDOTexture)
    RUDOTexture();
    ~RUDOTexture() override;

    bool OnCPUCreate() override;
    void OnCPUDestroy() override;
    bool OnGPUCreate() override;

    // Each starts from a cleared texture; each that succeeds schedules the
    // upload and decodes (or references) the CPU data at once.
    // A missing or undecodable file leaves the texture in its error state.
    void InitFromFile(const char* path, uint32_t transform, const char* debugName);
    bool InitFromImage(RUDOImage* image, const char* debugName, bool ownsImage);
    void InitFromImageRect(const RUDOImage& image, int32_t x, int32_t y, int32_t width, int32_t height,
                           const char* debugName);
    bool InitFromStream(JBStream& stream, uint32_t transform, const char* debugName);
    void InitFromDataBuffer(RUDODataBuffer& buffer, uint32_t transform, const char* debugName);
    bool LoadFromStream(JBStream& stream, uint32_t transform);
    // From Lua arguments starting at `index` (a path, image, data buffer or stream).
    bool Init(RUDOLuaState& state, int index);
    // The texture at `index` when it is one, else a new texture made from the
    // arguments there (null when they make none).
    static RUDOTextureBase* AffirmTexture(RUDOLuaState& state, int index);
    void Clear();

    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

    const std::string& GetPath() const { return mPath; }
    RUDOImage* GetImage() const { return mImage.Get(); }

    std::string mPath;
    uint32_t mTransform = DEFAULT_TRANSFORM;

protected:
    // The description queued in the two-thread loop, taken over.
    void RunOwnRequests() override;

private:
    // What Init* describe a texture with: its source, decoded or not.
    struct Source {
        Source() = default;
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;
        ~Source();
        bool described = false;  // false: a cleared texture
        std::string path;
        std::string debugName;
        uint32_t transform = DEFAULT_TRANSFORM;
        JBStrongPtr<RUDOImage> image;
        bool ownsImage = false;
        void* rawData = nullptr;  // owned until taken
        size_t rawDataSize = 0;
        RUDOImageFormat* rawDataFormat = nullptr;
        uint32_t width = 0, height = 0;
    };
    // The stream's pixels into `source` (raw data the device takes as it
    // is, or a decoded image); false when no format reads them.
    static bool ReadSource(JBStream& stream, uint32_t transform, Source& source);
    // The texture takes `source` now, or (in the two-thread loop, a texture
    // the frame may bind) at the next clerk update; false when the source
    // cannot be drawn.
    bool Describe(std::unique_ptr<Source> source);
    bool TakeSource(Source& source);
    void ReleaseCPUData();

    std::unique_ptr<Source> mPendingSource;  // for the next clerk update
    // Described once (on the update thread or at a hand-over): the frame
    // may bind it from then on.
    bool mDescribedOnce = false;

    JBStrongPtr<RUDOImage> mImage;
    bool mOwnsImage = false;
    void* mRawData = nullptr;
    size_t mRawDataSize = 0;
    RUDOImageFormat* mRawDataFormat = nullptr;
};
