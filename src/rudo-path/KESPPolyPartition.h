// Script entry to the polygon partitioner (KESPPartition.h): tables of
// polygon paths in, tables of new paths of world coordinates out.
#pragma once

#include "rudo-lua/object/RUDOLuaClassTemplates.h"

class KESPPolyPartition : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(KESPPolyPartition)
    KESPPolyPartition() { JB_RTTI_INIT(RUDOLuaObject); }
};
