// GPU buffers with a buffer ring.
//
// Sections: reservation; GPU creation, update and binding; release;
// stored form.
#include "rudo-gfx/vertices/RUDOGfxBuffer.h"

#include <lua.hpp>

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-gfx/JBGfxDeviceMgr.h"
#include "jb-util/JBString.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/resources/RUDOGfxResourceClerk.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/RUDOLuaState.h"

// Keeps one block of CPU bytes and copies it into a ring of native buffers. Reserving and writing
// fill the block and move the cursor, and creation then gives each slot the same storage and
// bytes. A later update advances mCurrent, sends the bytes before the cursor to that slot and
// resets the cursor, so binding finds the newest upload. The cursor is thus the shared record of
// pending work: at 0, an update does nothing. mUseRing follows whether the ring has slots, and
// without them upload and binding are skipped.
RUDOGfxBuffer::RUDOGfxBuffer() { JB_RTTI_INIT(RUDOGfxResource, RUDOStream); }

// Destroy runs here, while mRing still exists and virtual calls still reach this class's GPU
// release; in the base destructor both would be gone.
RUDOGfxBuffer::~RUDOGfxBuffer() { Destroy(); }

RUDOVertexFormat* RUDOGfxBuffer::GetVertexFormat() { return nullptr; }

// ---------------------------------------------------------------------------
// Reservation

void RUDOGfxBuffer::Reserve(uint64_t size) {
    // The old bytes go even when size is 0, which leaves the buffer without storage.
    Free();
    const int32_t state = GetState();
    if (state == STATE_READY_TO_BIND || state == STATE_GPU_UPDATE_PENDING) {
        // The native storage still has the old size, so a prefix update could overrun it; the flag
        // makes the next upload allocate storage again.
        mFullUploadPending = true;
        ScheduleForGPUUpdate();
    }
    if (size > 0) {
        JBCopyOnWrite::Reserve(size);
        FinishInit();
    }
}

bool RUDOGfxBuffer::CanReserveVBOs(uint32_t count) {
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    // With no current device a ring of 0 is accepted, because OnGPUCreate adds a slot later if the
    // device turns out to need one.
    return count != 0 || !device || device->SupportsClientArrays();
}

void RUDOGfxBuffer::ReserveVBOs(uint32_t count) {
    // Shrinking drops the whole ring, not just its tail: going from 3 to 2 deletes three buffers
    // and leaves two empty slots to be created. Growing keeps the existing handles and appends
    // empty ones.
    if (count < mRing.size()) {
        // The dropped native buffers are deleted, not forgotten: nothing
        // else owns them.
        for (JBGfxHandle& h : mRing) RUDOGfxResourceClerk::DeleteOrDiscard(h, true);
        mRing.clear();
    }
    if (count > 0) {
        mRing.resize(count);
        // OnGPUUpdate advances before it uploads: with 3 slots mCurrent starts at 2, and (2 + 1) %
        // 3 gives 0.
        mCurrent = count - 1;  // the first upload lands in slot 0
    }
    mUseRing = !mRing.empty();
    const int32_t state = GetState();
    bool emptySlot = false;
    for (const JBGfxHandle& h : mRing) emptySlot |= !h;
    if (emptySlot && (state == STATE_READY_TO_BIND || state == STATE_GPU_UPDATE_PENDING)) {
        // A created buffer whose ring gained empty slots: an update would
        // skip them, so the whole ring is created again from the CPU bytes.
        SoftRelease(0);
        return;
    }
    FinishInit();
}

void RUDOGfxBuffer::CopyFromStream(JBStream& source, uint64_t size) {
    Reserve(size);
    if (GetLength() > 0) WriteStream(source, size);
    ScheduleForGPUUpdate();
}

void RUDOGfxBuffer::ScheduleFullUpload() {
    mFullUploadPending = true;
    // Clears an earlier written-only request, so the storage gets the full length again.
    mWrittenOnly = false;
    ScheduleForGPUUpdate();
}

void RUDOGfxBuffer::ScheduleWrittenUpload() {
    mFullUploadPending = true;
    mWrittenOnly = true;
    ScheduleForGPUUpdate();
}

// ---------------------------------------------------------------------------
// GPU creation, update and binding

bool RUDOGfxBuffer::OnGPUCreate() {
    JBGfxDevice* device = JBGfxDeviceMgr::GetCurrentDevice();
    // A device without client arrays can't draw from CPU bytes, so an empty ring gets one slot
    // here.
    if (device && !device->SupportsClientArrays() && mRing.empty()) {
        mRing.resize(1);
        mCurrent = 0;
        FinishInit();
    }
    mUseRing = !mRing.empty();
    if (!mUseRing) return true;
    // A hint that was set is kept. Otherwise one slot suggests data written once, and several
    // suggest data rewritten every frame.
    if (mUsage == 0) mUsage = mRing.size() == 1 ? BUFFER_USAGE_STATIC_DRAW : BUFFER_USAGE_STREAM_DRAW;
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return false;
    const uint64_t length = GetLength();
    // With the cursor at 0 nothing has been written, so the slots get storage of the full length
    // but no contents.
    JBCopyOnWriteBuffer* data = GetCursor() != 0 ? GetSharedBuffer() : nullptr;
    // Every slot gets the same bytes, so binding is valid whatever mCurrent is before the first
    // update.
    for (JBGfxHandle& slot : mRing) {
        JBGfxBufferDesc desc;
        desc.target = mTarget;
        desc.usage = mUsage;
        desc.ownerValue0 = reinterpret_cast<uintptr_t>(GetVertexFormat());
        desc.ownerValue1 = length;
        slot = gfx->CreateBuffer(desc);
        gfx->BufferData(slot.Resource(), length, data, 0, mUsage);
    }
    mFullUploadPending = mWrittenOnly = false;
    return true;
}

