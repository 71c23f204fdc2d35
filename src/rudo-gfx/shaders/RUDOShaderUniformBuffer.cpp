/*
 * Keeps a block's values in bytes sized by its format. Uniform handles point straight into those
 * bytes. Binding uploads them if dirty, then binds the ring's current slot.
 */
#include "rudo-gfx/shaders/RUDOShaderUniformBuffer.h"

#include <cstring>

#include "jb-gfx/JBGfx.h"

RUDOShaderUniformBuffer::RUDOShaderUniformBuffer() {
    JB_RTTI_INIT(RUDOGfxBuffer);
    SetTarget(UNIFORM_BUFFER);
    SetUsageHint(BUFFER_USAGE_STREAM_DRAW);
}

RUDOShaderUniformHandle RUDOShaderUniformBuffer::GetUniformHandle(uint32_t, uint32_t uniform) {
    if (!mFormat || GetLength() == 0) return RUDOShaderUniformHandle();
    auto* bytes = static_cast<uint8_t*>(GetBufferMutable());
    if (!bytes) return RUDOShaderUniformHandle();
    RUDOShaderUniformHandle h = mFormat->GetUniformHandle(bytes, uniform);
    // The format leaves the owner empty; an out-of-range index gets this owner too, with no data
    // behind it.
    h.mOwner = this;
    return h;
}

void RUDOShaderUniformBuffer::InitMemory(RUDOShaderUniformFormat& format) {
    // Stays 0 until ComputeLayout has run on the format.
    const uint64_t size = format.GetTotalSize();
    Reserve(size);
    // With all bits set, an unwritten float reads as NaN and an int as -1.
    if (size > 0)
        if (void* bytes = GetBufferMutable()) std::memset(bytes, 0xFF, size);
    FinishInit();
}

void RUDOShaderUniformBuffer::BindToPoint(uint32_t point) {
    if (IsDirty()) {
        SetDirty(false);
        // The whole block counts as written.
        SetCursor(GetLength());
        if (GetUsage() == BUFFER_USAGE_STREAM_DRAW) ScheduleFullUpload();
        else ScheduleForGPUUpdate();
    }
    if (GetState() != STATE_READY_TO_BIND) Affirm();
    if (!UsesRing() || GetCurrent() >= GetRingSize()) return;
    const JBGfxHandle& slot = GetRingHandle(GetCurrent());
    // A slot that failed to allocate leaves the point's earlier binding in place.
    if (!slot || slot->status != JBGFX_STATUS_ALLOCATED) return;
    if (JBGfx* gfx = ActiveGfx()) gfx->BindBufferRange(static_cast<JGLEnum>(GetTarget()), point, slot.Resource(), 0, GetLength());
}
