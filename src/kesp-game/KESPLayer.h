// The studio's render pass layer, and the empty object scripts keep scene
// data in.
//
// KESPLayer is a RUDOLayer under the studio's class name: same tables, same
// pass. RUDOSceneContext holds nothing of its own; scripts use its member
// table.
#pragma once

#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-render/RUDOLayer.h"

class KESPLayer : public RUDOLayer {
public:
    RUDO_LUA_FACTORY_CLASS(KESPLayer)
    KESPLayer() { JB_RTTI_INIT(RUDOLayer); }
};

class RUDOSceneContext : public virtual RUDOLuaObject {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSceneContext)
    RUDOSceneContext() { JB_RTTI_INIT(RUDOLuaObject); }
};
