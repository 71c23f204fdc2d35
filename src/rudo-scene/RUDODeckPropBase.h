// The prop bases that hold a deck: RUDODeckPropBase (the deck) and
// RUDOIndexedPropBase (the 1-based number of the item to draw, with the copy
// the render thread reads while rendering runs on its own thread). Neither
// is a script class of its own; their rows reach scripts through the props.
#pragma once

#include <cstdint>

#include "rudo-deck/RUDODeck.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDONode.h"

class RUDODeckPropBase : public virtual RUDONode {
public:
    RUDO_LUA_FACE_BASE(RUDODeckPropBase)
    RUDODeckPropBase() { JB_RTTI_INIT(RUDONode); }
    ~RUDODeckPropBase() override;

    // Render-state capture at the hand-over: the deck the frame draws,
    // counted until the next capture (a script may set another deck, and
    // the collector take the old one, while the frame draws it), and its
    // drawn copy (a script may edit the deck's items meanwhile).
    virtual void CaptureRenderState();

    RUDODeck* GetDeck() const { return mDeck.Get(); }
    // The deck drawing reads: the captured one's drawn copy under the
    // captured-state rule, else the live one.
    RUDODeck* GetDrawingDeck() const;
    void SetDeck(RUDODeck* deck) {
        if (deck != mDeck.Get()) mDeck.Set(this, deck);
    }
    // "mDeck" into or out of the table on top of the stack.
    void SerializeDeckIn(RUDOLuaState& state, RUDODeserializer& serializer);
    void SerializeDeckOut(RUDOLuaState& state, RUDOSerializer& serializer);
    // An object saved by serializer id under `key` of the table on top of
    // the stack (0 for none; nothing written unless a table or userdata is
    // on top), and the object such an id names (none for 0 or an unknown id).
    static void SerializeIDOut(RUDOLuaState& state, RUDOSerializer& serializer, RUDOLuaObject* object, const char* key);
    static RUDOLuaObject* SerializeIDIn(RUDOLuaState& state, RUDODeserializer& serializer, const char* key);

    RUDOLuaSharedPtr<RUDODeck> mDeck;
    RUDODeck* mRenderDeck = nullptr;
    RUDODeck* mDrawnDeck = nullptr;  // owned by mRenderDeck
};

class RUDOIndexedPropBase : public RUDODeckPropBase {
public:
    RUDO_LUA_FACE_BASE(RUDOIndexedPropBase)
    enum : uint32_t { ATTR_INDEX = 0 };

    // The render index starts at the index, so a prop drawn before its
    // first capture draws the item it names.
    RUDOIndexedPropBase() { JB_RTTI_INIT(RUDODeckPropBase); }

    static uint32_t GetTypeID() { return JBLuaTypeID<RUDOIndexedPropBase>::Get(); }
    static uint32_t Attr(uint32_t index) { return RUDOAttribute::Pack(GetTypeID(), index); }

    void CaptureRenderState() override {
        RUDODeckPropBase::CaptureRenderState();
        mRenderIndex = mIndex;
    }
    // ATTR_INDEX only; false for any other id.
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;

    uint32_t mIndex = 1;
    uint32_t mRenderIndex = 1;
};
