// Script face of the weld joint: its angular spring.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DWeldJoint) { RUDOBox2DSpringRows(face); }