bool RUDOGfxBuffer::OnGPUUpdate() {
    if (!mUseRing || mRing.empty()) return true;
    const uint64_t written = GetCursor();
    // Returning before the ring advances keeps binding on the slot with the latest upload.
    if (written == 0) return true;
    mCurrent = (mCurrent + 1) % static_cast<uint32_t>(mRing.size());
    JBGfxHandle& slot = mRing[mCurrent];
    if (!slot || slot->status != JBGFX_STATUS_ALLOCATED) return true;
    JBGfx* gfx = ActiveGfx();
    if (!gfx) return true;
    if (mFullUploadPending) {
        // With 1024 bytes reserved and 256 written, a full upload allocates 1024 bytes, a
        // written-only one 256.
        gfx->BufferData(slot.Resource(), mWrittenOnly ? written : GetLength(), GetSharedBuffer(), 0, mUsage);
        mFullUploadPending = mWrittenOnly = false;
    } else {
        // Bytes past the cursor keep what this slot received earlier, which may be older than the
        // previous slot's contents. A draw should therefore read only what was written for this
        // upload, or data that is the same in all slots.
        gfx->BufferSubData(slot.Resource(), 0, written, GetSharedBuffer(), 0);
    }
    // The next writes start at offset 0 again and mark a new prefix.
    SetCursor(0);
    return true;
}

void RUDOGfxBuffer::OnGPUBind() {
    if (!mUseRing || mCurrent >= mRing.size()) return;
    const JBGfxHandle& slot = mRing[mCurrent];
    if (!slot || slot->status != JBGFX_STATUS_ALLOCATED) return;
    if (JBGfx* gfx = ActiveGfx()) gfx->BindBuffer(mTarget, slot.Resource());
}

void RUDOGfxBuffer::OnGPUUnbind() {
    if (JBGfx* gfx = ActiveGfx()) gfx->BindBuffer(mTarget, JBGfxResource::EMPTY);
}

// The handles are emptied but the ring keeps its length, so a later OnGPUCreate refills the same
// number of slots.
void RUDOGfxBuffer::OnGPUDeleteOrDiscard(bool shouldDelete) {
    for (JBGfxHandle& h : mRing) {
        RUDOGfxResourceClerk::DeleteOrDiscard(h, shouldDelete);
        h.Clear();
    }
}

// ---------------------------------------------------------------------------
// Release

void RUDOGfxBuffer::ReleaseBuffer() {
    Free();
    Destroy();
    // The ring is cleared only after Destroy, since OnGPUDeleteOrDiscard finds the native buffers
    // through mRing.
    mRing.clear();
    mCurrent = 0;
    mUseRing = false;
}

// ---------------------------------------------------------------------------
// Stored form: ring size, byte count and the bytes deflated and in base64.

void RUDOGfxBuffer::SerializeOut(RUDOLuaState& state, RUDOSerializer&) {
    lua_State* L = state;
    if (lua_type(L, -1) != LUA_TTABLE) return;
    // The full length is stored, not the cursor, so bytes already uploaded are saved too.
    const uint64_t size = GetLength();
    lua_pushnumber(L, static_cast<lua_Number>(mRing.size()));
    lua_setfield(L, -2, "mTotalVBOs");
    lua_pushnumber(L, static_cast<lua_Number>(size));
    lua_setfield(L, -2, "mSize");
    if (size > 0 && GetBuffer()) {
        JBString text;
        text.DeflateBase64Encode(GetBuffer(), size);
        lua_pushlstring(L, text.data(), text.size());
        lua_setfield(L, -2, "mData");
    }
}

void RUDOGfxBuffer::SerializeIn(RUDOLuaState& state, RUDODeserializer&) {
    lua_State* L = state;
    int table = lua_gettop(L);
    if (table == 0 || lua_type(L, table) != LUA_TTABLE) return;
    lua_getfield(L, table, "mSize");
    const double storedSize = lua_tonumber(L, -1);
    lua_getfield(L, table, "mTotalVBOs");
    const double storedVBOs = lua_tonumber(L, -1);
    // The three fields stay on the stack with mData on top, so each way out from here pops three
    // values.
    lua_getfield(L, table, "mData");
    // A stored form the buffer could not hold (damaged or made by hand)
    // changes nothing.
    if (!(storedSize >= 0 && storedSize <= kMaxBytes && storedVBOs >= 0 && storedVBOs <= kMaxVBOs)) {
        RUDOLogReporter::LogF(&state, LOG_ERROR,
                              "RUDOGfxBuffer: stored size %g and ring %g refused: at most %u bytes and %u buffers\n",
                              storedSize, storedVBOs, kMaxBytes, kMaxVBOs);
        lua_pop(L, 3);
        return;
    }
    const uint64_t size = static_cast<uint64_t>(storedSize);
    const uint32_t vbos = static_cast<uint32_t>(storedVBOs);
    Reserve(size);
    ReserveVBOs(vbos);
    if (lua_type(L, -1) == LUA_TSTRING && size > 0) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        if (void* out = GetBufferMutable()) {
            JBString text(s, n);
            text.Base64DecodeInflate(out, size);
            // Marks all restored bytes as written; with the cursor at 0, creation would allocate
            // empty storage and an update would send nothing.
            SetCursor(size);
        }
    }
    lua_pop(L, 3);
    ScheduleForGPUUpdate();
    FinishInit();
}
