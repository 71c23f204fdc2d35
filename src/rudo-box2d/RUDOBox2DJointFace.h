// What the script faces of the joint classes share: the missing-joint check
// and the reading of numbers that Box2D must get finite (its assertions
// would end the process).
#pragma once

#include "rudo-box2d/RUDOBox2DJoint.h"
#include "rudo-lua/RUDOLogMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"

// The Box2D joint of `self` as its class's Box2D type; null after the
// missing-instance report when there is none.
template <class J>
typename J::B2Type* RUDOBox2DNeedJoint(J& self, RUDOLuaCall& call) {
    if (self.mJoint) return self.GetB2();
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_MISSING_JOINT);
    return nullptr;
}

// Whether every value is finite; otherwise the bad-value report naming
// the method.
template <class... F>
bool RUDOBox2DCheckFinite(RUDOLuaCall& call, const char* method, F... values) {
    if (RUDOBox2DFinite(values...)) return true;
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_BAD_VALUE, method);
    return false;
}

// The same for a value Box2D also wants at least 0 (and at most `max`).
inline bool RUDOBox2DCheckRange(RUDOLuaCall& call, const char* method, float value, float max = b2_maxFloat) {
    if (value >= 0.0f && value <= max && RUDOBox2DFinite(value)) return true;
    RUDOLogMgr::LogF(&call, LOG_ERROR, RUDO_BOX2D_BAD_VALUE, method);
    return false;
}

// The setters of a spring's frequency (`ratio` false) or damping ratio
// (`ratio` true), for the joint classes with a spring (SetSpring).
template <class J>
void RUDOBox2DSetSpring(J& self, RUDOLuaCall& call, bool ratio, const char* method) {
    if (!RUDOBox2DNeedJoint(self, call)) return;
    float value = call.Next(0.0f);
    if (!RUDOBox2DCheckFinite(call, method, value)) return;
    if (ratio)
        self.SetSpring(self.mFrequency, value);
    else
        self.SetSpring(value, self.mDampingRatio);
}
