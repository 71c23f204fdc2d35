/*
 * Runs one Box2D world behind reference-counted wrappers: it adds bodies, steps the simulation,
 * answers box queries and defers destruction. Requests to destroy go onto one linked list per
 * kind, which DestroyPending empties once mBusy is 0 and Box2D is unlocked. Steps and queries
 * raise mBusy, so a request made from their callbacks waits until they finish. A live body carries
 * a Lua-side hold from AddBody, and a queued object carries a second hold that belongs to the
 * queue.
 */
#include "rudo-box2d/RUDOBox2DWorld.h"

#include "rudo-box2d/RUDOBox2DArbiter.h"
#include "rudo-box2d/RUDOBox2DBody.h"
#include "rudo-box2d/RUDOBox2DDebugDraw.h"
#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DJoint.h"
#include "jb-core/JBStrongPtr.h"
#include "rudo-lua/RUDOLogReport.h"
#include "rudo-sim/RUDOSetupWatch.h"

#include <initializer_list>

RUDOBox2DWorld::RUDOBox2DWorld() {
    JB_RTTI_INIT(RUDOAction, RUDODrawable);
    // Held natively from here; the Lua-side hold comes with the first
    // handler call (HoldArbiter), so that making a world binds nothing.
    mArbiterLink = new RUDOBox2DArbiter(this);
    mArbiterLink->Retain();
    mWorld = new b2World(b2Vec2(0.0f, 0.0f));
    mWorld->SetContactListener(mArbiterLink);
    // Box2D then calls SayGoodbye for the joints and fixtures it removes along with a body.
    mWorld->SetDestructionListener(this);
    mWorld->SetAllowSleeping(true);
    mDebugDraw = new RUDOBox2DDebugDraw();
    mWorld->SetDebugDraw(mDebugDraw);
}

RUDOBox2DWorld::~RUDOBox2DWorld() {
    // No contact events while everything goes.
    mWorld->SetContactListener(nullptr);
    // The list head is read afresh each time, because destroying a body unlinks it and would leave
    // a saved pointer dangling.
    while (b2Body* b = mWorld->GetBodyList()) {
        RUDOBox2DBody* body = RUDOBox2DBody::FromB2(b);
        if (!body) {
            // A gear joint refers to two other joints, so it has to go before DestroyBody takes
            // those with the body.
            DestroyGearsOf(b, nullptr);
            mWorld->DestroyBody(b);
            continue;
        }
        body->Destroy();
        LuaRelease(body);
    }
    // Objects queued during the last pass onto a list it had finished.
    for (RUDOBox2DPrim** list : {&mPendingFixtures, &mPendingJoints, &mPendingBodies}) {
        while (RUDOBox2DPrim* prim = *list) {
            *list = prim->mNextPending;
            // Only the queue's hold is given back here; the bodies are gone, and their fixtures
            // and joints went with them.
            prim->mNextPending = nullptr;
            prim->Release();
        }
    }
    // A script may keep the arbiter beyond the world: it must not read a
    // world that is gone.
    if (RUDOBox2DArbiter* arbiter = mArbiterLink) {
        arbiter->mWorld = nullptr;
        arbiter->mContact = nullptr;
        mArbiterLink = nullptr;
        mArbiter.Set(this, nullptr);
        arbiter->Release();
    }
    delete mWorld;
    mWorld = nullptr;
    delete mDebugDraw;
    mDebugDraw = nullptr;
}

// Drops the link without a Release and unhooks the listener, so later steps report no contacts to
// this arbiter. An arbiter that is not the linked one changes nothing.
void RUDOBox2DWorld::ForgetArbiter(RUDOBox2DArbiter* arbiter) {
    if (arbiter != mArbiterLink) return;
    mArbiterLink = nullptr;
    if (mWorld) mWorld->SetContactListener(nullptr);
}

void RUDOBox2DWorld::HoldArbiter() {
    if (mArbiterLink && !mArbiter) mArbiter.Set(this, mArbiterLink);
}

