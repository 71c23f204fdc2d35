// Neither class adds a row to what its base shows scripts.
#include "kesp-game/KESPLayer.h"
#include "rudo-lua/object/RUDOLuaFace.h"

/// local clear = KESPLayer.new()
/// clear:setClearColor(0.1, 0.1, 0.2, 1)   -- drawn, it clears its area to this colour
/// clear:setClearDepth(true)               -- and the depth buffer
/// -- RUDORenderMgr.setRender({clear, worldLayer}) clears before the world draws
RUDO_LUA_FACE(KESPLayer) {}
/// local scene = RUDOSceneContext.new()
/// scene.name = "forest"   -- it holds only what a script keeps in its fields
/// scene.enemies = {}
RUDO_LUA_FACE(RUDOSceneContext) {}
