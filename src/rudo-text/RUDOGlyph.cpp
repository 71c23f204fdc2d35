// Glyphs and glyph sets: lookups, boxes, the drawing quad and the
// serialized tables.
#include "rudo-text/RUDOGlyph.h"

#include "rudo-deck/RUDOTexturedQuad.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/textures/RUDOTextureBase.h"
#include "rudo-lua/RUDOLuaState.h"
#include "rudo-text/RUDOFontSerial.h"

// Finds glyphs by character code, turns their metrics into pixel boxes and textured quads, and
// saves and loads them as Lua tables. A set's map owns its glyphs; the pending and placed lists
// only thread through those entries by address, so an entry must stay where it is while linked.
// New glyphs enter a list through MakeGlyph, and loading fills the map first and then relinks it
// through RebuildLists. Drawing goes from metrics through GetDrawQuad to the graphics manager.
// Kerning is a linear search in which the first match wins, and a default pair stands for no
// match.
RUDOKernVec RUDOGlyph::GetKerning(uint32_t code) const {
    for (uint64_t i = 0; i < mKernTable.size; ++i)
        if (mKernTable.data[i].mName == code) return mKernTable.data[i];
    return RUDOKernVec{};
}

// The ink box, with y running down and the pen on the baseline. With the pen at (100, 50), scale
// 1, bearings 2 and 10 and size 8 by 12, it spans x 102 to 110 and y 40 to 52.
JBMetaRect<float> RUDOGlyph::GetRect(float x, float y, float xScale, float yScale) const {
    JBMetaRect<float> r;
    r.xMin = x + xScale * mBearingX;
    r.yMin = y - yScale * mBearingY;
    r.xMax = r.xMin + xScale * mWidth;
    r.yMax = r.yMin + yScale * mHeight;
    return r;
}

// Keeps the ink's horizontal extent but takes the vertical one from the set's line, so glyphs of
// one set on one baseline get equal top and bottom. With y 50, scale 1, ascent 12 and height 16 it
// runs from 38 to 54; without an owner set it collapses to y.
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
    // Padding is added as signed offsets in unscaled glyph pixels: a negative minimum and a
    // positive maximum grow the quad. The texture rectangle below takes the same offsets, so the
    // image keeps its scale when the quad grows.
    const float x0 = px + xScale * pad.xMin;
    const float x1 = px + xScale * (mWidth + pad.xMax);
    const float y0 = py + yScale * pad.yMin;
    const float y1 = py + yScale * (mHeight + pad.yMax);
    // Only the top corners shift, so the bottom edge stays put. A quad 12 high with skew 0.25
    // leans its top 3 pixels to the right.
    const float h = (y1 - y0) * skew;
    Quad q;
    // Corners run bottom left, bottom right, top right, top left; Draw passes them on in this
    // order.
    q.x[0] = x0, q.y[0] = y1;
    q.x[1] = x1, q.y[1] = y1;
    q.x[2] = x1 + h, q.y[2] = y0;
    q.x[3] = x0 + h, q.y[3] = y0;
    // Draw passes size 0 when there is no texture; dividing by 1 instead keeps the coordinates
    // finite.
    const float w = textureWidth > 0 ? textureWidth : 1, hh = textureHeight > 0 ? textureHeight : 1;
    q.uv.xMin = (static_cast<float>(mSrcX) + pad.xMin) / w;
    q.uv.yMin = (static_cast<float>(mSrcY) + pad.yMin) / hh;
    q.uv.xMax = (static_cast<float>(mSrcX) + mWidth + pad.xMax) / w;
    q.uv.yMax = (static_cast<float>(mSrcY) + mHeight + pad.yMax) / hh;
    return q;
}

void RUDOGlyph::Draw(RUDOTextureBase* texture, float x, float y, float xScale, float yScale, float skew,
                     const JBMetaRect<float>& padding) const {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx || !gfx->GetGfxState().SetTexture(texture, 0)) return;
    const float w = texture ? static_cast<float>(texture->GetWidth()) : 0;
    const float h = texture ? static_cast<float>(texture->GetHeight()) : 0;
    const Quad q = GetDrawQuad(w, h, x, y, xScale, yScale, skew, padding);
    RUDOTexturedQuad quad;
    quad.SetVerts(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3]);
    quad.SetUVs(q.uv.xMin, q.uv.yMin, q.uv.xMax, q.uv.yMax);
    quad.Draw();
}

// ---------------------------------------------------------------------------
// Glyph sets

