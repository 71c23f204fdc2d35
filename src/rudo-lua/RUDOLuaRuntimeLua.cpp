// The script face of the runtime: the constants and class functions of the
// global "RUDOLuaRuntime". Arguments are read with defaults and never raise.
#include "rudo-lua/RUDOLuaRuntime.h"

namespace {

RUDOLuaRuntime* Runtime() { return RUDOLuaRuntime::GetActive(); }

// clearRef (self, id): gives an id back; ids not in use are ignored.
int _clearRef(lua_State* L) {
    RUDOLuaState state(L);
    int id = state.GetValue<int>(2, 0);
    if (RUDOLuaRuntime* rt = Runtime()) {
        if (id != RUDO_LUA_NOREF) rt->ClearRef(id);
    }
    return 0;
}

// debugCall (..., f): f () under the engine's error handler.
int _debugCall(lua_State* L) {
    RUDOLuaState state(L);
    int top = state.GetTop();
    if (top < 1) return 0;
    lua_pushvalue(L, top);
    state.DebugCall(0, 0);
    lua_settop(L, top);
    return 0;
}

// deref (self, id) -> value or nil
int _deref(lua_State* L) {
    RUDOLuaState state(L);
    int id = state.GetValue<int>(2, 0);
    RUDOLuaRuntime* rt = Runtime();
    if (!rt) {
        lua_pushnil(L);
        return 1;
    }
    rt->PushRef(state, id);
    return 1;
}

int _nothing(lua_State*) { return 0; }

// forceGC ([limit])
int _forceGC(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOLuaRuntime* rt = Runtime()) rt->ForceGarbageCollection(state.GetValue<unsigned int>(1, 0));
    return 0;
}

// getHistogram ([group]) -> { className = count }
int _getHistogram(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaRuntime* rt = Runtime();
    if (!rt) {
        lua_newtable(L);
        return 1;
    }
    rt->PushHistogram(state, state.GetValue<const char*>(1, nullptr));
    return 1;
}

// getRef (value [, weak]) -> id (-2 for nil; weak ids are negative)
int _getRef(lua_State* L) {
    RUDOLuaState state(L);
    bool weak = state.GetValue<bool>(2, false);
    RUDOLuaRuntime* rt = Runtime();
    int id = rt ? rt->MakeRef(state, 1, weak) : RUDO_LUA_NOREF;
    lua_pushnumber(L, (lua_Number)id);
    return 1;
}

// reportGC (..., on)
int _reportGC(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOLuaRuntime* rt = Runtime()) rt->SetGCReportEnabled(state.GetValue<bool>(state.GetTop(), false));
    return 0;
}

// reportHistogram ([fileName [, group]])
int _reportHistogram(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOLuaRuntime* rt = Runtime())
        rt->ReportHistogram(state.GetValue<const char*>(1, nullptr), state.GetValue<const char*>(2, nullptr));
    return 0;
}

// reportLeaks ([fileName [, group [, withPaths]]])
int _reportLeaks(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaRuntime* rt = Runtime();
    if (!rt) return 0;
    const char* file = state.GetValue<const char*>(1, nullptr);
    const char* group = state.GetValue<const char*>(2, nullptr);
    if (state.GetValue<bool>(3, false)) rt->ReportLeakReferences(file, group);
    else rt->ReportLeaks(file, group);
    return 0;
}

// reportRefCount ([group])
int _reportRefCount(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOLuaRuntime* rt = Runtime()) rt->ReportRefCounts(state.GetValue<const char*>(1, nullptr));
    return 0;
}

// setDeferDeletion ([batch]); 0 releases everything queued at once.
int _setDeferDeletion(lua_State* L) {
    RUDOLuaState state(L);
    RUDOLuaRuntime* rt = Runtime();
    if (!rt) return 0;
    uint32_t batch = state.GetValue<unsigned int>(1, 0);
    rt->SetDeferredBatch(batch);
    if (batch == 0) rt->DrainDeferredReleases(0);
    return 0;
}

// setTrackingFlags (..., flags); 0 also drops every tracking record.
int _setTrackingFlags(lua_State* L) {
    RUDOLuaState state(L);
    if (RUDOLuaRuntime* rt = Runtime()) rt->SetTrackingFlags(state.GetValue<unsigned int>(state.GetTop(), 0));
    return 0;
}

}  // namespace

void RUDOLuaRuntime::FillClassTable(RUDOLuaState& state) {
    RUDOLuaObject::FillClassTable(state);
    state.SetField(-1, "TRACK_OBJECTS", (unsigned int)TRACK_OBJECTS);
    state.SetField(-1, "TRACK_OBJECTS_STACK_TRACE", (unsigned int)TRACK_OBJECTS_STACK_TRACE);
    static const luaL_Reg kFunctions[] = {
        {"clearRef", _clearRef},
        {"debugCall", _debugCall},
        {"deref", _deref},
        {"dump", _nothing},
        {"dumpStack", _nothing},
        {"forceGC", _forceGC},
        {"getHistogram", _getHistogram},
        {"getRef", _getRef},
        {"reportGC", _reportGC},
        {"reportHistogram", _reportHistogram},
        {"reportLeaks", _reportLeaks},
        {"reportRefCount", _reportRefCount},
        {"setDeferDeletion", _setDeferDeletion},
        {"setTrackingFlags", _setTrackingFlags},
        {"traceback", &RUDOLuaRuntime::Traceback},
    };
    for (const auto& fn : kFunctions) state.SetField(-1, fn.name, fn.func);
}
