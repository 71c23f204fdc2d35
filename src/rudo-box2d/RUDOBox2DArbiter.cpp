/*
 * Turns a Box2D contact into plain fields and hands them to the two fixtures involved. Report
 * copies the world-space geometry and impulses, then calls HandleCollision on each side with the
 * same arbiter. The destructor tells the world to forget it.
 */
#include "rudo-box2d/RUDOBox2DArbiter.h"

#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DWorld.h"

RUDOBox2DArbiter::RUDOBox2DArbiter(RUDOBox2DWorld* world) : mWorld(world) { JB_RTTI_INIT(RUDOLuaObject); }

RUDOBox2DArbiter::~RUDOBox2DArbiter() {
    if (mWorld) mWorld->ForgetArbiter(this);
}

float RUDOBox2DArbiter::GetUnitsToMeters() const { return mWorld ? mWorld->GetUnitsToMeters() : 1.0f; }

void RUDOBox2DArbiter::Report(b2Contact* contact, uint32_t phase, const b2ContactImpulse* impulse) {
    mContact = contact;
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    const b2Manifold* manifold = contact->GetManifold();
    b2WorldManifold wm;
    // Initialize returns without writing when the manifold has no points, and fills only the first
    // point when there is one, so everything is zeroed beforehand.
    wm.normal.SetZero();
    wm.points[0].SetZero();
    wm.points[1].SetZero();
    wm.separations[0] = wm.separations[1] = 0.0f;
    wm.Initialize(manifold, a->GetBody()->GetTransform(), a->GetShape()->m_radius, b->GetBody()->GetTransform(),
                  b->GetShape()->m_radius);
    mContactNormal[0] = wm.normal.x;
    mContactNormal[1] = wm.normal.y;
    for (int i = 0; i < 2; ++i) {
        mContactPoints[i][0] = wm.points[i].x;
        mContactPoints[i][1] = wm.points[i].y;
        mContactSeparations[i] = wm.separations[i];
    }
    mContactPointCount = static_cast<uint32_t>(manifold->pointCount);
    if (phase == BEGIN) {
        mNormalImpulse = mTangentImpulse = 0.0f;
    } else if (phase == POST_SOLVE) {
        mNormalImpulse = mTangentImpulse = 0.0f;
        // Impulses are summed over the contact points: normal impulses 1.5 and 2 give 3.5.
        for (int32 i = 0; i < impulse->count && i < 2; ++i) {
            mNormalImpulse += impulse->normalImpulses[i];
            mTangentImpulse += impulse->tangentImpulses[i];
        }
    }
    RUDOBox2DFixture* fa = RUDOBox2DFixture::FromB2(a);
    RUDOBox2DFixture* fb = RUDOBox2DFixture::FromB2(b);
    // Set before each call, so a handler can tell which side it is being called for.
    mFromFixtureA = true;
    if (fa) fa->HandleCollision(phase, fb, this);
    mFromFixtureA = false;
    if (fb) fb->HandleCollision(phase, fa, this);
    // The contact pointer is held only while the handlers run.
    mContact = nullptr;
}
