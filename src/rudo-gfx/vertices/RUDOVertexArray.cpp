// Vertex arrays and their slots.
//
// Sections: slots; the array; GPU life cycle; stored form.
#include "rudo-gfx/vertices/RUDOVertexArray.h"

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

#include <lua.hpp>

// ---------------------------------------------------------------------------
// Slots

bool RUDOVertexBufferWithFormat::SetBufferAndFormat(RUDOVertexBuffer* buffer, RUDOVertexFormat* format) {
    // With neither argument given the slot ends up empty. The comparison below has to come before
    // the assignments, since afterwards nothing would differ and SetVertexBuffer would never
    // schedule an update.
    if (!format && buffer) format = buffer->GetVertexFormat();
    const bool changed = buffer != mBuffer.Get() || format != mFormat.Get();
    mBuffer = buffer;
    mFormat = format;
    return changed;
}

void RUDOVertexBufferWithFormat::Bind() {
    if (!mBuffer || !mFormat) return;
    // The buffer is bound only while the format points the attributes at it, then let go.
    mBuffer->Bind();
    JBSharedConstBuffer* bytes = mBuffer->GetNativeBuffer();
    mFormat->Bind(bytes);
    mBuffer->Unbind();
    mBoundBuffer = bytes;
    // Remembered for IsStale, which compares it with the native buffer current at a later draw.
    mBoundNative = mBuffer->GetCurrentNative();
    mBound = true;
}

void RUDOVertexBufferWithFormat::Unbind() {
    if (mFormat) mFormat->Unbind();
    mBoundBuffer = nullptr;
    mBoundNative = nullptr;
    mBound = false;
}

// An incomplete slot is never stale, because Bind would do nothing for it.
bool RUDOVertexBufferWithFormat::IsStale() const {
    if (!mBuffer || !mFormat) return false;
    return mBuffer->GetState() == STATE_GPU_UPDATE_PENDING || mBuffer->GetCurrentNative() != mBoundNative;
}

// ---------------------------------------------------------------------------
// The array

RUDOVertexArray::~RUDOVertexArray() {
    // Runs first, while the handles and slots still exist and virtual calls still reach this
    // class; from the base destructor these overrides could no longer be called.
    Destroy();
    mVAOs.clear();
    mVertexBuffers.clear();
}

bool RUDOVertexArray::CanReserveVAOs(uint32_t count) {
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    // Without a current device there is nothing to ask, so 0 is accepted too.
    return count != 0 || !device || device->SupportsClientArrays();
}

bool RUDOVertexArray::SetReadyVertexBuffer(uint32_t slot, RUDOVertexBuffer* buffer, RUDOVertexFormat* format) {
    if (buffer && buffer->GetState() == STATE_UNINITIALIZED) return false;
    SetVertexBuffer(slot, buffer, format);
    return true;
}

void RUDOVertexArray::ReserveVAOs(uint32_t count) {
    // The native arrays dropped here belong to nobody else: they are queued
    // for deletion (forgetting them would leak them on the GPU). Handles
    // already given up are empty and skipped.
    if (RUDOGfxMgr::Get()) {
        for (JBGfxHandle& h : mVAOs) RUDOGfxResourceClerk::DeleteOrDiscard(h, true);
    }
    mVAOs.clear();
    // The new positions are empty handles until OnGPUCreate fills them. A count of 0 leaves the
    // ring empty, and OnGPUBind then binds the slots directly.
    mVAOs.resize(count);
    const int32_t state = GetState();
    if (count > 0 && (state == STATE_READY_TO_BIND || state == STATE_GPU_UPDATE_PENDING)) {
        // A created array with a new ring: an update would find the new
        // positions empty and fail, so the array is created again.
        SoftRelease(0);
        return;
    }
    FinishInit();
}

void RUDOVertexArray::ReserveVertexBuffers(uint32_t count) {
    // Clearing before the resize makes all slots new: earlier buffers and formats are let go even
    // when the count grows or stays the same.
    mVertexBuffers.clear();
    mVertexBuffers.resize(count);
    FinishInit();
}

void RUDOVertexArray::SetVertexBuffer(uint32_t slot, RUDOVertexBuffer* buffer, RUDOVertexFormat* format) {
    // Slot 0 is made on demand, so an array with one buffer needs no ReserveVertexBuffers call.
    // Other slots are not: on an array without slots, slot 1 is ignored by the range check below.
    // That check also catches a script's slot 0, which arrives here as 0 - 1 = 4294967295.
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
        // A slot without a format was never bound and has no attributes to disable.
        if (slot.mFormat) slot.Unbind();
    }
}

// ---------------------------------------------------------------------------
// GPU life cycle

bool RUDOVertexArray::OnGPUCreate() {
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    // Such a device cannot draw without an array object, so a ring of one is made when none was
    // reserved.
    if (device && !device->SupportsClientArrays() && mVAOs.empty()) ReserveVAOs(1);
    JBGfx* gfx = ActiveGfx();
    mUseVAOs = false;
    if (gfx) {
        for (JBGfxHandle& h : mVAOs) {
            h = gfx->CreateVertexArray(JBGfxVertexArrayDesc());
            // One native array is enough to switch to recorded bindings; if none could be made,
            // the slots are bound at each OnGPUBind.
            if (h) mUseVAOs = true;
        }
    }
    // OnGPUUpdate steps forward before it records, so the first recording goes to position 1 in a
    // ring of three, and to position 0 in a ring of one.
    mCurrentVAO = 0;
    OnGPUUpdate();
    return true;
}

