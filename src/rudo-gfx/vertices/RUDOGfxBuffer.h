// RUDOGfxBuffer: the base of vertex, index and uniform buffers: bytes in
// main memory that scripts and engine code write (the buffer is itself the
// stream), plus a ring of native buffers that receive them. Each upload
// goes to the next buffer of the ring and binding uses the one that got
// the latest upload, so a buffer rewritten every frame never waits for
// the GPU to finish reading the previous frame's bytes. On a device that
// draws from client memory the ring may stay empty: draws then read the
// CPU bytes.
//
// The stream's cursor marks what was written since the last upload: an
// update sends only that prefix (the whole storage after a resize).
#pragma once

#include <cstdint>
#include <vector>

#include "jb-gfx/JBGfxResource.h"
#include "jb-stream/JBCopyOnWrite.h"
#include "rudo-data/RUDOStream.h"
#include "rudo-gfx/resources/RUDOGfxResource.h"

class RUDOVertexFormat;

class RUDOGfxBuffer : public RUDOGfxResource, public RUDOStream, public JBCopyOnWrite {
public:
    enum : uint32_t {
        VERTEX_BUFFER = JGL_BUFFER_TARGET_ARRAY,
        INDEX_BUFFER = JGL_BUFFER_TARGET_ELEMENT_ARRAY,
        UNIFORM_BUFFER = JGL_BUFFER_TARGET_UNIFORM,
        BUFFER_USAGE_DYNAMIC_DRAW = JGL_BUFFER_USAGE_DYNAMIC_DRAW,
        BUFFER_USAGE_STATIC_DRAW = JGL_BUFFER_USAGE_STATIC_DRAW,
        BUFFER_USAGE_STREAM_DRAW = JGL_BUFFER_USAGE_STREAM_DRAW,
    };

    JB_RTTI_TYPENAME(RUDOGfxBuffer)
    RUDO_LUA_FACE_BASE(RUDOGfxBuffer)
    RUDOGfxBuffer();
    ~RUDOGfxBuffer() override;

    // The most CPU bytes a buffer holds (256 MiB: more than any draw of the
    // engine reads from one buffer) and the longest ring (a frame never has
    // more uploads in flight).
    static constexpr uint32_t kMaxBytes = 1u << 28;
    static constexpr uint32_t kMaxVBOs = 64;

    // New CPU bytes of `size` (contents unspecified), cursor 0.
    void Reserve(uint64_t size);
    // The number of native buffers in the ring.
    void ReserveVBOs(uint32_t count);
    // Whether the current device can take a ring of `count`: 0 (drawing
    // from main memory) only where it draws from client arrays.
    static bool CanReserveVBOs(uint32_t count);
    void CopyFromStream(JBStream& source, uint64_t size);
    // The next upload re-creates the whole storage.
    void ScheduleFullUpload();
    // The next upload re-creates the storage with only the bytes written
    // (a stream buffer that is filled from its start before every upload).
    void ScheduleWrittenUpload();
    // The CPU bytes when draws read them from client memory, else null.
    JBSharedConstBuffer* GetNativeBuffer() const { return mUseRing ? nullptr : GetSharedBuffer(); }
    virtual RUDOVertexFormat* GetVertexFormat();
    // Script "release": frees everything, back to a new buffer.
    void ReleaseBuffer();

    void SetTarget(uint32_t target) { mTarget = target; }
    void SetUsageHint(uint32_t usage) { mUsage = usage; }
    uint32_t GetUsage() const { return mUsage; }
    uint32_t GetTarget() const { return mTarget; }
    uint32_t GetRingSize() const { return static_cast<uint32_t>(mRing.size()); }
    uint32_t GetCurrent() const { return mCurrent; }
    const JBGfxHandle& GetRingHandle(uint32_t i) const { return mRing[i]; }
    // The native buffer binding uses now (null without a ring).
    const JBGfxResource* GetCurrentNative() const {
        return mUseRing && mCurrent < mRing.size() ? mRing[mCurrent].Get() : nullptr;
    }
    bool UsesRing() const { return mUseRing; }

    // RUDOGfxResource
    bool OnCPUCreate() override { return true; }
    void OnCPUDestroy() override {}
    void OnGPUBind() override;
    bool OnGPUCreate() override;
    void OnGPUDeleteOrDiscard(bool shouldDelete) override;
    void OnGPUUnbind() override;
    bool OnGPUUpdate() override;

    void SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) override;
    void SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) override;

protected:
    std::vector<JBGfxHandle> mRing;
    uint32_t mCurrent = 0;
    uint32_t mTarget = VERTEX_BUFFER;
    uint32_t mUsage = 0;
    bool mUseRing = false;
    bool mFullUploadPending = false;
    bool mWrittenOnly = false;
};
