/*
 * Describes how the bytes of one vertex are divided into attributes and hands that layout to the
 * graphics interface. DeclareAttribute appends attributes one after another, growing the vertex
 * size and noting the attribute's position in a list for its use; the lookups by use go through
 * those lists. Bind and Unbind walk the same attributes to enable and disable them. The
 * attributes, their count, the vertex size and the use lists have to stay in step, so Clear
 * empties them together and SerializeIn checks them against each other.
 */
#include "rudo-gfx/vertices/RUDOVertexFormat.h"

#include <atomic>

#include "jb-gfx/JBGfx.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-lua/RUDOLuaState.h"

#include <lua.hpp>

namespace {
// Formats are made on both threads (scripts, and the predefined formats on
// first request): the serial numbers stay unique.
std::atomic<uint32_t> gVertexFormatSerial{0};
}  // namespace

RUDOVertexFormat::RUDOVertexFormat() {
    JB_RTTI_INIT(RUDOLuaObject);
    // The counter is raised before it is read, so the first format gets 1.
    mId = ++gVertexFormatSerial;
}

// An unknown type has width 0, so an attribute of that type adds nothing to the vertex size.
uint32_t RUDOVertexFormat::TypeWidth(uint32_t type) {
    switch (type) {
        case JGL_TYPE_BYTE:
        case JGL_TYPE_UNSIGNED_BYTE: return 1;
        case JGL_TYPE_SHORT:
        case JGL_TYPE_UNSIGNED_SHORT: return 2;
        case JGL_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Attributes are packed in the order declared, without padding. Three floats followed by four
// unsigned bytes get offsets 0 and 12 and make a vertex of 16 bytes.
void RUDOVertexFormat::DeclareAttribute(int32_t index, uint32_t type, uint32_t size, uint32_t use, bool normalized) {
    uint32_t p = mTotalAttributes;
    mTotalAttributes = p + 1;
    if (mAttributes.size() < mTotalAttributes) mAttributes.resize(mTotalAttributes);
    RUDOVertexAttribute& a = mAttributes[p];
    // An index of -1 takes the attribute's position in the list as its shader input.
    a.mIndex = index == -1 ? p : static_cast<uint32_t>(index);
    a.mSize = size;
    a.mType = type;
    a.mUse = use;
    a.mNormalized = normalized;
    // The size so far is this attribute's offset, so it must be read before the size grows below.
    a.mOffset = mVertexSize;
    a.mSizeInBytes = size * TypeWidth(type);
    mVertexSize += a.mSizeInBytes;
    // The list holds the position in mAttributes, not mIndex, because GetAttributeByUse looks the
    // attribute up by it. A use outside the table is kept on the attribute but gets no list.
    if (use < TOTAL_ATTRIBUTE_USES) mAttributeUseTable[use].push_back(p);
}

void RUDOVertexFormat::Clear() {
    // A use list left behind would hold positions past the end of the emptied attributes.
    for (auto& list : mAttributeUseTable) list.clear();
    mAttributes.clear();
    mTotalAttributes = 0;
    mVertexSize = 0;
}

// TOTAL_ATTRIBUTE_USES itself asks for the count over all uses; a larger value gives 0.
uint32_t RUDOVertexFormat::CountAttributesByUse(uint32_t use) const {
    if (use < TOTAL_ATTRIBUTE_USES) return static_cast<uint32_t>(mAttributeUseTable[use].size());
    return use == TOTAL_ATTRIBUTE_USES ? mTotalAttributes : 0;
}

// Here n counts from 0 in the order of the use's list. The pointer leads into mAttributes, so a
// later DeclareAttribute, Clear or SerializeIn can invalidate it.
const RUDOVertexAttribute* RUDOVertexFormat::GetAttributeByUse(uint32_t use, uint32_t n) const {
    if (use >= TOTAL_ATTRIBUTE_USES || n >= mAttributeUseTable[use].size()) return nullptr;
    return &mAttributes[mAttributeUseTable[use][n]];
}

void RUDOVertexFormat::Bind(JBSharedConstBuffer* buffer) const {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
    if (!gfx) return;
    for (uint32_t i = 0; i < mTotalAttributes; ++i) {
        const RUDOVertexAttribute& a = mAttributes[i];
        gfx->EnableVertexAttribArray(a.mIndex);
        // The vertex size is the stride: with 16-byte vertices, an attribute at offset 12 is read
        // for vertex 2 at byte 2 * 16 + 12 = 44.
        gfx->VertexAttribPointer(a.mIndex, static_cast<int32_t>(a.mSize), a.mType, a.mNormalized,
                                 static_cast<int32_t>(mVertexSize), buffer, a.mOffset);
    }
}

void RUDOVertexFormat::Unbind() const {
    RUDOGfxMgr* mgr = RUDOGfxMgr::Get();
    JBGfx* gfx = mgr ? mgr->GetActiveGfx() : nullptr;
    if (!gfx) return;
    // Disables by the current list, so the format must not change between Bind and Unbind.
    for (uint32_t i = 0; i < mTotalAttributes; ++i) gfx->DisableVertexAttribArray(mAttributes[i].mIndex);
}

// ---------------------------------------------------------------------------
// Stored form: the attributes, the vertex size and the use lists, each use
// under the character code of its letter.

namespace {
// Ordered by use number, so use 0 is stored under 'i'. The codes are keys in saved tables;
// changing or reordering them would make existing saves lose or mix up their use lists.
const uint32_t kVertexUseKeys[RUDOVertexFormat::TOTAL_ATTRIBUTE_USES] = {'i', 'w', 'k', 'c', 'x', 'n', 't', 'u'};

// A missing or non-numeric field gives 0, and the stack is left as it was found.
double VertexFieldNumber(lua_State* L, int table, const char* name) {
    lua_getfield(L, table, name);
    const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    return v;
}

uint32_t VertexFieldU32(lua_State* L, int table, const char* name) {
    const double v = VertexFieldNumber(L, table, name);
    // The range is checked before the cast, because converting a double that does not fit is
    // undefined. NaN fails both comparisons and gives 0.
    return v > 0.0 && v < 4294967296.0 ? static_cast<uint32_t>(v) : 0;
}
}  // namespace

void RUDOVertexFormat::SerializeOut(RUDOLuaState& state, RUDOSerializer&) {
    lua_State* L = state;
    if (lua_type(L, -1) != LUA_TTABLE) return;
    const int table = lua_gettop(L);
    lua_pushnumber(L, mTotalAttributes);
    lua_setfield(L, table, "mTotalAttributes");
    lua_pushnumber(L, mVertexSize);
    lua_setfield(L, table, "mVertexSize");
    lua_newtable(L);
    // The byte size and the use are not written here; SerializeIn works them out from the type and
    // size and from the use lists.
    for (uint32_t i = 0; i < mTotalAttributes; ++i) {
        const RUDOVertexAttribute& a = mAttributes[i];
        lua_newtable(L);
        lua_pushnumber(L, a.mIndex);
        lua_setfield(L, -2, "mIndex");
        lua_pushnumber(L, a.mSize);
        lua_setfield(L, -2, "mSize");
        lua_pushnumber(L, a.mType);
        lua_setfield(L, -2, "mType");
        lua_pushboolean(L, a.mNormalized);
        lua_setfield(L, -2, "mNormalized");
        lua_pushnumber(L, a.mOffset);
        lua_setfield(L, -2, "mOffset");
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, table, "mAttributes");
    lua_newtable(L);
    for (uint32_t use = 0; use < TOTAL_ATTRIBUTE_USES; ++use) {
        lua_pushnumber(L, kVertexUseKeys[use]);
        lua_newtable(L);
        for (size_t k = 0; k < mAttributeUseTable[use].size(); ++k) {
            // The stored attribute numbers count from 0, although their places in the Lua list
            // count from 1.
            lua_pushnumber(L, mAttributeUseTable[use][k]);
            lua_rawseti(L, -2, static_cast<int>(k + 1));
        }
        lua_rawset(L, -3);
    }
    lua_setfield(L, table, "mAttributeUseTable");
}

// A stored form comes from a file: counts are bounded and attribute numbers
// in the use lists are checked against the attributes read, so an edited
// save cannot make a lookup index past the end.
void RUDOVertexFormat::SerializeIn(RUDOLuaState& state, RUDODeserializer&) {
    lua_State* L = state;
    const int table = lua_gettop(L);
    if (table == 0 || lua_type(L, table) != LUA_TTABLE) return;
    // Comes after the table check, so input that is no table leaves the format as it was.
    Clear();
    uint32_t total = VertexFieldU32(L, table, "mTotalAttributes");
    lua_getfield(L, table, "mAttributes");
    const int attributes = lua_gettop(L);
    const bool haveAttributes = lua_type(L, attributes) == LUA_TTABLE;
    // No more attributes than the stored table holds.
    const uint32_t stored = haveAttributes ? static_cast<uint32_t>(lua_objlen(L, attributes)) : 0;
    if (total > stored) total = stored;
    mAttributes.resize(total);
    mTotalAttributes = total;
    mVertexSize = VertexFieldU32(L, table, "mVertexSize");
    for (uint32_t i = 0; i < total; ++i) {
        lua_rawgeti(L, attributes, static_cast<int>(i + 1));
        RUDOVertexAttribute& a = mAttributes[i];
        if (lua_type(L, -1) == LUA_TTABLE) {
            const int t = lua_gettop(L);
            a.mIndex = VertexFieldU32(L, t, "mIndex");
            a.mSize = VertexFieldU32(L, t, "mSize");
            a.mType = VertexFieldU32(L, t, "mType");
            lua_getfield(L, t, "mNormalized");
            a.mNormalized = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
            a.mOffset = VertexFieldU32(L, t, "mOffset");
        }
        a.mSizeInBytes = a.mSize * TypeWidth(a.mType);
        // Marks the attribute as having no use until a use list below names it.
        a.mUse = TOTAL_ATTRIBUTE_USES;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_getfield(L, table, "mAttributeUseTable");
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int uses = lua_gettop(L);
        for (uint32_t use = 0; use < TOTAL_ATTRIBUTE_USES; ++use) {
            lua_pushnumber(L, kVertexUseKeys[use]);
            lua_rawget(L, uses);
            if (lua_type(L, -1) == LUA_TTABLE) {
                const size_t n = lua_objlen(L, -1);
                for (size_t k = 0; k < n; ++k) {
                    lua_rawgeti(L, -1, static_cast<int>(k + 1));
                    const double v = lua_tonumber(L, -1);
                    lua_pop(L, 1);
                    // Also drops NaN. With three attributes, 0 to 2 pass and 3 is skipped.
                    if (!(v >= 0.0 && v < total)) continue;
                    const uint32_t attribute = static_cast<uint32_t>(v);
                    mAttributeUseTable[use].push_back(attribute);
                    // An attribute named in several lists stays in all of them, but mUse keeps the
                    // last one read.
                    mAttributes[attribute].mUse = use;
                }
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    // Attributes whose stored offsets and sizes do not fit the stored vertex
    // size would read and write past each vertex.
    for (const RUDOVertexAttribute& a : mAttributes) {
        // Added in 64 bits, since a large stored offset would wrap in 32 and seem to fit.
        const uint64_t end = static_cast<uint64_t>(a.mOffset) + a.mSizeInBytes;
        // The size only ever grows here: a stored size of 12 with a 4-byte attribute at offset 12
        // becomes 16, while a size with unused bytes at the end is kept.
        if (end > mVertexSize) mVertexSize = static_cast<uint32_t>(end > UINT32_MAX ? UINT32_MAX : end);
    }
}
