// The simulation stand-in's script face: the host window callbacks and the events.
#include "rudo-sim/standin/RUDOSim.h"

#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/object/RUDOLuaBinding.h"

namespace {

// The host window callbacks, reached from the simulation's class functions.
// Arguments are read from position 1 (a colon call passes the class table
// first, which is skipped). A callback the host never set is skipped.
int ArgBase(lua_State* L) { return lua_type(L, 1) == LUA_TTABLE ? 2 : 1; }

#define RUDO_SIM_VOID_CALLBACK(fn, field)    \
    int fn(lua_State*) {                     \
        RUDOSim* sim = RUDOSim::Get();       \
        if (sim && sim->field) sim->field(); \
        return 0;                            \
    }

RUDO_SIM_VOID_CALLBACK(_enterFullscreenMode, mEnterFullscreen)
RUDO_SIM_VOID_CALLBACK(_exitFullscreenMode, mExitFullscreen)
RUDO_SIM_VOID_CALLBACK(_raiseWindow, mRaiseWindow)
RUDO_SIM_VOID_CALLBACK(_showCursor, mShowCursor)
RUDO_SIM_VOID_CALLBACK(_hideCursor, mHideCursor)
RUDO_SIM_VOID_CALLBACK(_startTextInput, mStartTextInput)
RUDO_SIM_VOID_CALLBACK(_stopTextInput, mStopTextInput)

int _openWindow(lua_State* L) {
    RUDOLuaState state(L);
    RUDOSim* sim = RUDOSim::Get();
    int b = ArgBase(L);
    if (sim && sim->mOpenWindow)
        sim->mOpenWindow(state.GetValue<const char*>(b, ""), state.GetValue<int>(b + 1, 320),
                         state.GetValue<int>(b + 2, 480));
    return 0;
}

int _setTextInputRect(lua_State* L) {
    RUDOLuaState state(L);
    RUDOSim* sim = RUDOSim::Get();
    int b = ArgBase(L);
    if (sim && sim->mTextInputRect)
        sim->mTextInputRect(state.GetValue<int>(b, 0), state.GetValue<int>(b + 1, 0), state.GetValue<int>(b + 2, 0),
                            state.GetValue<int>(b + 3, 0));
    return 0;
}

int _getClipboard(lua_State* L) {
    RUDOSim* sim = RUDOSim::Get();
    if (!sim || !sim->mClipboardRead) return 0;
    char buffer[8192];
    buffer[0] = 0;
    sim->mClipboardRead(buffer, static_cast<int>(sizeof buffer));
    buffer[sizeof buffer - 1] = 0;  // a callback that fills the whole buffer still ends the text
    lua_pushstring(L, buffer);
    return 1;
}

int _setClipboard(lua_State* L) {
    RUDOLuaState state(L);
    RUDOSim* sim = RUDOSim::Get();
    const char* text = state.GetValue<const char*>(ArgBase(L), nullptr);
    if (sim && sim->mClipboardWrite && text) sim->mClipboardWrite(text);
    return 0;
}

int _setRelativeMouseMode(lua_State* L) {
    RUDOLuaState state(L);
    RUDOSim* sim = RUDOSim::Get();
    if (sim && sim->mRelativeMouse) sim->mRelativeMouse(state.GetValue<bool>(ArgBase(L), false));
    return 0;
}

}  // namespace

void RUDOSim::FillClassTable(RUDOLuaState& state) {
    RUDOSetConstant(state, "EVENT_STOP", EVENT_STOP);
    RUDOSetConstant(state, "EVENT_FOCUS_GET", EVENT_FOCUS_GET);
    RUDOSetConstant(state, "EVENT_FOCUS_LOST", EVENT_FOCUS_LOST);
    static const luaL_Reg funcs[] = {
        {"enterFullscreenMode", &_enterFullscreenMode},
        {"exitFullscreenMode", &_exitFullscreenMode},
        {"openWindow", &_openWindow},
        {"raiseWindow", &_raiseWindow},
        {"setTextInputRect", &_setTextInputRect},
        {"showCursor", &_showCursor},
        {"hideCursor", &_hideCursor},
        {"getClipboard", &_getClipboard},
        {"setClipboard", &_setClipboard},
        {"setRelativeMouseMode", &_setRelativeMouseMode},
        {"startTextInput", &_startTextInput},
        {"stopTextInput", &_stopTextInput},
        {nullptr, nullptr},
    };
    luaL_register(state, nullptr, funcs);
    RUDOGlobalEventSource::FillListenerFunctions<RUDOSim>(state);
}