// The hold keeps the world alive if a callback drops the last other reference. Sections nest, so
// each call needs its own EndBusy.
void RUDOBox2DWorld::BeginBusy() {
    Retain();
    ++mBusy;
}

void RUDOBox2DWorld::EndBusy() {
    // Only the outermost section runs the queue: going from 2 to 1 leaves it waiting, from 1 to 0
    // empties it. Release comes last, as it may free the world.
    if (--mBusy == 0) DestroyPending();
    Release();
}

void RUDOBox2DWorld::OnUpdate(double step) {
    // A step from inside the world's own step (a handler calling
    // "forceUpdate") would re-enter Box2D's solver.
    if (IsLocked()) return;
    BeginBusy();
    for (b2Joint* j = mWorld->GetJointList(); j; j = j->GetNext())
        if (RUDOBox2DJoint* joint = RUDOBox2DJoint::FromB2(j)) joint->BeforeStep();
    mWorld->Step(static_cast<float>(step), static_cast<int32>(mVelocityIterations),
                 static_cast<int32>(mPositionIterations));
    // Lowered by hand instead of through EndBusy, so that the hold lasts until the transform loop
    // below is done.
    --mBusy;
    DestroyPending();
    for (b2Body* b = mWorld->GetBodyList(); b; b = b->GetNext()) {
        // Static, sleeping and disabled bodies are not moved by the step, so their transforms need
        // no refresh.
        if (b->IsAwake() && b->IsEnabled() && b->GetType() != b2_staticBody) {
            if (RUDOBox2DBody* body = RUDOBox2DBody::FromB2(b)) body->RefreshTransform();
        }
    }
    Release();
}

void RUDOBox2DWorld::SayGoodbye(b2Joint* b) {
    RUDOBox2DJoint* joint = RUDOBox2DJoint::FromB2(b);
    // A wrapper without a world is already detached; stopping here keeps its Lua-side hold from
    // being released twice.
    if (!joint || !joint->mWorld) return;
    joint->Clear();
    LuaRelease(joint);
}

void RUDOBox2DWorld::SayGoodbye(b2Fixture* b) {
    RUDOBox2DFixture* fixture = RUDOBox2DFixture::FromB2(b);
    if (!fixture || !fixture->mWorld) return;
    fixture->Clear();
    LuaRelease(fixture);
}

RUDOBox2DRefusal RUDOBox2DWorld::CheckNewBody(uint32_t type, float x, float y) const {
    if (IsLocked()) return RUDOBox2DRefusal::LOCKED;
    // The products are tested, not the inputs, since a large finite coordinate can overflow to
    // infinity when scaled. Type 3 is refused, as b2_dynamicBody is 2.
    if (type > b2_dynamicBody || !RUDOBox2DFinite(x * mUnitsToMeters, y * mUnitsToMeters))
        return RUDOBox2DRefusal::BAD_VALUE;
    return RUDOBox2DRefusal::NONE;
}

// Does not test the type or position; CheckNewBody does that. With a factor of 0.01, x = 200
// becomes 2 metres. A null wrapper gets a plain RUDOBox2DBody.
RUDOBox2DBody* RUDOBox2DWorld::AddBody(uint32_t type, float x, float y, RUDOBox2DBody* wrapper) {
    if (IsLocked()) {
        JBStrongPtr<RUDOBox2DBody> unused(wrapper);  // freed as it goes
        return nullptr;
    }
    b2BodyDef def;
    def.type = static_cast<b2BodyType>(type);
    def.position.Set(x * mUnitsToMeters, y * mUnitsToMeters);
    RUDOBox2DBody* body = wrapper ? wrapper : new RUDOBox2DBody;
    body->SetBody(mWorld->CreateBody(&def));
    body->mWorld = this;
    LuaRetain(body);
    if (!mStartWatched && !IsActive()) {
        mStartWatched = true;
        RUDOSetupWatch::Watch(this, this,
                              [](void* self) { return static_cast<RUDOBox2DWorld*>(self)->CheckStarted(); });
    }
    return body;
}

