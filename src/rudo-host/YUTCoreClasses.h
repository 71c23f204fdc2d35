// The core classes of every context (the Lua runtime, the environment, the
// log, serialization, tracing and the test manager), published in this order.
#pragma once

struct lua_State;

// Registered by YUTNewContext as soon as the Lua state is open (L: its main
// state).
void YUTRegisterCoreLuaClasses(lua_State* L);
