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
    if (!(number >= 1.0 && number <= RUDOSpriteDeck2D::kMaxEntries)) {
        RUDOLogReporter::LogF(nullptr, LOG_ERROR,
                              "RUDOSpriteDeck2D.%s: index %g is out of range (the first is 1, the last %llu)\n", method,
                              number, static_cast<unsigned long long>(RUDOSpriteDeck2D::kMaxEntries));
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

/// local image = RUDOImage.new()
/// image:init(16, 16)
/// image:fillRect(0, 0, 16, 16, 1, 1, 1, 1)   -- white
/// local texture = RUDOTexture.new()
/// texture:load(image)
/// local deck = RUDOSpriteDeck2D.new()
/// deck:setTexture(texture)
/// deck:setRect(-8, -8, 8, 8)   -- in the prop's units, centred
RUDO_LUA_FACE(RUDOSpriteDeck2D) {
    using Self = RUDOSpriteDeck2D;
    face.Methods({
        /// (index: number [1-based] = 1) -> x0, y0, x1, y1, x2, y2, x3, y3: number [model units] or nothing
        /// The corners of a quad of the deck.
        {"getQuad", "U",
         [](Self& self, RUDOLuaCall& call) { SpriteDeckReturnQuad(call, SpriteDeckGetEntry(self.mQuads, call)); }},
        /// (index: number [1-based] = 1) -> xMin, yMin, xMax, yMax: number [model units] or nothing
        /// The rectangle around a quad of the deck.
        {"getRect", "UN",
         [](Self& self, RUDOLuaCall& call) { SpriteDeckReturnRect(call, SpriteDeckGetEntry(self.mQuads, call)); }},
        /// (index: number [1-based] = 1) -> u0, v0, u1, v1, u2, v2, u3, v3: number or nothing
        /// The texture coordinates of a UV quad.
        {"getUVQuad", "UN",
         [](Self& self, RUDOLuaCall& call) { SpriteDeckReturnQuad(call, SpriteDeckGetEntry(self.mUVQuads, call)); }},
        /// (index: number [1-based] = 1) -> uMin, vMin, uMax, vMax: number or nothing
        /// The rectangle around a UV quad.
        {"getUVRect", "U",
         [](Self& self, RUDOLuaCall& call) { SpriteDeckReturnRect(call, SpriteDeckGetEntry(self.mUVQuads, call)); }},
        /// (count: number) -> nothing
        /// Makes room for this many quads (the shapes drawn).
        {"reserveQuads", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveQuads(count);
         }},
        /// (count: number) -> nothing
        /// Makes room for this many sprites (a UV quad, a quad and a material each).
        {"reserveSprites", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveSprites(count);
         }},
        /// (count: number) -> nothing
        /// Makes room for this many sprite lists (the items a prop's index picks).
        {"reserveSpriteLists", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveSpriteLists(count);
         }},
        /// (count: number) -> nothing
        /// Makes room for this many UV quads (parts of the texture).
        {"reserveUVQuads", "UN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t count;
             if (RUDODeckCountArg(call, count)) self.ReserveUVQuads(count);
         }},
        /// ([index: number [1-based] = 1,] x0: number [model units], y0: number, x1: number, y1: number, x2: number, y2: number, x3: number, y3: number) -> nothing
        /// Sets a quad by its four corners, in the prop's own units; with ten arguments the first after the deck is the index.
        {"setQuad", "U********", &SpriteDeckSetter<false, false>},
        /// ([index: number [1-based] = 1,] xMin: number [model units], yMin: number, xMax: number, yMax: number) -> nothing
        /// Sets the rectangle the texture is drawn over, in the prop's own units (y up): setRect(-16, -16, 16, 16) centres a 32-unit sprite on the prop.
        {"setRect", "U****", &SpriteDeckSetter<false, true>},
        /// (index: number [1-based], uvQuad: number [1-based] = 1, quad: number [1-based] = 1, material: number [1-based] = 1) -> nothing
        /// Makes a sprite of a UV quad and a quad (and a material of the batch).
        {"setSprite", "UNNN*",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t index;
             if (!SpriteDeckIndex("setSprite", call.Next(1.0), index)) return;
             const uint32_t uv = SpriteDeckRef(call.Next(1.0));
             const uint32_t quad = SpriteDeckRef(call.Next(1.0));
             const uint32_t material = SpriteDeckRef(call.Next(1.0));
             self.SetSprite(index, uv, quad, material);
         }},
        /// (index: number [1-based], first: number [1-based] = 1, count: number = 0) -> nothing
        /// Makes deck item `index` draw `count` sprites from sprite `first` on.
        {"setSpriteList", "UNNN",
         [](Self& self, RUDOLuaCall& call) {
             uint32_t index;
             if (!SpriteDeckIndex("setSpriteList", call.Next(1.0), index)) return;
             const uint32_t base = SpriteDeckRef(call.Next(1.0));
             const uint32_t size = RUDODeck::IndexFromNumber(call.Next(0.0));
             self.SetSpriteList(index, base, size);
         }},
        /// ([index: number [1-based] = 1,] u0: number, v0: number, u1: number, v1: number, u2: number, v2: number, u3: number, v3: number) -> nothing
        /// Sets which part of the texture a quad shows, by four texture coordinates (0..1).
        {"setUVQuad", "U********", &SpriteDeckSetter<true, false>},
        /// ([index: number [1-based] = 1,] uMin: number, vMin: number, uMax: number, vMax: number) -> nothing
        /// Sets the part of the texture drawn, in texture coordinates 0..1 (v runs down the image); the default is the whole texture.
        {"setUVRect", "U****", &SpriteDeckSetter<true, true>},
        /// (transform: RUDOTransformBase) -> nothing
        /// Moves, turns and scales every quad of the deck by the transform's current matrix (once, now).
        {"transform", "UU",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* t = call.NextObject<RUDOTransformBase>()) {
                 t->ForceUpdate();
                 self.TransformQuads(t->GetLocalToWorldMtx());
             }
         }},
        /// (transform: RUDOTransformBase) -> nothing
        /// Moves, turns and scales every UV quad by the transform's current matrix.
        {"transformUV", "UU",
         [](Self& self, RUDOLuaCall& call) {
             if (RUDOTransformBase* t = call.NextObject<RUDOTransformBase>()) {
                 t->ForceUpdate();
                 self.TransformUVQuads(t->GetLocalToWorldMtx());
             }
         }},
    });
}
