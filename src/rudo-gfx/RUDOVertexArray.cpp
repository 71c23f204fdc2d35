// Vertex arrays and their slots.
#include "rudo-gfx/RUDOVertexArray.h"

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/RUDOGfxResourceClerk.h"

// ---------------------------------------------------------------------------
// Slots

bool RUDOVertexBufferWithFormat::SetBufferAndFormat(RUDOVertexBuffer* buffer, RUDOVertexFormat* format) {
    // A buffer given without a format falls back to its own; with both null the slot is emptied.
    if (!format && buffer) format = buffer->GetVertexFormat();
    // Compared before the assignments below, since afterwards nothing would differ and
    // SetVertexBuffer would not schedule an update.
    const bool changed = buffer != mBuffer.Get() || format != mFormat.Get();
    mBuffer = buffer;
    mFormat = format;
    return changed;
}

void RUDOVertexBufferWithFormat::Bind() {
    // A slot lacking either half is skipped, so empty reserved slots do no harm.
    if (!mBuffer || !mFormat) return;
    mBuffer->Bind();
    JBSharedConstBuffer* bytes = mBuffer->GetNativeBuffer();
    // The attribute pointers refer to the buffer bound at this moment, so this stays between Bind
    // and Unbind of the buffer.
    mFormat->Bind(bytes);
    mBuffer->Unbind();
    mBoundBuffer = bytes;
    mBound = true;
}

void RUDOVertexBufferWithFormat::Unbind() {
    if (mFormat) mFormat->Unbind();
    mBoundBuffer = nullptr;
    mBound = false;
}

// ---------------------------------------------------------------------------
// The array

RUDOVertexArray::~RUDOVertexArray() {
    // Comes before the clears because OnGPUDeleteOrDiscard needs the handles still in mVAOs.
    Destroy();
    mVAOs.clear();
    mVertexBuffers.clear();
}

void RUDOVertexArray::ReserveVAOs(uint32_t count) {
    if (RUDOGfxMgr::Get()) {
        for (JBGfxHandle& h : mVAOs) RUDOGfxResourceClerk::DeleteOrDiscard(h, false);
    }
    mVAOs.clear();
    // The new handles are empty; OnGPUCreate fills them.
    mVAOs.resize(count);
    FinishInit();
}

void RUDOVertexArray::ReserveVertexBuffers(uint32_t count) {
    mVertexBuffers.clear();
    mVertexBuffers.resize(count);
    FinishInit();
}

void RUDOVertexArray::SetVertexBuffer(uint32_t slot, RUDOVertexBuffer* buffer, RUDOVertexFormat* format) {
    // Only slot 0 appears on demand. Other slots need ReserveVertexBuffers first, and a slot past
    // the end is ignored: with 2 reserved, slot 2 does nothing.
    if (mVertexBuffers.empty() && slot == 0) {
        mVertexBuffers.resize(1);
        FinishInit();
    }
    if (slot >= mVertexBuffers.size()) return;
    if (mVertexBuffers[slot].SetBufferAndFormat(buffer, format)) ScheduleForGPUUpdate();
}

RUDOVertexBuffer* RUDOVertexArray::GetVertexBuffer(uint32_t slot) const {
    return slot < mVertexBuffers.size() ? mVertexBuffers[slot].mBuffer.Get() : nullptr;
}

RUDOVertexFormat* RUDOVertexArray::GetVertexFormat(uint32_t slot) const {
    return slot < mVertexBuffers.size() ? mVertexBuffers[slot].mFormat.Get() : nullptr;
}

void RUDOVertexArray::BindVertexBuffers() {
    for (RUDOVertexBufferWithFormat& slot : mVertexBuffers) slot.Bind();
}

void RUDOVertexArray::UnbindVertexBuffers() {
    for (RUDOVertexBufferWithFormat& slot : mVertexBuffers) {
        if (slot.mFormat) slot.Unbind();
    }
}

bool RUDOVertexArray::OnGPUCreate() {
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    // Without client arrays the attribute setup needs a vertex array object, so one is reserved if
    // none was asked for.
    if (device && !device->SupportsClientArrays() && mVAOs.empty()) ReserveVAOs(1);
    JBGfx* gfx = ActiveGfx();
    mUseVAOs = false;
    if (gfx) {
        for (JBGfxHandle& h : mVAOs) {
            h = gfx->CreateVertexArray(JBGfxVertexArrayDesc());
            // One successful creation is enough to switch to vertex array objects; with none, the
            // slots are bound directly at every bind.
            if (h) mUseVAOs = true;
        }
    }
    mCurrentVAO = 0;
    OnGPUUpdate();
    return true;
}

bool RUDOVertexArray::OnGPUUpdate() {
    if (!mUseVAOs) return true;
    if (mVAOs.empty()) return false;
    // Moves on to the next object in turn before writing, so with 3 objects successive updates use
    // 1, 2, 0; with a single one the index stays 0.
    mCurrentVAO = (mCurrentVAO + 1) % static_cast<uint32_t>(mVAOs.size());
    JBGfxHandle& vao = mVAOs[mCurrentVAO];
    if (!vao || vao->status != JBGFX_STATUS_ALLOCATED) return false;
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return false;
    gfx->BindVertexArray(vao.Resource());
    // The bound vertex array object records the slots' attribute setup, which lets OnGPUBind
    // restore it with one call. Binding EMPTY afterwards keeps later attribute changes out of it.
    BindVertexBuffers();
    gfx->BindVertexArray(JBGfxResource::EMPTY);
    return true;
}

void RUDOVertexArray::OnGPUBind() {
    if (!mUseVAOs || mVAOs.empty()) {
        BindVertexBuffers();
        return;
    }
    if (JBGfx* gfx = ActiveGfx()) gfx->BindVertexArray(mVAOs[mCurrentVAO].Resource());
}

void RUDOVertexArray::OnGPUUnbind() {
    if (!mUseVAOs) {
        UnbindVertexBuffers();
        return;
    }
    if (JBGfx* gfx = ActiveGfx()) gfx->BindVertexArray(JBGfxResource::EMPTY);
}

void RUDOVertexArray::OnGPUDeleteOrDiscard(bool shouldDelete) {
    for (JBGfxHandle& h : mVAOs) {
        RUDOGfxResourceClerk::DeleteOrDiscard(h, shouldDelete);
        // The emptied entries stay in the list, so a later OnGPUCreate makes the same number of
        // objects.
        h.Clear();
    }
}