// False while there are no bodies; true once the world is active or the warning has been logged.
bool RUDOBox2DWorld::CheckStarted() {
    if (IsActive()) return true;
    const int bodies = mWorld ? mWorld->GetBodyCount() : 0;
    if (bodies == 0) return false;
    RUDOLogReporter::LogF(nullptr, LOG_WARNING,
                          "RUDOBox2DWorld: %d %s, but the world was never started, so nothing moves: call "
                          "world:start()\n",
                          bodies, bodies == 1 ? "body" : "bodies");
    return true;
}

void RUDOBox2DWorld::SetGravity(float gx, float gy) { mWorld->SetGravity(b2Vec2(gx * mUnitsToMeters, gy * mUnitsToMeters)); }

void RUDOBox2DWorld::ScheduleDestruction(RUDOBox2DBody* body) {
    if (!body->mDestroyPending) {
        body->mNextPending = mPendingBodies;
        mPendingBodies = body;
        body->mDestroyPending = true;
        // The world's hold keeps the body until the pass; the queue adds
        // its own so that a body the pass finds detached already is safe.
        body->Retain();
    }
    // Outside a busy section or step this destroys at once, so the body may already be detached on
    // return.
    DestroyPending();
}

void RUDOBox2DWorld::ScheduleDestruction(RUDOBox2DFixture* fixture) {
    if (fixture->mWorld && !fixture->mDestroyPending) {
        fixture->mNextPending = mPendingFixtures;
        mPendingFixtures = fixture;
        fixture->mDestroyPending = true;
        fixture->Retain();
    }
    DestroyPending();
}

namespace {

RUDOBox2DPrim* TakePendingBox2D(RUDOBox2DPrim*& list) {
    RUDOBox2DPrim* prim = list;
    if (prim) {
        list = prim->mNextPending;
        // Unlinked before the caller destroys it, so the list stays valid if Destroy queues more
        // objects.
        prim->mNextPending = nullptr;
    }
    return prim;
}

}  // namespace

void RUDOBox2DWorld::DestroyPending() {
    if (mBusy > 0 || mWorld->IsLocked()) return;
    // Raising mBusy makes a nested DestroyPending return at once, leaving this pass to pick up the
    // new entries.
    BeginBusy();
    while (RUDOBox2DPrim* prim = TakePendingBox2D(mPendingFixtures)) {
        // An object detached since it was queued skips Destroy and gives back only the queue's
        // hold.
        if (prim->mWorld) {
            prim->Destroy();
            LuaRelease(prim);
        }
        prim->Release();
    }
    while (RUDOBox2DPrim* prim = TakePendingBox2D(mPendingJoints)) {
        if (prim->mWorld) {
            prim->Destroy();
            LuaRelease(prim);
        }
        prim->Release();
    }
    while (RUDOBox2DPrim* prim = TakePendingBox2D(mPendingBodies)) {
        // A body of another world, or one already gone with its world,
        // has nothing here to destroy.
        if (prim->mWorld == this) {
            prim->Destroy();
            LuaRelease(prim);
        }
        prim->Release();
    }
    // EndBusy would call DestroyPending again at 0 and recurse without end, so the count is
    // lowered directly.
    --mBusy;
    Release();
}

void RUDOBox2DWorld::QueryAABB(float x1, float y1, float x2, float y2, b2QueryCallback& query) {
    const float u = GetUnitsToMeters();
    b2AABB box;
    box.lowerBound.Set(x1 * u, y1 * u);
    box.upperBound.Set(x2 * u, y2 * u);
    // A corner that is not finite after scaling ends the query with no callback made.
    if (!RUDOBox2DFinite(box.lowerBound.x, box.lowerBound.y, box.upperBound.x, box.upperBound.y)) return;
    BeginBusy();
    mWorld->QueryAABB(&query, box);
    EndBusy();
}
