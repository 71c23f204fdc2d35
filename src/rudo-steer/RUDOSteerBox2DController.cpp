/*
 * Each step has two halves: the base update evaluates the behaviour tree and may call
 * ApplySteering, which changes only the controller's own velocity record; OnUpdate then blends
 * that record into the physics body, even on a step where nothing steered. The record is in script
 * units and degrees while the physics body works in meters and radians, so values are converted on
 * the way in and out. SetBody also enters the controller in the manager's map, which holds raw
 * pointers, so the destructor takes its entry back.
 */
#include "rudo-steer/RUDOSteerBox2DController.h"

#include <cmath>

#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-steer/RUDOSteerLimiter.h"

void RUDOSteerBox2DControllerMgr::RemoveController(b2Body* body, RUDOSteerBox2DController* controller) {
    auto at = mControllers.find(body);
    if (at != mControllers.end() && at->second == controller) mControllers.erase(at);
}

RUDOSteerBox2DController* RUDOSteerBox2DControllerMgr::FindController(b2Body* body) {
    auto at = mControllers.find(body);
    if (at == mControllers.end()) return nullptr;
    // The controller's body was destroyed (and this address perhaps reused):
    // the entry is stale.
    if (at->second->GetB2Body() != body) {
        mControllers.erase(at);
        return nullptr;
    }
    return at->second;
}

RUDOSteerBox2DController::~RUDOSteerBox2DController() {
    // Uses the stored key, not GetB2Body(): the physics body may be gone by now, but its old
    // address still has to leave the map.
    if (mBoundB2Body)
        if (RUDOSteerBox2DControllerMgr* mgr = RUDOSteerBox2DControllerMgr::Get())
            mgr->RemoveController(mBoundB2Body, this);
}

void RUDOSteerBox2DController::SetBody(RUDOBox2DBody* body) {
    if (!body) return;
    RUDOSteerBox2DControllerMgr* mgr = RUDOSteerBox2DControllerMgr::Affirm();
    // The old key goes first, or the former body would still lead to this controller. If another
    // controller held the new body, its entry is overwritten below.
    if (mBoundB2Body && mgr) mgr->RemoveController(mBoundB2Body, this);
    mBody.Set(this, body);
    mBoundB2Body = body->GetBody();
    if (mBoundB2Body && mgr) mgr->SetController(mBoundB2Body, this);
}

b2Body* RUDOSteerBox2DController::GetB2Body() const {
    RUDOBox2DBody* body = mBody.Get();
    return body ? body->GetBody() : nullptr;
}

float RUDOSteerBox2DController::GetUnitsToMeters() const {
    RUDOBox2DBody* body = mBody.Get();
    return body ? body->GetUnitsToMeters() : 1.0f;
}

RUDOSteerVec RUDOSteerBox2DController::GetLoc() {
    // Asked for every neighbour of every search: one walk to the body.
    RUDOBox2DBody* body = mBody.Get();
    b2Body* b = body ? body->mBody : nullptr;
    if (!b) return {0.0f, 0.0f, 0.0f};
    const b2Vec2& p = b->GetPosition();
    // With 0.1 meters per unit, a body at 5 m reports 50 units.
    float u = body->mWorld ? body->mWorld->mUnitsToMeters : 1.0f;
    return {p.x / u, p.y / u, 0.0f};
}

float RUDOSteerBox2DController::GetRot() {
    b2Body* b = GetB2Body();
    return b ? b->GetAngle() * RUDO_BOX2D_R2D : 0.0f;
}

void RUDOSteerBox2DController::ApplySteering(RUDOSteerOutput steering, double, double step) {
    RUDOSteerLimiter* limiter = GetLimiter();
    // Clamps this function's own copy, so the acceleration the base class records stays unclamped.
    limiter->ClampLinearAcceleration(steering.mLinear);
    limiter->ClampAngularAcceleration(steering.mAngular);
    float s = static_cast<float>(step);
    RUDOSteerVec v = GetLinearVelocity() + steering.mLinear * s;
    limiter->LimitLinearSpeed(v, s);
    mLinearVelocity = v;
    float w = static_cast<float>(steering.mAngular * step + GetAngularVelocity());
    limiter->LimitAngularSpeed(w, s);
    mAngularVelocity = w;
}

void RUDOSteerBox2DController::OnUpdate(double step) {
    RUDOSteerController::OnUpdate(step);
    b2Body* b = GetB2Body();
    if (!b || b->GetType() == b2_staticBody) return;
    float u = GetUnitsToMeters();
    float e = mLinearEfficiency;
    b2Vec2 current = b->GetLinearVelocity();
    // With efficiency 0.25, 0.1 meters per unit, a record of 40 units/s and a body at 2 m/s: 0.25
    // * 4 + 0.75 * 2 = 2.5 m/s.
    b2Vec2 v(e * mLinearVelocity.x * u + (1.0f - e) * current.x, e * mLinearVelocity.y * u + (1.0f - e) * current.y);
    float f = mAngularEfficiency;
    float w = f * mAngularVelocity * RUDO_BOX2D_D2R + (1.0f - f) * b->GetAngularVelocity();
    // A velocity a script set to something not finite would poison the
    // physics world (and assert in it): such a write is skipped.
    if (std::isfinite(v.x) && std::isfinite(v.y)) b->SetLinearVelocity(v);
    if (std::isfinite(w)) b->SetAngularVelocity(w);
}
