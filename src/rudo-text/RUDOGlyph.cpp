// Glyphs and glyph sets: lookups, boxes, the drawing quad and the
// serialized tables.
#include "rudo-text/RUDOGlyph.h"

#include <type_traits>

#include "jb-util/JBUtf8.h"
#include "rudo-lua/RUDOLuaState.h"

uint32_t RUDONextTextChar(const char* text, int32_t& position) {
    if (text[position] == 0) return 0;
    return JBUtf8::NextChar(text, position);
}

RUDOKernVec RUDOGlyph::GetKerning(uint32_t code) const {
    for (uint64_t i = 0; i < mKernTable.size; ++i)
        if (mKernTable.data[i].mName == code) return mKernTable.data[i];
    return RUDOKernVec{};
}

JBMetaRect<float> RUDOGlyph::GetRect(float x, float y, float xScale, float yScale) const {
    JBMetaRect<float> r;
    r.xMin = x + xScale * mBearingX;
    r.yMin = y - yScale * mBearingY;
    r.xMax = r.xMin + xScale * mWidth;
    r.yMax = r.yMin + yScale * mHeight;
    return r;
}

JBMetaRect<float> RUDOGlyph::GetLogicalRect(float x, float y, float xScale, float yScale) const {
    JBMetaRect<float> r = GetRect(x, y, xScale, yScale);
    const float ascent = mOwnerSet ? mOwnerSet->mAscent : 0;
    const float height = mOwnerSet ? mOwnerSet->mHeight : 0;
    r.yMin = y - yScale * ascent;
    r.yMax = y + yScale * (height - ascent);
    return r;
}

RUDOGlyph::Quad RUDOGlyph::GetDrawQuad(float textureWidth, float textureHeight, float x, float y, float xScale,
                                       float yScale, float skew, const JBMetaRect<float>& pad) const {
    const float px = x + xScale * mBearingX;
    const float py = y - yScale * mBearingY;
    const float x0 = px + xScale * pad.xMin;
    const float x1 = px + xScale * (mWidth + pad.xMax);
    const float y0 = py + yScale * pad.yMin;
    const float y1 = py + yScale * (mHeight + pad.yMax);
    const float h = (y1 - y0) * skew;
    Quad q;
    q.x[0] = x0, q.y[0] = y1;
    q.x[1] = x1, q.y[1] = y1;
    q.x[2] = x1 + h, q.y[2] = y0;
    q.x[3] = x0 + h, q.y[3] = y0;
    const float w = textureWidth > 0 ? textureWidth : 1, hh = textureHeight > 0 ? textureHeight : 1;
    q.uv.xMin = (static_cast<float>(mSrcX) + pad.xMin) / w;
    q.uv.yMin = (static_cast<float>(mSrcY) + pad.yMin) / hh;
    q.uv.xMax = (static_cast<float>(mSrcX) + mWidth + pad.xMax) / w;
    q.uv.yMax = (static_cast<float>(mSrcY) + mHeight + pad.yMax) / hh;
    return q;
}

// ---------------------------------------------------------------------------
// Glyph sets

RUDOGlyph& RUDOGlyphSet::MakeGlyph(uint32_t code, RUDOGlyph*& list) {
    auto found = mGlyphMap.find(code);
    if (found != mGlyphMap.end()) return found->second;
    RUDOGlyph& glyph = mGlyphMap[code];
    glyph.mCode = code;
    glyph.mOwnerSet = this;
    glyph.mNext = list;
    list = &glyph;
    return glyph;
}

RUDOGlyph& RUDOGlyphSet::AffirmGlyph(uint32_t code) { return MakeGlyph(code, mPendingGlyphs); }

RUDOGlyph& RUDOGlyphSet::EditGlyph(uint32_t code) { return MakeGlyph(code, mPlacedGlyphs); }

RUDOGlyph& RUDOGlyphSet::GetGlyph(uint32_t code) { return mGlyphMap[code]; }

RUDOGlyph* RUDOGlyphSet::FindGlyph(uint32_t code) {
    auto found = mGlyphMap.find(code);
    return found == mGlyphMap.end() ? nullptr : &found->second;
}

void RUDOGlyphSet::RebuildLists() {
    mPendingGlyphs = nullptr;
    mPlacedGlyphs = nullptr;
    for (auto& entry : mGlyphMap) {
        RUDOGlyph& glyph = entry.second;
        RUDOGlyph*& list = glyph.mPageID == RUDOGlyph::NONE ? mPendingGlyphs : mPlacedGlyphs;
        glyph.mNext = list;
        list = &glyph;
    }
}

// ---------------------------------------------------------------------------
// Serialized tables

