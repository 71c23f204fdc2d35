// The mesh deck: drawing (unbatched, and inside a draw batch that binds
// the buffers once), the safe element count, bounds and saves.
#include "rudo-vector/RUDOMesh.h"

#include <algorithm>

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

// --- drawing ---------------------------------------------------------------------------

void RUDOMesh::DrawSpans(uint32_t index, const RUDOMeshSpan* spans) {
    // A batch that failed to begin leaves mBatchOpen false, so its items still draw here, each
    // binding the buffers for itself.
    if (mBatchOpen) DrawBatched(index, spans);
    else DrawUnbatched(index, spans);
}

// Finds the vertex limit shared by the bound slots, then scans the indices up to the first one
// past it. With 1200 bytes of 24-byte vertices the limit is 50, so indices 0, 1, 2, 60 give 3.
uint64_t RUDOMesh::CountSafeElements(uint64_t wanted) {
    // Every slot a draw binds must hold each vertex an element names.
    uint64_t vertices = UINT64_MAX;
    bool any = false;
    for (uint32_t slot = 0; slot < GetVertexBufferCount(); ++slot) {
        RUDOVertexBuffer* buffer = GetVertexBuffer(slot);
        RUDOVertexFormat* format = GetVertexFormat(slot);
        // A slot without a buffer or a format sets no limit; if no slot has both, the result is 0
        // and nothing is drawn.
        if (!buffer || !format) continue;
        any = true;
        const uint64_t size = format->mVertexSize;
        // The shortest slot decides, and a trailing partial vertex does not count. A vertex size
        // of 0 gives no vertices instead of a division by zero.
        vertices = std::min(vertices, size ? buffer->GetLength() / size : 0);
    }
    if (!any) return 0;
    RUDOIndexBuffer* ib = mIndexBuffer.Get();
    // Without an index buffer element i is vertex i, so the vertex limit is also the element
    // limit.
    if (!ib) return std::min(wanted, vertices);
    const uint64_t indices = ib->GetLength() / ib->GetIndexSize();
    const uint64_t n = std::min(wanted, indices);
    // This reads the indices one by one on every draw call, so its cost grows with the number of
    // elements wanted.
    for (uint64_t i = 0; i < n; ++i)
        if (ib->GetIndex(static_cast<uint32_t>(i)) >= vertices) return i;
    return n;
}

void RUDOMesh::DrawCalls(const RUDOMeshSpan* spans) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    uint64_t wanted = mTotalElements;
    // A span may reach past mTotalElements, so the count has to cover the furthest top in the
    // chain. One scan then serves every span.
    for (const RUDOMeshSpan* s = spans; s; s = s->mNext) wanted = std::max(wanted, s->mTop);
    const uint64_t safe = CountSafeElements(wanted);
    if (!spans) {
        const uint64_t count = std::min<uint64_t>(mTotalElements, safe);
        if (count) state.DrawPrims(mPrimType, 0, static_cast<uint32_t>(count));
        return;
    }
    for (const RUDOMeshSpan* s = spans; s; s = s->mNext) {
        const uint64_t top = std::min(s->mTop, safe);
        // Skips spans that are empty or start past the safe count, and keeps the unsigned
        // subtraction below from wrapping. With 9 safe elements the span [6, 12) draws 3 from
        // element 6, and [9, 12) draws none.
        if (top <= s->mBase) continue;
        state.DrawPrims(mPrimType, static_cast<uint32_t>(s->mBase), static_cast<uint32_t>(top - s->mBase));
    }
}

void RUDOMesh::DrawUnbatched(uint32_t index, const RUDOMeshSpan* spans) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!gfx || !materials) return;
    RUDOGfxState& state = gfx->GetGfxState();
    // Paired with the Pop at the end, which stands outside the binding checks so that a failed
    // bind still leaves the material stack level.
    materials->Push(GetMaterial(index, true));
    materials->SetShaderById(RUDOShaderMgr::MESH_SHADER);
    materials->LoadGfxState();
    if (state.SetVertexArray(this)) {
        state.SetPenWidth(mPenWidth);
        if (RUDOIndexBuffer* ib = mIndexBuffer.Get()) {
            if (state.SetIndexBuffer(ib)) {
                DrawCalls(spans);
                state.SetIndexBuffer(nullptr);
            }
        } else {
            DrawCalls(spans);
        }
        state.SetVertexArray(nullptr);
    }
    materials->Pop();
}

void RUDOMesh::BeginDrawBatch() {
    // Closed first, so that each early return below leaves the mesh on the unbatched path.
    mBatchOpen = false;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    if (!state.SetVertexArray(this)) return;
    if (RUDOIndexBuffer* ib = mIndexBuffer.Get())
        if (!state.SetIndexBuffer(ib)) return;
    state.SetPenWidth(mPenWidth);
    mBatchOpen = true;
    mBatchMaterial = nullptr;
    mBatchFramePushed = false;
}

void RUDOMesh::DrawBatched(uint32_t index, const RUDOMeshSpan* spans) {
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (!mBatchOpen || !materials) return;
    const RUDOMaterial* material = GetMaterial(index, true);
    // State is loaded only when the material changes: items with materials A, A, B load it twice.
    // Keeping equal materials next to each other therefore saves work.
    if (material != mBatchMaterial) {
        // The frame pushed for the previous material goes, also when that
        // material was none: keyed on the material alone, a run such as
        // A, none, B would leave the frame of none on the stack.
        if (mBatchFramePushed) materials->Pop();
        materials->Push(material);
        materials->SetShaderById(RUDOShaderMgr::MESH_SHADER);
        materials->LoadGfxState();
        mBatchMaterial = material;
        mBatchFramePushed = true;
    }
    DrawCalls(spans);
}

