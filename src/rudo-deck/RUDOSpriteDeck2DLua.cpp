// Script face of the sprite deck: its four arrays by 1-based index. A setter
// given an index below 1 changes nothing and logs why; getters past the end
// of their array return nothing.
#include <cmath>

#include "rudo-deck/RUDODeckLuaArgs.h"
#include "rudo-deck/RUDOSpriteDeck2D.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOTransformBase.h"

namespace {

// The 0-based index of a script index of 1 or more; false (logged) for less.
bool SpriteDeckIndex(const char* method, double number, uint32_t& out) {
    if (!(number >= 1.0 && number < 4294967296.0)) {
        RUDOLogReporter::LogF(nullptr, LOG_ERROR, "RUDOSpriteDeck2D.%s: index %g is out of range (the first is 1)\n",
                              method, number);
        return false;
    }
    out = static_cast<uint32_t>(number) - 1u;
    return true;
}

// Script number to stored 0-based reference (1 -> 0, 0 -> 4294967295).
uint32_t SpriteDeckRef(double number) { return RUDODeck::IndexFromNumber(number) - 1u; }

// The quad array entry of a getter's optional index (the first without
// one), or null past the end.
const JBQuad* SpriteDeckGetEntry(const JBLeanArray<JBQuad>& array, RUDOLuaCall& call) {
    uint64_t index = 0;
    if (call.NextType() == LUA_TNUMBER) {
        const double n = call.Next(1.0);
        if (!(n >= 1.0)) return nullptr;
        index = static_cast<uint64_t>(n >= 1.8e19 ? 1.8e19 : n) - 1u;
    }
    return index < array.Size() ? &array[index] : nullptr;
}

void SpriteDeckReturnQuad(RUDOLuaCall& call, const JBQuad* q) {
    if (!q) return;
    call.Return(q->mV[0].x, q->mV[0].y, q->mV[1].x, q->mV[1].y, q->mV[2].x, q->mV[2].y, q->mV[3].x, q->mV[3].y);
}

void SpriteDeckReturnRect(RUDOLuaCall& call, const JBQuad* q) {
    if (!q) return;
    const JBMetaRect<float> r = q->GetBounds();
    call.Return(r.xMin, r.yMin, r.xMax, r.yMax);
}

// "setQuad" and "setUVQuad": with exactly 10 values the second is the index.
bool SpriteDeckReadQuad(const char* method, RUDOLuaCall& call, uint32_t& index, JBQuad& quad) {
    index = 0;
    if (lua_gettop(call) == 10 && !SpriteDeckIndex(method, call.Next(0.0), index)) return false;
    for (JBMetaVec2D<float>& v : quad.mV) {
        const float x = call.Next(0.0f);
        const float y = call.Next(0.0f);
        v.Init(x, y);
    }
    return true;
}

// "setRect" and "setUVRect": with exactly 6 values the second is the index.
bool SpriteDeckReadRect(const char* method, RUDOLuaCall& call, uint32_t& index, JBQuad& quad) {
    index = 0;
    if (lua_gettop(call) == 6 && !SpriteDeckIndex(method, call.Next(0.0), index)) return false;
    const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
    quad.Init(x0, y0, x1, y1);
    return true;
}

// "setQuad", "setRect" and their UV twins; only the quads mark the bounds dirty.
template <bool UV, bool RECT>
void SpriteDeckSetter(RUDOSpriteDeck2D& self, RUDOLuaCall& call) {
    static constexpr const char* kNames[2][2] = {{"setQuad", "setRect"}, {"setUVQuad", "setUVRect"}};
    const char* name = kNames[UV][RECT];
    uint32_t index;
    JBQuad quad;
    if (!(RECT ? SpriteDeckReadRect(name, call, index, quad) : SpriteDeckReadQuad(name, call, index, quad))) return;
    if (UV)
        self.SetUVQuad(index, quad);
    else
        self.SetQuad(index, quad);
}

}  // namespace

RUDO_LUA_FACE(RUDOSpriteDeck2D) {
    using Self = RUDOSpriteDeck2D;
    face.Methods({
        {"getQuad", "U",
         [](Self& self, RUDOLuaCall& call) { SpriteDeckReturnQuad(call, SpriteDeckGetEntry(self.mQuads, call)); }},
        {"getRect", "UN",
         [](Self& self, RUDOLuaCall& call) { SpriteDeckReturnRect(call, SpriteDeckGetEntry(self.mQuads, call)); }},
        {"getUVQuad", "UN",
         [](Self& self, RUDOLuaCall& call) { SpriteDeckReturnQuad(call, SpriteDeckGetEntry(self.mUVQuads, call)); }},
        {"getUVRect", "U",
         [](Self& self, RUDOLuaCall& call) { SpriteDeckReturnRect(call, SpriteDeckGetEntry(self.mUVQuads, call)); }},
        {"reserveQuads", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveQuads(count);
         }},
        {"reserveSprites", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveSprites(count);
         }},
        {"reserveSpriteLists", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveSpriteLists(count);
         }},
        {"reserveUVQuads", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveUVQuads(count);
         }},
        {"setQuad", "U", &SpriteDeckSetter<false, false>},
        {"setRect", "U", &SpriteDeckSetter<false, true>},
        {"setSprite", "UNNN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t index;
             if (!SpriteDeckIndex("setSprite", call.Next(1.0), index)) return;
             const uint32_t uv = SpriteDeckRef(call.Next(1.0));
             const uint32_t quad = SpriteDeckRef(call.Next(1.0));
             const uint32_t material = SpriteDeckRef(call.Next(1.0));
             self.SetSprite(index, uv, quad, material);
         }},
        {"setSpriteList", "UNNN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t index;
             if (!SpriteDeckIndex("setSpriteList", call.Next(1.0), index)) return;
             const uint32_t base = SpriteDeckRef(call.Next(1.0));
             const uint32_t size = RUDODeck::IndexFromNumber(call.Next(0.0));
             self.SetSpriteList(index, base, size);
         }},
        {"setUVQuad", "U", &SpriteDeckSetter<true, false>},
        {"setUVRect", "U", &SpriteDeckSetter<true, true>},
        {"transform", "UU",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* t = call.NextObject<RUDOTransformBase>()) {
                 t->ForceUpdate();
                 self.TransformQuads(t->GetLocalToWorldMtx());
             }
         }},
        {"transformUV", "UU",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* t = call.NextObject<RUDOTransformBase>()) {
                 t->ForceUpdate();
                 self.TransformUVQuads(t->GetLocalToWorldMtx());
             }
         }},
    });
}