namespace {

int GlyphAbsIndex(lua_State* L, int idx) { return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1; }

// A saved number as a field's type: out-of-range values wrap like the
// integers they were written from instead of being undefined.
template <class T>
T GlyphFromNumber(double v) {
    if constexpr (std::is_integral<T>::value) {
        if (!(v == v) || v > 9.2e18 || v < -9.2e18) return 0;
        return static_cast<T>(static_cast<int64_t>(v));
    } else {
        return static_cast<T>(v);
    }
}

void GlyphSetNumber(lua_State* L, const char* key, double value) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
}

// The number under the key, or the current value when it is absent or no number.
template <class T>
void GlyphReadNumber(lua_State* L, int table, const char* key, T& value) {
    lua_getfield(L, table, key);
    if (lua_type(L, -1) == LUA_TNUMBER) value = GlyphFromNumber<T>(lua_tonumber(L, -1));
    lua_pop(L, 1);
}

}  // namespace

void RUDOGlyph::SerializeOut(RUDOLuaState& state) const {
    lua_State* L = state;
    GlyphSetNumber(L, "mCode", mCode);
    GlyphSetNumber(L, "mPageID", mPageID);
    GlyphSetNumber(L, "mWidth", mWidth);
    GlyphSetNumber(L, "mHeight", mHeight);
    GlyphSetNumber(L, "mAdvanceX", mAdvanceX);
    GlyphSetNumber(L, "mBearingX", mBearingX);
    GlyphSetNumber(L, "mBearingY", mBearingY);
    GlyphSetNumber(L, "mSrcX", mSrcX);
    GlyphSetNumber(L, "mSrcY", mSrcY);
    if (mKernTable.size == 0) return;
    lua_newtable(L);
    for (uint64_t i = 0; i < mKernTable.size; ++i) {
        lua_newtable(L);
        GlyphSetNumber(L, "mName", mKernTable.data[i].mName);
        GlyphSetNumber(L, "mX", mKernTable.data[i].mX);
        GlyphSetNumber(L, "mY", mKernTable.data[i].mY);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, -2, "mKernTable");
}

void RUDOGlyph::SerializeIn(RUDOLuaState& state, int table) {
    lua_State* L = state;
    table = GlyphAbsIndex(L, table);
    GlyphReadNumber(L, table, "mCode", mCode);
    GlyphReadNumber(L, table, "mPageID", mPageID);
    GlyphReadNumber(L, table, "mWidth", mWidth);
    GlyphReadNumber(L, table, "mHeight", mHeight);
    GlyphReadNumber(L, table, "mAdvanceX", mAdvanceX);
    GlyphReadNumber(L, table, "mBearingX", mBearingX);
    GlyphReadNumber(L, table, "mBearingY", mBearingY);
    GlyphReadNumber(L, table, "mSrcX", mSrcX);
    GlyphReadNumber(L, table, "mSrcY", mSrcY);
    lua_getfield(L, table, "mKernTable");
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int kern = lua_gettop(L);
        const size_t n = lua_objlen(L, kern);
        if (mKernTable.Resize(n) == 0) {
            for (size_t i = 0; i < n; ++i) {
                RUDOKernVec& pair = mKernTable.data[i];
                lua_rawgeti(L, kern, static_cast<int>(i + 1));
                if (lua_type(L, -1) == LUA_TTABLE) {
                    pair = RUDOKernVec{0, 0, 0};
                    const int entry = lua_gettop(L);
                    GlyphReadNumber(L, entry, "mName", pair.mName);
                    GlyphReadNumber(L, entry, "mX", pair.mX);
                    GlyphReadNumber(L, entry, "mY", pair.mY);
                }
                lua_pop(L, 1);
            }
        }
    }
    lua_pop(L, 1);
}

void RUDOGlyphSet::SerializeOut(RUDOLuaState& state) const {
    lua_State* L = state;
    GlyphSetNumber(L, "mSize", mSize);
    GlyphSetNumber(L, "mHeight", mHeight);
    GlyphSetNumber(L, "mAscent", mAscent);
    lua_newtable(L);
    for (const auto& entry : mGlyphMap) {
        lua_pushnumber(L, entry.first);
        lua_newtable(L);
        entry.second.SerializeOut(state);
        lua_settable(L, -3);
    }
    lua_setfield(L, -2, "mGlyphMap");
}

void RUDOGlyphSet::SerializeIn(RUDOLuaState& state, int table) {
    lua_State* L = state;
    table = GlyphAbsIndex(L, table);
    GlyphReadNumber(L, table, "mSize", mSize);
    GlyphReadNumber(L, table, "mHeight", mHeight);
    GlyphReadNumber(L, table, "mAscent", mAscent);
    lua_getfield(L, table, "mGlyphMap");
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int map = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, map) != 0) {
            const uint32_t code =
                lua_type(L, -2) == LUA_TNUMBER ? GlyphFromNumber<uint32_t>(lua_tonumber(L, -2)) : 0;
            if (lua_type(L, -1) == LUA_TTABLE) {
                RUDOGlyph& glyph = mGlyphMap[code];
                glyph.SerializeIn(state, -1);
                glyph.mOwnerSet = this;
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    RebuildLists();
}
