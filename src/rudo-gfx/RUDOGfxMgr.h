// RUDOGfxMgr: the per-context graphics manager, as far as the device layer
// needs it: the resource bookkeeping, the command interface drawing and
// resource work go to, context detection, and the default frame buffer's
// size with the two events the host raises.
#pragma once

#include <cstdint>

#include "jb-core/JBContext.h"
#include "rudo-gfx/RUDOGfxResourceClerk.h"
#include "rudo-lua/object/RUDOEventSource.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class JBGfx;
class RUDOGfxPrimWriter;

class RUDOGfxMgr : public JBContextClass<RUDOGfxMgr, RUDOGlobalEventSource> {
public:
    enum : uint32_t { EVENT_CONTEXT_DETECT = 0, EVENT_RESIZE = 1 };

    RUDO_LUA_SINGLETON_CLASS(RUDOGfxMgr)
    RUDOGfxMgr() { JB_RTTI_INIT(RUDOGlobalEventSource); }
    ~RUDOGfxMgr() override;

    // The graphics context is usable (again): the current device starts on
    // it, the immediate interface is made once, every resource is rebuilt,
    // and EVENT_CONTEXT_DETECT reaches Lua.
    void OnContextDetected();

    // The interface commands go to now: one chosen for the frame, else the
    // immediate one (null before the context is detected).
    JBGfx* GetActiveGfx() const { return mActive ? mActive : mImmediate; }
    // Chooses the interface for the following work (null: back to the immediate one).
    void SetActiveGfx(JBGfx* gfx) { mActive = gfx; }
    // The interface of a pipeline (0 drawing, 1 loading): both draw into the
    // active interface until the pipelines have their own.
    JBGfx* SelectDrawingAPI(uint32_t pipeline) const { return GetActiveGfx(); }
    JBGfx* GetImmediateGfx() const { return mImmediate; }

    RUDOGfxResourceClerk& GetResourceClerk() { return mClerk; }

    // Where immediate drawing writes its primitives: the graphics state's
    // vertex cache (not owned). Null while there is none: nothing is drawn.
    RUDOGfxPrimWriter* GetVertexCache() const { return mVertexCache; }
    void SetVertexCache(RUDOGfxPrimWriter* cache) { mVertexCache = cache; }

    int mDefaultWidth = 0;
    int mDefaultHeight = 0;

private:
    RUDOGfxResourceClerk mClerk;
    JBGfx* mImmediate = nullptr;  // owned
    JBGfx* mActive = nullptr;
    RUDOGfxPrimWriter* mVertexCache = nullptr;
};
