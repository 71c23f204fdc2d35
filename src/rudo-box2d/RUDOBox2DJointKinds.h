// The eleven joint classes scripts see, each on one Box2D joint type (its
// GetB2 gives the joint as that type). The world's add methods make them.
//
// Box2D here gives its springs as stiffness and damping (and sizes them by
// the bodies' masses); scripts give them as a frequency in Hz and a damping
// ratio. The classes with a spring (distance, mouse, weld, wheel) keep the
// two values, hand Box2D what they mean for the bodies' present masses, and
// renew that before every step, so a spring keeps its frequency when the
// bodies' masses change.
//
// The rope joint is a distance joint without spring whose length may shrink
// to Box2D's least and never grow beyond the maximum.
#pragma once

#include "rudo-box2d/RUDOBox2DJoint.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"

#define RUDO_BOX2D_JOINT_CLASS(T, B2)     \
    RUDO_LUA_FACTORY_CLASS(T)             \
    using B2Type = B2;                    \
    T() { JB_RTTI_INIT(RUDOBox2DJoint); } \
    B2* GetB2() const { return static_cast<B2*>(mJoint); }

// A spring's frequency and damping ratio (with their first values), and
// ApplySpring, which hands Box2D their stiffness (defined per class).
#define RUDO_BOX2D_JOINT_SPRING(FREQUENCY, RATIO)  \
    void ApplySpring();                            \
    void SetSpring(float frequency, float ratio) { \
        mFrequency = frequency;                    \
        mDampingRatio = ratio;                     \
        ApplySpring();                             \
    }                                              \
    void BeforeStep() override { ApplySpring(); }  \
    float mFrequency = FREQUENCY;                  \
    float mDampingRatio = RATIO;

class RUDOBox2DDistanceJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DDistanceJoint, b2DistanceJoint)
    // Box2D's stiffness and damping for the frequency and ratio.
    void ApplySpring();
    // The spring, and the length's bounds: without a spring (frequency 0)
    // the length is rigid; with one, the spring pulls towards the length and
    // nothing else bounds it.
    void ApplyBounds();
    void SetLength(float metres);
    void SetSpring(float frequency, float ratio) {
        mFrequency = frequency;
        mDampingRatio = ratio;
        ApplyBounds();
    }
    void BeforeStep() override { ApplySpring(); }
    float mFrequency = 0.0f;
    float mDampingRatio = 0.0f;
};

class RUDOBox2DFrictionJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DFrictionJoint, b2FrictionJoint)
};

class RUDOBox2DGearJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DGearJoint, b2GearJoint)
    // The coupled joints, kept as long as the gear joint lives.
    RUDOLuaSharedPtr<RUDOBox2DJoint> mJointA;
    RUDOLuaSharedPtr<RUDOBox2DJoint> mJointB;
};

class RUDOBox2DMotorJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DMotorJoint, b2MotorJoint)
};

class RUDOBox2DMouseJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DMouseJoint, b2MouseJoint)
    RUDO_BOX2D_JOINT_SPRING(5.0f, 0.7f)
};

class RUDOBox2DPrismaticJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DPrismaticJoint, b2PrismaticJoint)
};

class RUDOBox2DPulleyJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DPulleyJoint, b2PulleyJoint)
};

class RUDOBox2DRevoluteJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DRevoluteJoint, b2RevoluteJoint)
};

class RUDOBox2DRopeJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DRopeJoint, b2DistanceJoint)
    enum : int { LIMIT_INACTIVE = 0, LIMIT_AT_LOWER = 1, LIMIT_AT_UPPER = 2, LIMIT_EQUAL = 3 };
    void SetMaxLength(float metres);
    // At the upper limit while the rope is longer than its maximum.
    int GetLimitState() const;
};

class RUDOBox2DWeldJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DWeldJoint, b2WeldJoint)
    RUDO_BOX2D_JOINT_SPRING(0.0f, 0.0f)
};

class RUDOBox2DWheelJoint : public RUDOBox2DJoint {
public:
    RUDO_BOX2D_JOINT_CLASS(RUDOBox2DWheelJoint, b2WheelJoint)
    RUDO_BOX2D_JOINT_SPRING(2.0f, 0.7f)
};
