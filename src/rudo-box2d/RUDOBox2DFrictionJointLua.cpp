// Script face of the friction joint: its largest force and torque.
#include "rudo-box2d/RUDOBox2DJointFace.h"
#include "rudo-box2d/RUDOBox2DJointKinds.h"

RUDO_LUA_FACE(RUDOBox2DFrictionJoint) { RUDOBox2DForceTorqueRows(face); }
