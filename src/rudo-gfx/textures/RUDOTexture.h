// RUDOTexture: the general-purpose texture. Its pixels come from an image
// file, a CPU image, the bytes of a data buffer or a byte stream, decoded
// through the image format registry and uploaded through the texture base.
// A texture loaded from a file keeps its path, so after its GPU and CPU data
// were let go (purge, soft release, a lost context) it reads the file again;
// the other sources are gone after the first upload.
#pragma once

#include <cstddef>
#include <cstdint>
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

private:
    void ReleaseCPUData();

    JBStrongPtr<RUDOImage> mImage;
    bool mOwnsImage = false;
    void* mRawData = nullptr;
    size_t mRawDataSize = 0;
    RUDOImageFormat* mRawDataFormat = nullptr;
};
