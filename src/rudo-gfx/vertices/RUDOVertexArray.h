// RUDOVertexArray: the vertex buffers of one piece of geometry, each with
// the format it is read with, and a ring of native vertex-array objects
// that record those bindings so that one bind restores them all. Without
// native vertex arrays (a device drawing from client memory) the slots are
// bound one by one at every bind.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfxResource.h"
#include "rudo-gfx/resources/RUDOGfxResource.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"

class JBSharedConstBuffer;

// One slot: a vertex buffer, its format, and what the buffer handed over
// when the slot was last bound.
class RUDOVertexBufferWithFormat {
public:
    // A null format means the buffer's own; true when either changed.
    bool SetBufferAndFormat(RUDOVertexBuffer* buffer, RUDOVertexFormat* format);
    void Bind();
    void Unbind();
    // True when the buffer has moved on since the slot was bound: a newer
    // upload went to another native buffer of its ring, or one is waiting.
    bool IsStale() const;

    JBSharedConstBuffer* mBoundBuffer = nullptr;
    const JBGfxResource* mBoundNative = nullptr;
    bool mBound = false;
    JBStrongPtr<RUDOVertexBuffer> mBuffer;
    JBStrongPtr<RUDOVertexFormat> mFormat;
};

class RUDOVertexArray : public RUDOGfxResource {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOVertexArray)
    RUDOVertexArray() { JB_RTTI_INIT(RUDOGfxResource); }
    ~RUDOVertexArray() override;

    // The longest ring of native arrays (as the buffers' ring) and the most
    // vertex buffers one array binds (more than the vertex inputs either
    // backend offers).
    static constexpr uint32_t kMaxVAOs = 64;
    static constexpr uint32_t kMaxVertexBuffers = 32;

    void ReserveVAOs(uint32_t count);
    // Whether the current device can take a ring of `count`: 0 (binding the
    // buffers without an array object) only where it draws from client arrays.
    static bool CanReserveVAOs(uint32_t count);
    void ReserveVertexBuffers(uint32_t count);
    void SetVertexBuffer(uint32_t slot, RUDOVertexBuffer* buffer, RUDOVertexFormat* format);
    // The same, refused (false, nothing changed) for a buffer not yet reserved.
    bool SetReadyVertexBuffer(uint32_t slot, RUDOVertexBuffer* buffer, RUDOVertexFormat* format);
    RUDOVertexBuffer* GetVertexBuffer(uint32_t slot) const;
    RUDOVertexFormat* GetVertexFormat(uint32_t slot) const;
    void BindVertexBuffers();
    void UnbindVertexBuffers();

    uint32_t GetVAOCount() const { return static_cast<uint32_t>(mVAOs.size()); }
    uint32_t GetVertexBufferCount() const { return static_cast<uint32_t>(mVertexBuffers.size()); }
    // The ring position holding the latest recording, and its handle.
    uint32_t GetCurrentVAO() const { return mCurrentVAO; }
    const JBGfxHandle& GetVAOHandle(uint32_t i) const { return mVAOs[i]; }
    bool UsesVAOs() const { return mUseVAOs; }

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

private:
    std::vector<JBGfxHandle> mVAOs;
    uint32_t mCurrentVAO = 0;
    std::vector<RUDOVertexBufferWithFormat> mVertexBuffers;
    bool mUseVAOs = false;
};
