// RUDOSteerController: the action that drives one steered body. Each step
// it evaluates its behaviour tree and hands a successful result to
// ApplySteering, which a subclass turns into movement of its body; the
// body's placement, velocities and size reach the behaviours through the
// virtual getters below (the base class has no body: zeros).
//
// The root and the limiter are made on first need; a controller whose
// tree was never asked for evaluates nothing.
#pragma once

#include "rudo-sim/RUDOAction.h"
#include "rudo-steer/RUDOSteerBehaviour.h"

class RUDOSteerBehaviourRoot;
class RUDOSteerLimiter;

class RUDOSteerController : public RUDOAction {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerController)
    RUDOSteerController() { JB_RTTI_INIT(RUDOAction); }
    ~RUDOSteerController() override;

    void OnUpdate(double step) override;
    bool IsDone() override { return false; }

    // --- the body, in slot order --------------------------------------------------------------
    virtual JBMetaVec3D<float> GetLoc() { return {0.0f, 0.0f, 0.0f}; }
    virtual float GetRot() { return 0.0f; }
    virtual JBMetaVec3D<float> GetLinearVelocity() { return {0.0f, 0.0f, 0.0f}; }
    virtual float GetAngularVelocity() { return 0.0f; }
    virtual float GetLinearSpeed() { return GetLinearVelocity().Length(); }
    virtual float GetAngularSpeed() { return std::fabs(GetAngularVelocity()); }
    virtual JBMetaVec3D<float> GetLinearAcceleration() { return mLastSteering.mLinear; }
    virtual float GetAngularAcceleration() { return mLastSteering.mAngular; }
    // World vectors mapped into the plane the body moves in.
    virtual JBMetaVec3D<float> ProjectVector(const JBMetaVec3D<float>& v) { return v; }
    virtual void ApplySteering(RUDOSteerOutput steering, double total, double step) {}
    virtual void SetLinearVelocity(const JBMetaVec3D<float>& v) {}
    virtual void SetAngularVelocity(float w) {}
    virtual float GetRadius() { return mRadius; }
    virtual void SetRadius(float radius) { mRadius = radius; }

    RUDOSteerBehaviourRoot* AffirmRoot();
    bool HasRoot() const { return mRoot != nullptr; }
    // The limiter, made with its first values when there is none.
    RUDOSteerLimiter* GetLimiter();
    void SetLimiter(RUDOSteerLimiter* limiter);

    double mTotalTime = 0.0;
    RUDOSteerBehaviourRoot* mRoot = nullptr;  // held natively and in Lua
    RUDOSteerLimiter* mLimiter = nullptr;     // held in Lua
    RUDOSteerOutput mLastSteering;
    float mRadius = 1.0f;
};
