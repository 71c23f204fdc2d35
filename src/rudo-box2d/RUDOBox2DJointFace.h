// What the script faces of the joint classes share: the missing-joint check
// and the reading of numbers that Box2D must get finite (its assertions
// would end the process).
#pragma once

#include "rudo-box2d/RUDOBox2DJoint.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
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
    if (ratio) self.SetSpring(self.mFrequency, value);
    else self.SetSpring(value, self.mDampingRatio);
}

// --- the motor and the limits of the revolute, prismatic and wheel joints --

inline void RUDOBox2DSetMaxMotor(b2RevoluteJoint* joint, float max) { joint->SetMaxMotorTorque(max); }
inline void RUDOBox2DSetMaxMotor(b2PrismaticJoint* joint, float max) { joint->SetMaxMotorForce(max); }
inline void RUDOBox2DSetMaxMotor(b2WheelJoint* joint, float max) { joint->SetMaxMotorTorque(max); }

// "setMotor": speed × speedScale, the largest torque or force × maxScale;
// the motor is on when forced or when the speed is not 0.
template <class J>
void RUDOBox2DSetMotor(J& self, RUDOLuaCall& call, float speedScale, float maxScale) {
    auto* joint = RUDOBox2DNeedJoint(self, call);
    if (!joint) return;
    float speed = call.Next(0.0f);
    float max = call.Next(0.0f) * maxScale;
    bool force = call.Next(false);
    if (!RUDOBox2DCheckFinite(call, "setMotor", speed * speedScale, max)) return;
    joint->SetMotorSpeed(speed * speedScale);
    RUDOBox2DSetMaxMotor(joint, max);
    joint->EnableMotor(force || speed != 0.0f);
}

// "setMaxMotorTorque" / "setMaxMotorForce": the value × scale.
template <class J>
void RUDOBox2DSetMaxMotorRow(J& self, RUDOLuaCall& call, float scale, const char* method) {
    auto* joint = RUDOBox2DNeedJoint(self, call);
    if (!joint) return;
    float max = call.Next(0.0f) * scale;
    if (RUDOBox2DCheckFinite(call, method, max)) RUDOBox2DSetMaxMotor(joint, max);
}

// "setMotorSpeed": the speed × scale.
template <class J>
void RUDOBox2DSetMotorSpeed(J& self, RUDOLuaCall& call, float scale) {
    auto* joint = RUDOBox2DNeedJoint(self, call);
    if (!joint) return;
    float speed = call.Next(0.0f) * scale;
    if (RUDOBox2DCheckFinite(call, "setMotorSpeed", speed)) joint->SetMotorSpeed(speed);
}

// "setLimit": both values × scale, then the limit on. Box2D asserts
// lower <= upper.
template <class J>
void RUDOBox2DSetLimit(J& self, RUDOLuaCall& call, float scale) {
    auto* joint = RUDOBox2DNeedJoint(self, call);
    if (!joint) return;
    float lower = call.Next(0.0f) * scale, upper = call.Next(0.0f) * scale;
    if (!RUDOBox2DCheckFinite(call, "setLimit", lower, upper) || !RUDOBox2DCheckRange(call, "setLimit", upper - lower))
        return;
    joint->SetLimits(lower, upper);
    joint->EnableLimit(true);
}

// --- rows that several classes share ------------------------------------------

// The spring rows of the distance, mouse and weld joints.
template <class J>
void RUDOBox2DSpringRows(RUDOLuaFaceOf<J>& face) {
    face.Methods({
        /// () -> ratio: number
        /// The spring's damping ratio (0 bounces on, 1 settles without bouncing).
        {"getDampingRatio", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.mDampingRatio);
         }},
        /// () -> frequency: number [Hz]
        /// The spring's frequency; 0 means no spring (rigid).
        {"getFrequency", "U",
         [](J& self, RUDOLuaCall& call) {
             if (RUDOBox2DNeedJoint(self, call)) call.Return(self.mFrequency);
         }},
        /// (ratio: number = 0) -> nothing
        /// Sets the spring's damping ratio (0 bounces on, 1 settles without bouncing).
        {"setDampingRatio", "U*",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, true, "setDampingRatio"); }},
        /// (frequency: number [Hz] = 0) -> nothing
        /// Sets the spring's frequency: higher is stiffer, 0 makes the joint rigid.
        {"setFrequency", "U*",
         [](J& self, RUDOLuaCall& call) { RUDOBox2DSetSpring(self, call, false, "setFrequency"); }},
    });
}

// The largest force and torque of the friction and motor joints (Box2D
// asserts values of at least 0).
template <class J>
void RUDOBox2DForceTorqueRows(RUDOLuaFaceOf<J>& face) {
    face.Methods({
        /// () -> force: number
        /// The largest force the joint applies.
        {"getMaxForce", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->GetMaxForce() / self.GetUnitsToMeters());
         }},
        /// () -> torque: number
        /// The largest torque the joint applies (world units squared).
        {"getMaxTorque", "U",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             call.Return(j->GetMaxTorque() / (u * u));
         }},
        /// (force: number = 0) -> nothing
        /// The largest force the joint may apply; a negative value is refused.
        {"setMaxForce", "U*",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float force = call.Next(0.0f) * self.GetUnitsToMeters();
             if (RUDOBox2DCheckRange(call, "setMaxForce", force)) j->SetMaxForce(force);
         }},
        /// (torque: number = 0) -> nothing
        /// The largest torque the joint may apply (world units squared); a negative value is refused.
        {"setMaxTorque", "U*",
         [](J& self, RUDOLuaCall& call) {
             auto* j = RUDOBox2DNeedJoint(self, call);
             if (!j) return;
             float u = self.GetUnitsToMeters();
             float torque = call.Next(0.0f) * u * u;
             if (RUDOBox2DCheckRange(call, "setMaxTorque", torque)) j->SetMaxTorque(torque);
         }},
    });
}

// "isMotorEnabled" and "setMotorEnabled" (default true) of the revolute,
// prismatic and wheel joints; with `limit`, "isLimitEnabled" and
// "setLimitEnabled" too.
template <class J>
void RUDOBox2DSwitchRows(RUDOLuaFaceOf<J>& face, bool limit) {
    face.Methods({
        /// () -> enabled: boolean
        /// Whether the joint's motor is on.
        {"isMotorEnabled", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->IsMotorEnabled());
         }},
        /// (enabled: boolean = true) -> nothing
        /// Switches the joint's motor on or off (set its speed and strength with setMotor).
        {"setMotorEnabled", "U*",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) j->EnableMotor(call.Next(true));
         }},
    });
    if (!limit) return;
    face.Methods({
        /// () -> enabled: boolean
        /// Whether the joint's limit is on.
        {"isLimitEnabled", "U",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) call.Return(j->IsLimitEnabled());
         }},
        /// (enabled: boolean = true) -> nothing
        /// Switches the joint's limit (set by setLimit) on or off.
        {"setLimitEnabled", "U*",
         [](J& self, RUDOLuaCall& call) {
             if (auto* j = RUDOBox2DNeedJoint(self, call)) j->EnableLimit(call.Next(true));
         }},
    });
}