void RUDOMesh::EndDrawBatch() {
    // Without an open batch there is no frame of ours on the material stack, and a Pop would take
    // someone else's.
    if (!mBatchOpen) return;
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (gfx && mIndexBuffer) gfx->GetGfxState().SetIndexBuffer(nullptr);
    // DrawBatched pops the previous frame before it pushes the next, so at most one is left to
    // remove here.
    if (mBatchFramePushed)
        if (RUDOMaterialMgr* materials = RUDOMaterialMgr::Get()) materials->Pop();
    mBatchMaterial = nullptr;
    mBatchFramePushed = false;
    mBatchOpen = false;
}

// --- bounds and partition ----------------------------------------------------------------

void RUDOMesh::SetBounds(const JBBox& box) { mBounds.Init(box); }

bool RUDOMesh::BuildQuadTree(uint32_t slot) {
    RUDOMeshPrimAccessor accessor;
    if (!accessor.Init(*this, slot)) return false;
    std::unique_ptr<RUDOMeshSparseQuadTree> tree(new RUDOMeshSparseQuadTree());
    tree->Build(accessor, 4);
    // Frees the previous partition, so a pointer obtained earlier from GetPartition must not be
    // used after a rebuild.
    mPartition = std::move(tree);
    return true;
}

bool RUDOMesh::BuildTernaryTree(uint32_t slot, uint32_t axisMask, uint32_t countLimit) {
    RUDOMeshPrimAccessor accessor;
    if (!accessor.Init(*this, slot)) return false;
    std::unique_ptr<RUDOMeshTernaryTree> tree(new RUDOMeshTernaryTree());
    // Build takes the limit before the mask, the reverse of this method's own parameters; both are
    // uint32_t, so a swap would compile unnoticed.
    tree->Build(accessor, countLimit, axisMask);
    mPartition = std::move(tree);
    return true;
}

void RUDOMesh::PrintPartition() const {
    if (mPartition) mPartition->Print();
}

// --- saves -----------------------------------------------------------------------------

void RUDOMesh::SerializeOut(RUDOLuaState& state, RUDOSerializer& serializer) {
    RUDOVertexArray::SerializeOut(state, serializer);
    lua_State* L = state;
    // The fields are added to the table that the base class is expected to leave on top of the
    // stack; with anything else there, nothing more is saved.
    if (lua_type(L, -1) != LUA_TTABLE) return;
    const int table = lua_gettop(L);
    RUDOIndexBuffer* ib = mIndexBuffer.Get();
    // Id 0 stands for no index buffer, and SerializeIn reads it that way.
    lua_pushnumber(L, ib ? serializer.RegisterObject(ib, false) : 0u);
    lua_setfield(L, table, "mIndexBuffer");
    lua_pushnumber(L, mTotalElements);
    lua_setfield(L, table, "mTotalElements");
    const JBBox& b = mBounds.mBox;
    lua_newtable(L);
    const float coords[6] = {b.mMin.x, b.mMin.y, b.mMin.z, b.mMax.x, b.mMax.y, b.mMax.z};
    static const char* const kNames[6] = {"mMinX", "mMinY", "mMinZ", "mMaxX", "mMaxY", "mMaxZ"};
    for (int i = 0; i < 6; ++i) {
        lua_pushnumber(L, coords[i]);
        // The value is on top and the bounds table just below it, hence -2; the call pops the
        // value, leaving the table on top for the next round.
        lua_setfield(L, -2, kNames[i]);
    }
    lua_setfield(L, table, "mBounds");
    // Saved as a whole number, as it always was: 2.75 is kept as 2.
    const float width = mPenWidth >= 0.0f && mPenWidth < 4294967296.0f ? mPenWidth : 0.0f;
    // The range test above also turns NaN into 0, since it fails both comparisons; casting such a
    // value to an integer would be undefined.
    lua_pushnumber(L, static_cast<uint32_t>(width));
    lua_setfield(L, table, "mPenWidth");
}

void RUDOMesh::SerializeIn(RUDOLuaState& state, RUDODeserializer& serializer) {
    RUDOVertexArray::SerializeIn(state, serializer);
    lua_State* L = state;
    const int table = lua_gettop(L);
    if (table == 0 || lua_type(L, table) != LUA_TTABLE) return;
    // Reads one field and leaves the stack as it was. A missing or non-numeric field counts as 0,
    // while a numeric string is accepted, as lua_isnumber does.
    auto number = [&](int at, const char* name) {
        lua_getfield(L, at, name);
        const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
        lua_pop(L, 1);
        return v;
    };
    // Checks the range before the cast, so a negative, NaN or too large saved number becomes 0.
    auto u32 = [](double v) { return v >= 0.0 && v < 4294967296.0 ? static_cast<uint32_t>(v) : 0u; };
    const uint32_t id = u32(number(table, "mIndexBuffer"));
    RUDOLuaObject* object = id ? serializer.GetObjectByID(id) : nullptr;
    SetIndexBuffer(AsType<RUDOIndexBuffer>(object));
    mTotalElements = u32(number(table, "mTotalElements"));
    lua_getfield(L, table, "mBounds");
    // Without a saved bounds table the present bounds stay; inside one, each missing coordinate
    // reads as 0.
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int b = lua_gettop(L);
        JBBox box;
        box.mMin = {float(number(b, "mMinX")), float(number(b, "mMinY")), float(number(b, "mMinZ"))};
        box.mMax = {float(number(b, "mMaxX")), float(number(b, "mMaxY")), float(number(b, "mMaxZ"))};
        SetBounds(box);
    }
    // Pops what lua_getfield pushed, whether or not it was a table.
    lua_pop(L, 1);
    mPenWidth = static_cast<float>(number(table, "mPenWidth"));
}
