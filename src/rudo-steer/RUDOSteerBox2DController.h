// RUDOSteerBox2DController: the steering controller that drives a physics
// body. It reads the body's position and angle (script units and degrees),
// integrates its tree's limited steering into a velocity record of its own
// and, at the end of every step, writes that velocity into the physics
// body, blended with the body's current velocity by the two efficiencies
// (1: the body moves at the steered velocity; 0: physics alone moves it).
//
// RUDOSteerBox2DControllerMgr: the context's map from physics body to the
// controller bound to it, through which proximities turn the fixtures a
// physics query finds into neighbour controllers. An entry is removed only
// by the controller it names, and a lookup checks that the controller is
// still bound to that very physics body: a body destroyed and another made
// at its address never finds the old controller.
#pragma once

#include <unordered_map>

#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-steer/RUDOSteerController.h"

class RUDOSteerBox2DController : public RUDOSteerController {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOSteerBox2DController)
    RUDOSteerBox2DController() { JB_RTTI_INIT(RUDOSteerController); }
    ~RUDOSteerBox2DController() override;

    void OnUpdate(double step) override;
    RUDOSteerVec GetLoc() override;
    float GetRot() override;
    RUDOSteerVec GetLinearVelocity() override { return mLinearVelocity; }
    float GetAngularVelocity() override { return mAngularVelocity; }
    RUDOSteerVec ProjectVector(const RUDOSteerVec& v) override { return {v.x, v.y, 0.0f}; }
    void ApplySteering(RUDOSteerOutput steering, double total, double step) override;
    void SetLinearVelocity(const RUDOSteerVec& v) override { mLinearVelocity = v; }
    void SetAngularVelocity(float w) override { mAngularVelocity = w; }

    void SetBody(RUDOBox2DBody* body);
    // The physics body, or null when none is bound or it was destroyed.
    b2Body* GetB2Body() const;
    float GetUnitsToMeters() const;

    RUDOLuaSharedPtr<RUDOBox2DBody> mBody;
    b2Body* mBoundB2Body = nullptr;  // the key this controller entered into the map
    uint32_t mCollisionMask = 0xFFFF;
    RUDOSteerVec mLinearVelocity{0.0f, 0.0f, 0.0f};  // script units / s
    float mAngularVelocity = 0.0f;                  // degrees / s
    float mLinearEfficiency = 1.0f;
    float mAngularEfficiency = 1.0f;
};

class RUDOSteerBox2DControllerMgr : public JBContextClass<RUDOSteerBox2DControllerMgr, RTTIBase> {
public:
    JB_RTTI_TYPENAME(RUDOSteerBox2DControllerMgr)
    RUDOSteerBox2DControllerMgr() { JB_RTTI_INIT(RTTIBase); }

    void SetController(b2Body* body, RUDOSteerBox2DController* controller) { mControllers[body] = controller; }
    // Removes the entry of `body` when it names `controller`.
    void RemoveController(b2Body* body, RUDOSteerBox2DController* controller);
    RUDOSteerBox2DController* FindController(b2Body* body);

    // Looked up once per fixture of every proximity search: hashed.
    std::unordered_map<b2Body*, RUDOSteerBox2DController*> mControllers;  // not retained
};
