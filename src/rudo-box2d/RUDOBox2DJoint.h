// RUDOBox2DJoint: the base of the script's joint classes. Each wraps one
// Box2D joint of its world; the world's add methods make them attached, a
// joint class's "new" makes a detached one (no Box2D joint, no world).
//
// Holds while attached: the world holds the joint, the joint holds its two
// bodies (the gear joint holds its two coupled joints instead). Clear gives
// the body holds up; the world gives up its own when the Box2D joint goes:
// destroyed by a script (through the world's deferred pass) or by Box2D
// with one of its bodies (the world's destruction listener).
#pragma once

#include <box2d/box2d.h>

#include "rudo-box2d/RUDOBox2DPrim.h"

class RUDOBox2DJoint : public RUDOBox2DPrim {
public:
    RUDO_LUA_FACE_BASE(RUDOBox2DJoint)

    RUDOBox2DJoint() { JB_RTTI_INIT(RUDOLuaObject); }
    // A wrapper that goes before its Box2D joint (all holds are dropped at
    // once when the runtime closes) unhooks itself from it.
    ~RUDOBox2DJoint() override;

    // Takes the Box2D joint; its user data points back here.
    void SetJoint(b2Joint* joint);
    // Detaches: gives up the holds on the bodies and forgets the Box2D joint
    // and the world, without destroying the Box2D joint.
    void Clear();
    void Destroy() override;

    using B2Type = b2Joint;
    b2Joint* GetJoint() const { return mJoint; }
    b2Joint* GetB2() const { return mJoint; }
    static RUDOBox2DJoint* FromB2(b2Joint* joint) {
        return joint ? reinterpret_cast<RUDOBox2DJoint*>(joint->GetUserData().pointer) : nullptr;
    }

    // Runs before each step of the world: joints whose spring is given by a
    // frequency renew Box2D's stiffness from the bodies' present masses.
    virtual void BeforeStep() {}

    // 1 / the simulation's step (what Box2D's reaction and motor values are
    // divided by), whatever the world's last step was.
    static float GetInvTimeStep();

    b2Joint* mJoint = nullptr;
};

// Box2D's stiffness and damping for a spring of `frequency` Hz and damping
// ratio `ratio` between the joint's two bodies (angular: about their
// rotation). No spring (both 0) when the frequency is not above 0; neither
// value is negative, as Box2D refuses negative ones.
void RUDOBox2DSpring(const b2Joint* joint, float frequency, float ratio, bool angular, float& stiffness,
                     float& damping);
