/*
 * Lays out feeler rays in world units and casts one at a time in a Box2D world. UpdateRays must
 * have returned true before its rays are cast, since on false they keep their previous values.
 * FindCollision scales a ray to metres, lets the callback gather the hit, and scales the point
 * back.
 */
#include "rudo-steer/RUDOSteerRay.h"

#include <cmath>

#include "jb-math/JBFloat.h"
#include "rudo-steer/RUDOSteerBox2DController.h"

bool RUDOSteerSingleRayConfiguration::UpdateRays(RUDOSteerController* controller) {
    float L = mLength;
    if (L == 0.0f) return false;
    RUDOSteerVec v = controller->GetLinearVelocity();
    float s = v.Length();
    // A body at rest has no heading, and the division by s below needs a speed above zero.
    if (s == 0.0f) return false;
    RUDOSteerRay& ray = mRays[0];
    ray.mStart = controller->GetLoc();
    // L / s rescales the velocity to the ray's length: velocity (3,4) with L = 10 gives the offset
    // (6,8).
    ray.mEnd = ray.mStart + v * (L / s);
    ray.mLength = L;
    return true;
}

bool RUDOSteerParallelSideRayConfiguration::UpdateRays(RUDOSteerController* controller) {
    float L = mLength;
    if (L == 0.0f) return false;
    RUDOSteerVec v = controller->GetLinearVelocity();
    float s = v.Length();
    if (s == 0.0f) return false;
    RUDOSteerVec p = controller->GetLoc();
    // With radius 1 and offset 2, a body heading along +x gets rays starting 3 to its left (+y)
    // and 3 to its right (-y).
    float h = controller->GetRadius() + mSideOffset;
    float theta = std::atan2(v.y, v.x);
    float left = static_cast<float>(theta + 1.5707963267948966);
    float right = static_cast<float>(theta - 1.5707963267948966);
    RUDOSteerVec d = v * (L / s);
    mRays[0].mStart = RUDOSteerVec{p.x + JBFloat::Cos(left) * h, p.y + JBFloat::Sin(left) * h, p.z};
    mRays[1].mStart = RUDOSteerVec{p.x + JBFloat::Cos(right) * h, p.y + JBFloat::Sin(right) * h, p.z};
    for (RUDOSteerRay& ray : mRays) {
        ray.mEnd = ray.mStart + d;
        ray.mLength = L;
    }
    return true;
}

float RUDOSteerBox2DRayCastCallback::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                                                   float fraction) {
    // Box2D takes -1 as "ignore this fixture and go on", so a filtered fixture doesn't shorten the
    // ray.
    if (mIgnoreSensors && fixture->IsSensor()) return -1.0f;
    if (!(mCollisionMask & fixture->GetFilterData().categoryBits)) return -1.0f;
    mFixture = fixture;
    mPoint = point;
    mNormal = normal;
    // Returning the fraction clips the ray at this hit. Box2D reports fixtures in no fixed order,
    // but later ones can then only be nearer, so the last one stored is the nearest.
    return fraction;
}

bool RUDOSteerBox2DRayCast::FindCollision(RUDOSteerRayCollision& collision, RUDOSteerController* controller,
                                          const RUDOSteerRay& ray) {
    auto* physics = AsType<RUDOSteerBox2DController>(controller);
    if (!physics || !physics->GetB2Body() || ray.mLength == 0.0f) return false;
    float u = physics->GetUnitsToMeters();
    b2Vec2 p1(ray.mStart.x * u, ray.mStart.y * u);
    b2Vec2 p2(ray.mEnd.x * u, ray.mEnd.y * u);
    b2Vec2 r = p2 - p1;
    if (!(r.LengthSquared() > 0.0f) || !p1.IsValid() || !p2.IsValid()) return false;
    RUDOBox2DWorld* world = RUDOSteerQueryWorld(mWorld.Get(), controller);
    if (!world || !world->GetB2World()) return false;
    RUDOSteerBox2DRayCastCallback callback;
    callback.mCollisionMask = mCollisionMask;
    callback.mIgnoreSensors = mIgnoreSensors;
    world->BeginBusy();
    world->GetB2World()->RayCast(&callback, p1, p2);
    world->EndBusy();
    if (!callback.mFixture) return false;
    collision.mPoint = RUDOSteerVec{callback.mPoint.x / u, callback.mPoint.y / u, 0.0f};
    // The normal is a unit direction, so unlike the point it is not divided by u.
    collision.mNormal = RUDOSteerVec{callback.mNormal.x, callback.mNormal.y, 0.0f};
    return true;
}
