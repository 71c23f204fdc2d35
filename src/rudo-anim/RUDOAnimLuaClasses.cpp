/*
 * Registers the animation, curve, path and stepper classes with the Lua side in one call, so a
 * caller needs none of their headers.
 */
#include "rudo-anim/RUDOAnimLuaClasses.h"

#include "rudo-anim/RUDOAnim.h"
#include "rudo-anim/RUDOAnimCurveBone.h"
#include "rudo-anim/RUDOAnimCurveEX.h"
#include "rudo-anim/RUDOAnimCurveQuat.h"
#include "rudo-anim/RUDOAnimCurveVec.h"
#include "rudo-anim/RUDOPathStepper.h"

void RUDOAnimRegisterLuaClasses() {
    RUDORegisterLuaClasses<RUDOAnim, RUDOAnimCurve, RUDOAnimCurveBone, RUDOAnimCurveEX, RUDOAnimCurveQuat,
                           RUDOAnimCurveVec, RUDOPath, RUDOPathStepper>();
}
