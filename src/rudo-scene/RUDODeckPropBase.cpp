/*
 * Keeps a prop's deck in two forms: the live link in mDeck, and a retained deck with its drawn
 * copy that CaptureRenderState refreshes for drawing. GetDrawingDeck chooses between them. The
 * serializer helpers store the deck as a numeric ID in the Lua table on top of the stack.
 */
#include "rudo-scene/RUDODeckPropBase.h"

#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

extern "C" {
#include <lua.h>
}

RUDODeckPropBase::~RUDODeckPropBase() {
    mDeck.Set(this, nullptr);
    if (mRenderDeck) mRenderDeck->Release();
}

void RUDODeckPropBase::CaptureRenderState() {
    RUDODeck* deck = mDeck.Get();
    if (deck != mRenderDeck) {
        // The extra reference keeps the captured deck alive after mDeck changes, until a later
        // capture or the destructor releases it.
        if (deck) deck->Retain();
        if (mRenderDeck) mRenderDeck->Release();
        mRenderDeck = deck;
    }
    mDrawnDeck = deck ? deck->CaptureDrawnCopy() : nullptr;
}

// Without a render manager, or when it does not use captured state, this reads the live link;
// otherwise the result is as old as the last capture.
RUDODeck* RUDODeckPropBase::GetDrawingDeck() const {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render && render->UsesCapturedState() ? mDrawnDeck : mDeck.Get();
}

bool RUDOIndexedPropBase::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (!RUDOAttribute::IsOwnedBy(attrID, GetTypeID()) || RUDOAttribute::GetIndex(attrID) != ATTR_INDEX) return false;
    int32_t v = RUDOAttribute::ApplyInt(attr, static_cast<int32_t>(mIndex), op, RUDOAttribute::ATTR_READ_WRITE);
    // The value passes through single precision, as attribute values do.
    float f = static_cast<float>(v);
    // Going through int64_t keeps the cast defined: 2147483647 rounds up to 2147483648.0f, too big
    // for int32_t, and -1 wraps to 4294967295.
    mIndex = static_cast<uint32_t>(static_cast<int64_t>(f));
    return true;
}

void RUDODeckPropBase::SerializeIDOut(RUDOLuaState& state, RUDOSerializer& serializer, RUDOLuaObject* object,
                                      const char* key) {
    // A null object is written as 0, which SerializeIDIn also uses for absent or non-numeric
    // fields.
    uint32_t id = object ? serializer.RegisterObject(object, false) : 0;
    int top = lua_gettop(state);
    if (top == 0 || !(lua_istable(state, top) || lua_isuserdata(state, top))) return;
    lua_pushnumber(state, id);
    lua_setfield(state, top, key);
}

RUDOLuaObject* RUDODeckPropBase::SerializeIDIn(RUDOLuaState& state, RUDODeserializer& serializer, const char* key) {
    int top = lua_gettop(state);
    if (top == 0) return nullptr;
    lua_getfield(state, top, key);
    // Ids are what SerializeIDOut wrote (whole numbers from 1); any other
    // number names no object.
    const double number = lua_isnumber(state, -1) ? lua_tonumber(state, -1) : 0.0;
    // The range test comes before the cast because converting an out-of-range double is undefined;
    // NaN fails it too and gives 0.
    const uint32_t id = number >= 1.0 && number <= 4294967295.0 ? static_cast<uint32_t>(number) : 0;
    lua_pop(state, 1);
    return serializer.GetObjectByID(id);
}

void RUDODeckPropBase::SerializeDeckOut(RUDOLuaState& state, RUDOSerializer& serializer) {
    SerializeIDOut(state, serializer, mDeck.Get(), "mDeck");
}

void RUDODeckPropBase::SerializeDeckIn(RUDOLuaState& state, RUDODeserializer& serializer) {
    if (lua_gettop(state) == 0) return;
    SetDeck(AsType<RUDODeck>(SerializeIDIn(state, serializer, "mDeck")));
}
