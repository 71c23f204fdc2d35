// RUDODebugLinesMgr: the per-context singleton that decides whether and how
// debug geometry is drawn. Each class that draws debug lines reserves a
// style set under its type id at its Lua registration, one style per kind
// of element (a pen width, a pen colour and a shown/hidden state); scripts
// show, hide and colour them ("setStyle", "showDebugLines").
//
// A style id is the class key * 65536 + the element index; the index 0xFFFF
// names the whole set (the class's master constant). No style starts
// shown: nothing is drawn before a script sets a style.
//
// The debug-draw pattern of every user:
//
//     RUDODebugLinesMgr* lines = RUDODebugLinesMgr::Get();
//     if (!lines || !lines->IsVisible() || !lines->SelectStyleSet(MyClass::GetTypeID())) return;
//     RUDODraw* draw = RUDODraw::Get();
//     if (!draw || !draw->Bind()) return;
//     if (lines->Bind(MY_ELEMENT_BOUNDS)) draw->DrawRectOutline(bounds);
//
// Sets are created only at class registration, so they never move while
// the render thread draws. In the two-thread loop the render thread reads
// the copies the hand-over made (the switch, each set's styles and enabled
// flag), while scripts change the originals on the update thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "jb-core/JBContext.h"
#include "jb-core/JBLeanArray.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOAbstractDrawShape;

struct RUDODebugLineStyle {
    enum : uint32_t { SHOWN = 0, HIDDEN = 1, UNSET = 2 };
    uint32_t state = UNSET;
    float width = 1.0f;
    uint32_t color = 0xFFFFFFFFu;
};

struct RUDODebugLineStyleSet {
    JBLeanArray<RUDODebugLineStyle> styles;
    // A script's switch, one word: atomic, so that no read of it can race
    // with a script however the frame's reader is compiled (an optimiser
    // may load both sides of a choice before it branches).
    std::atomic<bool> enabled{true};
    // The copies of the last hand-over.
    JBLeanArray<RUDODebugLineStyle> renderStyles;
    bool renderEnabled = true;
};

class RUDODebugLinesMgr : public JBContextClass<RUDODebugLinesMgr, RUDOLuaObject> {
public:
    enum : uint32_t { MASTER_INDEX = 0xFFFF };

    RUDO_LUA_SINGLETON_CLASS(RUDODebugLinesMgr)
    RUDODebugLinesMgr();

    static uint32_t StyleId(uint32_t classKey, uint32_t index) { return classKey * 65536u + index; }
    static uint32_t ClassKeyOf(uint32_t styleId) { return styleId / 65536u; }

    // Finds or creates the key's set, resizes it to `count` styles (the
    // first ones kept, new ones unset) and makes it current.
    void ReserveStyleSet(uint32_t classKey, uint32_t count);
    // Makes the key's set current (none without one); true when it exists
    // and is enabled.
    bool SelectStyleSet(uint32_t classKey);
    // Loads the style's pen into the shape (colour, then width) when the
    // style is visible; false and nothing changed otherwise. Without a
    // shape: the context's RUDODraw.
    bool Bind(uint32_t index);
    bool Bind(uint32_t index, RUDOAbstractDrawShape& shape);
    bool IsStyleVisible(uint32_t index) const;
    bool IsVisible() const;
    // True when some enabled set shows some style: otherwise no debug
    // element of any class draws, and a walk over many objects that only
    // draws their debug lines can be skipped.
    bool AnyStyleShown() const;

    // What the script functions do.
    void SetStyle(uint32_t styleId, float width, uint32_t color);
    void ShowDebugLines(bool show) { mShow.store(show, std::memory_order_relaxed); }
    void EnableStyleSet(uint32_t classKey, bool enabled);
    // The style set of the class the style id belongs to.
    void EnableStyleSetOf(uint32_t styleId, bool enabled) { EnableStyleSet(ClassKeyOf(styleId), enabled); }
    // The hand-over's copy of the switch and the styles (update thread waiting).
    void CaptureRenderState();

    RUDODebugLineStyleSet* GetStyleSet(uint32_t classKey) const;
    RUDODebugLineStyleSet* GetCurrentSet() const { return mCurrent; }

private:
    std::map<uint32_t, std::unique_ptr<RUDODebugLineStyleSet>> mSets;
    // The styles and the flag drawing reads: the copies under the
    // captured-state rule, else the originals.
    static bool DrawsCaptured();
    const JBLeanArray<RUDODebugLineStyle>& DrawnStyles(const RUDODebugLineStyleSet& set) const;
    bool DrawnEnabled(const RUDODebugLineStyleSet& set) const;

    RUDODebugLineStyleSet* mCurrent = nullptr;
    // The script's switch (atomic, as a set's flag is) and the hand-over's copy.
    std::atomic<bool> mShow{true};
    bool mRenderShow = true;
};
