#include "rudo-steer/RUDOSteerProximity.h"

#include "rudo-steer/RUDOSteerBox2DController.h"

// The world a physics query of `controller` goes to: `own` when set, else
// the world of the controller's body (null when there is none).
RUDOBox2DWorld* RUDOSteerQueryWorld(RUDOBox2DWorld* own, RUDOSteerController* controller) {
    if (own) return own;
    auto* physics = AsType<RUDOSteerBox2DController>(controller);
    if (!physics || !physics->GetB2Body()) return nullptr;
    return physics->mBody->mWorld;
}

uint32_t RUDOSteerBox2DAABBProximity::FindNeighbors(RUDOSteerBehaviour* behaviour) {
    RUDOSteerController* controller = behaviour ? behaviour->GetController() : nullptr;
    if (!controller) return 0;
    RUDOBox2DWorld* world = RUDOSteerQueryWorld(mWorld.Get(), controller);
    if (!world || !world->GetB2World()) return 0;
    float u = world->GetUnitsToMeters();
    mCurrentBehaviour = behaviour;
    mCurrentController = controller;
    RUDOSteerVec p = controller->GetLoc();
    mCurrentLoc = p;
    mQuery.mCount = 0;
    mQuery.mCollisionMask = mCollisionMask;
    float r = mRadius;
    mQueryBox.lowerBound.Set((p.x - r) * u, (p.y - r) * u);
    mQueryBox.upperBound.Set((p.x + r) * u, (p.y + r) * u);
    // Box2D would assert on a box that is not one (a negative radius, or
    // a location that is not finite).
    if (mQueryBox.IsValid()) {
        world->BeginBusy();
        world->GetB2World()->QueryAABB(&mQuery, mQueryBox);
        world->EndBusy();
    }
    mCurrentBehaviour = nullptr;
    mCurrentController = nullptr;
    return mQuery.mCount;
}

bool RUDOSteerBox2DAABBQuery::ReportFixture(b2Fixture* fixture) {
    if (mIgnoreSensors && fixture->IsSensor()) return true;
    if (!(mCollisionMask & fixture->GetFilterData().categoryBits)) return true;
    RUDOSteerBox2DControllerMgr* mgr = RUDOSteerBox2DControllerMgr::Get();
    RUDOSteerController* c = mgr ? mgr->FindController(fixture->GetBody()) : nullptr;
    if (!c || c == mOwner->mCurrentController) return true;
    if (!mOwner->AcceptNeighbor(c)) return true;
    ++mCount;
    return mOwner->mCurrentBehaviour->ReportNeighbor(c);
}

bool RUDOSteerBox2DRadiusProximity::AcceptNeighbor(RUDOSteerController* neighbor) {
    RUDOSteerVec d = neighbor->GetLoc() - mCurrentLoc;
    return mRadius * mRadius >= d.LengthSquared();
}
