// Script face of the friction joint: its largest force and torque.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

/// local world = RUDOBox2DWorld.new()
/// local ground = world:addBody(RUDOBox2DBody.STATIC, 0, 0)
/// local wheel = world:addBody(RUDOBox2DBody.DYNAMIC, 2, 0)
/// local joint = world:addFrictionJoint(ground, wheel, 2, 0, 10, 10)
RUDO_LUA_FACE(RUDOBox2DFrictionJoint) { RUDOBox2DForceTorqueRows(face); }
