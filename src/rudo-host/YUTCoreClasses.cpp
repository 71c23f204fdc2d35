// The core classes: published by YUTNewContext as soon as the Lua state is
// open, before any module's list.
#include "rudo-host/YUTCoreClasses.h"

#include <type_traits>

#include "rudo-host/RUDOEnvironment.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/RUDOLuaRuntime.h"
#include "rudo-lua/debug/RUDOTestMgr.h"
#include "rudo-lua/debug/RUDOTrace.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/sample/RUDOSampleClasses.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"

namespace {

// Publishes a class of the core list: through the class templates when it
// is a Lua object, else as a plain table filled by its FillClassTable.
template <class T>
void RegisterCoreListClass(lua_State* L) {
    if constexpr (std::is_base_of<RUDOLuaObject, T>::value) {
        (void)L;
        RUDORegisterLuaClass<T>();
    } else {
        T* singleton = T::Affirm();
        if (!singleton || !L) return;
        RUDOScopedLuaState state(L);
        lua_newtable(L);
        singleton->FillClassTable(state);
        lua_settop(L, state.GetRestoreTop() + 1);
        lua_setfield(L, LUA_GLOBALSINDEX, singleton->TypeName());
    }
}

template <class... T>
void RegisterCoreList(lua_State* L) {
    (RegisterCoreListClass<T>(L), ...);
}

}  // namespace

// ---------------------------------------------------------------------------
// Core

void YUTRegisterCoreLuaClasses(lua_State* L) {
    RegisterCoreList<RUDOCanary, RUDOFoo, RUDOLuaRuntime, RUDOEnvironment, RUDODeserializer, RUDOLogMgr, RUDOSerializer,
                     RUDOTrace, RUDOTestMgr>(L);
}
