#include "rudo-box2d/RUDOBox2DBody.h"

#include <cmath>

#include "rudo-box2d/RUDOBox2DFixture.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-sim/RUDOAttribute.h"
#include "rudo-sim/RUDOTransform.h"

RUDOBox2DBody::RUDOBox2DBody() { JB_RTTI_INIT(RUDOTransformBase); }

RUDOBox2DBody::~RUDOBox2DBody() {
    if (mBody) mBody->GetUserData().pointer = 0;
}

void RUDOBox2DBody::SetBody(b2Body* body) {
    mBody = body;
    if (body) body->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

void RUDOBox2DBody::Destroy() {
    if (mBody && mWorld) {
        // Box2D destroys the body's joints with it, but not the gears coupling them.
        mWorld->DestroyGearsOf(mBody, nullptr);
        mWorld->GetB2World()->DestroyBody(mBody);
    }
    mBody = nullptr;
    mWorld = nullptr;
}

namespace {

// A transform component × 1000, truncated toward zero (clamped so that a
// far-away body cannot overflow the integer).
int64_t MilliBox2D(float value) {
    double v = static_cast<double>(value) * 1000.0;
    if (!(v > -9.0e18)) return INT64_MIN;
    if (v > 9.0e18) return INT64_MAX;
    return static_cast<int64_t>(v);
}

// The transform as it is compared: (p.x, p.y, q.s, q.c), each as MilliBox2D.
void NoteTransformBox2D(const b2Transform& xf, int64_t out[4]) {
    out[0] = MilliBox2D(xf.p.x);
    out[1] = MilliBox2D(xf.p.y);
    out[2] = MilliBox2D(xf.q.s);
    out[3] = MilliBox2D(xf.q.c);
}

}  // namespace

void RUDOBox2DBody::RefreshTransform() {
    if (!mBody) return;
    const b2Transform& xf = mBody->GetTransform();
    // Scheduled already, the node would only note the transform: it is kept
    // as it is and noted when the next refresh needs the comparison.
    if (IsScheduleSettled()) {
        mUnnotedTransform = xf;
        mUnnoted = true;
        return;
    }
    if (mUnnoted) {
        NoteTransformBox2D(mUnnotedTransform, mTransformCache);
        mPublished = true;
        mUnnoted = false;
    }
    int64_t now[4];
    NoteTransformBox2D(xf, now);
    if (mPublished && now[0] == mTransformCache[0] && now[1] == mTransformCache[1] && now[2] == mTransformCache[2] &&
        now[3] == mTransformCache[3])
        return;
    for (int i = 0; i < 4; ++i) mTransformCache[i] = now[i];
    mPublished = true;
    ScheduleUpdate();
}

RUDOBox2DFixture* RUDOBox2DBody::AddFixture(const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    RUDOBox2DFixture* fixture = new RUDOBox2DFixture;
    // While the world is busy Box2D may not take a fixture: the wrapper
    // stays without one, and then without a world too, since the world
    // would never hear of its end.
    if (!mWorld || mWorld->IsLocked()) return fixture;
    fixture->SetFixture(mBody->CreateFixture(&def));
    fixture->mWorld = mWorld;
    mWorld->LuaRetain(fixture);
    return fixture;
}

void RUDOBox2DBody::Update() {
    if (!mBody) return;
    const b2Transform& xf = mBody->GetTransform();
    float inv = 1.0f / GetUnitsToMeters();
    float* m = mLocalToWorldMtx.m;
    m[0] = xf.q.c;
    m[1] = xf.q.s;
    m[3] = -xf.q.s;
    m[4] = xf.q.c;
    m[9] = xf.p.x * inv;
    m[10] = xf.p.y * inv;
    UpdateWorldToLocalMtx();
}

bool RUDOBox2DBody::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (mBody && RUDOAttribute::IsOwnedBy(attrID, RUDOTransform::GetTypeID())) {
        uint32_t index = RUDOAttribute::GetIndex(attrID);
        if (index == RUDOTransform::ATTR_X_LOC || index == RUDOTransform::ATTR_Y_LOC ||
            index == RUDOTransform::ATTR_Z_ROT) {
            float u = GetUnitsToMeters();
            b2Vec2 p = mBody->GetPosition();
            const b2Rot& q = mBody->GetTransform().q;
            float angle = std::atan2(q.s, q.c);
            float current = index == RUDOTransform::ATTR_X_LOC   ? p.x / u
                            : index == RUDOTransform::ATTR_Y_LOC ? p.y / u
                                                                 : angle * 180.0f / b2_pi;
            float value = RUDOAttribute::ApplyFloat(attr, current, op, RUDOAttribute::ATTR_READ_WRITE);
            if (op == RUDOAttribute::SET || op == RUDOAttribute::ADD) {
                // Box2D refuses to move a body while the world is busy.
                if (mWorld && !mWorld->IsLocked() && RUDOBox2DFinite(value)) {
                    if (index == RUDOTransform::ATTR_X_LOC) p.x = value * u;
                    else if (index == RUDOTransform::ATTR_Y_LOC) p.y = value * u;
                    else angle = value * b2_pi / 180.0f;
                    mBody->SetTransform(p, angle);
                }
            }
            return true;
        }
    }
    return RUDOTransformBase::ApplyAttrOp(attrID, attr, op);
}