bool RUDOVertexArray::OnGPUUpdate() {
    if (!mUseVAOs) return true;
    if (mVAOs.empty()) return false;
    // Moves on to the next array rather than rewriting the one recorded last: in a ring of three
    // the positions run 1, 2, 0, 1. The modulo needs the check for an empty ring above.
    mCurrentVAO = (mCurrentVAO + 1) % static_cast<uint32_t>(mVAOs.size());
    JBGfxHandle& vao = mVAOs[mCurrentVAO];
    if (!vao || vao->status != JBGFX_STATUS_ALLOCATED) return false;
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return false;
    // While the native array is bound, the attribute calls made by the slots are recorded in it.
    // Binding the empty resource afterwards closes the recording, so that later attribute calls do
    // not change it.
    gfx->BindVertexArray(vao.Resource());
    BindVertexBuffers();
    gfx->BindVertexArray(JBGfxResource::EMPTY);
    return true;
}

void RUDOVertexArray::OnGPUBind() {
    if (!mUseVAOs || mVAOs.empty()) {
        BindVertexBuffers();
        return;
    }
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return;
    // Has to come before the slots are bound again below, because their attribute pointers are
    // written into whichever array is bound.
    gfx->BindVertexArray(mVAOs[mCurrentVAO].Resource());
    // The native array keeps the buffers it was given; a buffer whose ring
    // has moved to another native buffer since (each upload goes to the next
    // one) is given to it again, else the array would draw an old upload.
    for (RUDOVertexBufferWithFormat& slot : mVertexBuffers)
        if (slot.IsStale()) slot.Bind();
}

void RUDOVertexArray::OnGPUUnbind() {
    if (!mUseVAOs) {
        UnbindVertexBuffers();
        return;
    }
    // Only the array is detached. The slots keep their record of the native buffers, which IsStale
    // needs at the next bind.
    if (JBGfx* gfx = ActiveGfx()) gfx->BindVertexArray(JBGfxResource::EMPTY);
}

void RUDOVertexArray::OnGPUDeleteOrDiscard(bool shouldDelete) {
    for (JBGfxHandle& h : mVAOs) {
        RUDOGfxResourceClerk::DeleteOrDiscard(h, shouldDelete);
        // The handle is emptied but its position stays, so OnGPUCreate can fill a ring of the same
        // length again.
        h.Clear();
    }
}

// ---------------------------------------------------------------------------
// Stored form: the counts and, per slot, the ids of its buffer and format.

void RUDOVertexArray::SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) {
    lua_State* L = state;
    if (lua_type(L, -1) != LUA_TTABLE) return;
    // Taken as an absolute index, since the pushes below shift the relative ones.
    const int table = lua_gettop(L);
    lua_pushnumber(L, static_cast<lua_Number>(mVAOs.size()));
    lua_setfield(L, table, "mTotalVAOs");
    lua_pushnumber(L, static_cast<lua_Number>(mVertexBuffers.size()));
    lua_setfield(L, table, "mTotalVertexBuffers");
    lua_newtable(L);
    for (size_t i = 0; i < mVertexBuffers.size(); ++i) {
        const RUDOVertexBufferWithFormat& slot = mVertexBuffers[i];
        // An empty slot is still stored, as an empty table, so the slots after it keep their
        // positions.
        lua_newtable(L);
        if (slot.mBuffer) {
            lua_pushnumber(L, serializer.RegisterObject(slot.mBuffer.Get(), false));
            lua_setfield(L, -2, "mBuffer");
        }
        if (slot.mFormat) {
            lua_pushnumber(L, serializer.RegisterObject(slot.mFormat.Get(), false));
            lua_setfield(L, -2, "mFormat");
        }
        // Lua lists start at 1, so slot 0 is stored under 1.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, table, "mVertexBuffers");
}

void RUDOVertexArray::SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) {
    lua_State* L = state;
    const int table = lua_gettop(L);
    if (table == 0 || lua_type(L, table) != LUA_TTABLE) return;
    // A missing field reads as nil and counts as 0. A number out of range also gives 0 rather than
    // the limit: 65536 is kept, 65537 becomes 0.
    auto count = [&](const char* name) {
        lua_getfield(L, table, name);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        // A stored count is bounded: a save names at most a few slots.
        return v > 0.0 && v <= 65536.0 ? static_cast<uint32_t>(v) : 0u;
    };
    // Both counts are applied before the slots are read, because SetVertexBuffer ignores a slot
    // beyond those reserved.
    ReserveVAOs(count("mTotalVAOs"));
    ReserveVertexBuffers(count("mTotalVertexBuffers"));
    lua_getfield(L, table, "mVertexBuffers");
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int slots = lua_gettop(L);
        uint32_t slot = 0;
        lua_pushnil(L);
        while (lua_next(L, slots)) {
            if (lua_type(L, -1) == LUA_TTABLE) {
                // Reads an id from the slot's table, which must be on top of the stack. A missing
                // or out-of-range id gives null, and the casts below turn an object of another
                // class into null as well.
                auto object = [&](const char* name) -> RUDOLuaObject* {
                    lua_getfield(L, -1, name);
                    const double id = lua_tonumber(L, -1);
                    lua_pop(L, 1);
                    return id > 0.0 && id < 4294967296.0 ? serializer.GetObjectByID(static_cast<uint32_t>(id))
                                                         : nullptr;
                };
                RUDOVertexBuffer* buffer = dynamic_cast<RUDOVertexBuffer*>(object("mBuffer"));
                RUDOVertexFormat* format = dynamic_cast<RUDOVertexFormat*>(object("mFormat"));
                SetVertexBuffer(slot++, buffer, format);
            }
            // Pops the value but leaves the key, which lua_next needs to find the next entry.
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    FinishInit();
}
