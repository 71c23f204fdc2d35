// The modules' class lists: which classes each module publishes to Lua in a
// new context, in which order, and as which kind (factory, factory whose
// "new" is refused, singleton). One table per module, all of them in
// YUTClassLists.cpp. The lists hold the classes that exist; the full lists,
// with the classes still to come, are the data of the class-list test
// (rudo-host/tests/data/class-lists.txt), which checks what a new context publishes.
#pragma once

// The physics module's classes (YUTInitBox2DContext, the first engine module).
void YUTRegisterBox2DLuaClasses();
// The simulation module's classes (YUTInitSimContext, after its singletons).
void YUTRegisterSimLuaClasses();
// The steering module's classes (YUTInitSteerContext).
void YUTRegisterSteerLuaClasses();
// The utility module's classes (YUTInitUtilContext).
void YUTRegisterUtilLuaClasses();