RUDOGlyph& RUDOGlyphSet::MakeGlyph(uint32_t code, RUDOGlyph*& list) {
    // A code already in the map is returned as it is and stays in whatever list it was in, even
    // when the caller names the other one. Only a new glyph is linked, at the head.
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

// Inserts a default glyph for an unknown code, but unlike MakeGlyph neither links it nor sets its
// code or owner. FindGlyph looks without inserting.
RUDOGlyph& RUDOGlyphSet::GetGlyph(uint32_t code) { return mGlyphMap[code]; }

RUDOGlyph* RUDOGlyphSet::FindGlyph(uint32_t code) {
    auto found = mGlyphMap.find(code);
    return found == mGlyphMap.end() ? nullptr : &found->second;
}

// Drops both lists and relinks the whole map by page: glyphs with no page are pending, the others
// placed. Each mNext is overwritten, so no old link survives.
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


void RUDOGlyph::SerializeOut(RUDOLuaState& state) const {
    lua_State* L = state;
    RUDOFontSerial::SetNumber(L, "mCode", mCode);
    RUDOFontSerial::SetNumber(L, "mPageID", mPageID);
    RUDOFontSerial::SetNumber(L, "mWidth", mWidth);
    RUDOFontSerial::SetNumber(L, "mHeight", mHeight);
    RUDOFontSerial::SetNumber(L, "mAdvanceX", mAdvanceX);
    RUDOFontSerial::SetNumber(L, "mBearingX", mBearingX);
    RUDOFontSerial::SetNumber(L, "mBearingY", mBearingY);
    RUDOFontSerial::SetNumber(L, "mSrcX", mSrcX);
    RUDOFontSerial::SetNumber(L, "mSrcY", mSrcY);
    // The key is left out when there are no pairs; the list link and owner are not saved either,
    // as the set restores them on loading.
    if (mKernTable.size == 0) return;
    lua_newtable(L);
    for (uint64_t i = 0; i < mKernTable.size; ++i) {
        lua_newtable(L);
        RUDOFontSerial::SetNumber(L, "mName", mKernTable.data[i].mName);
        RUDOFontSerial::SetNumber(L, "mX", mKernTable.data[i].mX);
        RUDOFontSerial::SetNumber(L, "mY", mKernTable.data[i].mY);
        // Lua arrays start at 1, so pair 0 goes to index 1; SerializeIn reads with the same shift.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, -2, "mKernTable");
}

void RUDOGlyph::SerializeIn(RUDOLuaState& state, int table) {
    lua_State* L = state;
    // The reads below push onto the stack, which would make a relative index point at another
    // slot.
    table = RUDOFontSerial::AbsIndex(L, table);
    RUDOFontSerial::ReadNumber(L, table, "mCode", mCode);
    RUDOFontSerial::ReadNumber(L, table, "mPageID", mPageID);
    RUDOFontSerial::ReadNumber(L, table, "mWidth", mWidth);
    RUDOFontSerial::ReadNumber(L, table, "mHeight", mHeight);
    RUDOFontSerial::ReadNumber(L, table, "mAdvanceX", mAdvanceX);
    RUDOFontSerial::ReadNumber(L, table, "mBearingX", mBearingX);
    RUDOFontSerial::ReadNumber(L, table, "mBearingY", mBearingY);
    RUDOFontSerial::ReadNumber(L, table, "mSrcX", mSrcX);
    RUDOFontSerial::ReadNumber(L, table, "mSrcY", mSrcY);
    lua_getfield(L, table, "mKernTable");
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int kern = lua_gettop(L);
        const size_t n = lua_objlen(L, kern);
        // Pairs are read only when the resize returns 0, since the loop writes straight into the
        // table's storage.
        if (mKernTable.Resize(n) == 0) {
            for (size_t i = 0; i < n; ++i) {
                RUDOKernVec& pair = mKernTable.data[i];
                lua_rawgeti(L, kern, static_cast<int>(i + 1));
                if (lua_type(L, -1) == LUA_TTABLE) {
                    // ReadNumber leaves a field alone when its key is absent, so the pair is
                    // zeroed first.
                    pair = RUDOKernVec{0, 0, 0};
                    const int entry = lua_gettop(L);
                    RUDOFontSerial::ReadNumber(L, entry, "mName", pair.mName);
                    RUDOFontSerial::ReadNumber(L, entry, "mX", pair.mX);
                    RUDOFontSerial::ReadNumber(L, entry, "mY", pair.mY);
                }
                lua_pop(L, 1);
            }
        }
    }
    lua_pop(L, 1);
}

void RUDOGlyphSet::SerializeOut(RUDOLuaState& state) const {
    lua_State* L = state;
    RUDOFontSerial::SetNumber(L, "mSize", mSize);
    RUDOFontSerial::SetNumber(L, "mHeight", mHeight);
    RUDOFontSerial::SetNumber(L, "mAscent", mAscent);
    RUDOFontSerial::WriteTables(state, mGlyphMap, "mGlyphMap");
}

void RUDOGlyphSet::SerializeIn(RUDOLuaState& state, int table) {
    lua_State* L = state;
    table = RUDOFontSerial::AbsIndex(L, table);
    RUDOFontSerial::ReadNumber(L, table, "mSize", mSize);
    RUDOFontSerial::ReadNumber(L, table, "mHeight", mHeight);
    RUDOFontSerial::ReadNumber(L, table, "mAscent", mAscent);
    // Loading merges into the map: glyphs whose codes the table lacks stay. The map key comes from
    // the table's key, while mCode comes from the entry itself.
    RUDOFontSerial::ReadTables(state, table, "mGlyphMap", [&](double key, int entry) {
        RUDOGlyph& glyph = mGlyphMap[RUDOFontSerial::FromNumber<uint32_t>(key)];
        glyph.SerializeIn(state, entry);
        glyph.mOwnerSet = this;
    });
    // Must follow the reads, because a loaded mPageID decides which list a glyph belongs to.
    RebuildLists();
}
