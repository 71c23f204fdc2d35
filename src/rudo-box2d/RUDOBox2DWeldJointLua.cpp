// Script face of the weld joint: its angular spring.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addWeldJoint(ground, wheel, 1, 0)
RUDO_LUA_FACE(RUDOBox2DWeldJoint) { RUDOBox2DSpringRows(face); }
