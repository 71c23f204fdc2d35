/*
 * Walks the current context's ids, keeps the Lua classes that have a type record, and asks each
 * one's class table for its name. Without a current context the list is empty.
 */
#include "SweepClasses.h"

#include <algorithm>

#include "jb-core/JBContext.h"

namespace {

// What "getClassName" of the class table on top answers ("" for none).
std::string ClassNameOnTop(lua_State* L) {
    std::string name;
    lua_getfield(L, -1, "getClassName");
    if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING)
        name = lua_tostring(L, -1);
    // One value is on top in every case: the field when it is no function, the call's answer, or
    // its error message.
    lua_pop(L, 1);
    return name;
}

}  // namespace

std::vector<SweepPublishedClass> SweepPublishedClasses(lua_State* L) {
    std::vector<SweepPublishedClass> classes;
    JBContext* context = JBContextMgr::GetCurrent();
    if (!context) return classes;
    for (uint32_t id = 0; id < context->GetSize(); ++id) {
        JBContextPair* pair = context->GetPair(id);
        auto* classObject = pair ? dynamic_cast<RUDOLuaClass*>(pair->classBase) : nullptr;
        if (!classObject || !classObject->GetTypeRecord()) continue;
        RUDOLuaState state(L);
        const int top = lua_gettop(L);
        SweepPublishedClass c;
        if (classObject->PushClassTable(state) && lua_istable(L, -1)) c.name = ClassNameOnTop(L);
        // Drops whatever the push left, even when it failed, so the stack does not grow with each
        // id.
        lua_settop(L, top);
        if (c.name.empty()) continue;
        c.object = classObject;
        c.singleton = classObject->IsSingleton();
        classes.push_back(c);
    }
    // Name order replaces id order.
    std::sort(classes.begin(), classes.end(),
              [](const SweepPublishedClass& a, const SweepPublishedClass& b) { return a.name < b.name; });
    return classes;
}
