// RUDOBox2DBody: the script's handle on one Box2D body, and a transform
// node whose matrix is the body's position and rotation (script units).
// The world publishes each step's result (RefreshTransform, which
// schedules the node only when the transform changed by at least a
// thousandth, by truncation); the node's ATTR_X_LOC, ATTR_Y_LOC and
// ATTR_Z_ROT of RUDOTransform read and move the body.
//
// Attached bodies come from the world's AddBody; one made by "new" has no
// Box2D body and its methods report the missing-body error.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "rudo-box2d/RUDOBox2DPrim.h"
#include "rudo-sim/RUDOTransformBase.h"

class RUDOBox2DFixture;

class RUDOBox2DBody : public RUDOBox2DPrim, public virtual RUDOTransformBase {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOBox2DBody)
    enum : uint32_t { STATIC = b2_staticBody, KINEMATIC = b2_kinematicBody, DYNAMIC = b2_dynamicBody };

    RUDOBox2DBody();
    // A wrapper that goes before its Box2D body (all holds are dropped at
    // once when the runtime closes) unhooks itself from it.
    ~RUDOBox2DBody() override;

    // Takes the Box2D body; its user data points back here.
    void SetBody(b2Body* body);
    void Destroy() override;
    b2Body* GetBody() const { return mBody; }
    static RUDOBox2DBody* FromB2(b2Body* body) {
        return body ? reinterpret_cast<RUDOBox2DBody*>(body->GetUserData().pointer) : nullptr;
    }

    // Publishes the Box2D transform to the node when it changed.
    void RefreshTransform();

    // A fixture of `shape` with Box2D's default definition, held by the
    // world; without a Box2D fixture while the world is busy.
    RUDOBox2DFixture* AddFixture(const b2Shape& shape);

    // --- what scripts ask of the body (RUDOBox2DBodyOps.cpp) ------------------------------
    // Lengths in the world's units, angles in degrees; each refuses, with
    // the reason, what Box2D would assert on or cannot hold (a missing Box2D
    // body first of all) and leaves the body as it was.
    using Refusal = RUDOBox2DRefusal;

    // Shapes from points in the world's units: a fixture, or null and `why`.
    // A chain from `numbers` coordinates (the count the script gave, at least
    // four and even), open ends continued straight on or closed as a loop.
    RUDOBox2DFixture* AddChain(int numbers, const std::vector<b2Vec2>& points, bool loop, Refusal& why);
    RUDOBox2DFixture* AddCircle(float x, float y, float radius, Refusal& why);
    // One two-sided edge per pair of points, added in order (none when
    // refused); a trailing odd point is left out.
    Refusal AddEdges(const std::vector<b2Vec2>& points, std::vector<RUDOBox2DFixture*>& out);
    RUDOBox2DFixture* AddPolygon(const std::vector<b2Vec2>& points, Refusal& why);
    // The box between two corners (in either order), turned by `degrees`
    // about its centre.
    RUDOBox2DFixture* AddRect(float x0, float y0, float x1, float y1, float degrees, Refusal& why);

    Refusal ApplyAngularImpulse(float impulse, bool wake);
    Refusal ApplyForce(float fx, float fy, float px, float py, bool wake);
    Refusal ApplyLinearImpulse(float ix, float iy, float px, float py, bool wake);
    Refusal ApplyTorque(float torque, bool wake);

    // The bodies in contact with this one (touching only, when asked), in
    // Box2D's contact order; those without a wrapper are left out.
    Refusal GetContacts(bool touchingOnly, std::vector<RUDOBox2DBody*>& out) const;
    // Inertia about the origin, velocities, centres and position in units.
    float GetInertia() const;
    b2Vec2 GetLinearVelocity() const;
    b2Vec2 GetLocalCenter() const;
    b2Vec2 GetPosition() const;
    b2Vec2 GetWorldCenter() const;

    Refusal ResetMassData();
    Refusal SetActive(bool active);
    Refusal SetAngularDamping(float damping);
    Refusal SetAngularVelocity(float degreesPerSecond);
    Refusal SetFixedRotation(bool fixed);
    Refusal SetGravityScale(float scale);
    Refusal SetLinearDamping(float damping);
    Refusal SetLinearVelocity(float vx, float vy);
    // Mass, inertia about the origin and centre: each value not given
    // (null) keeps the body's own.
    Refusal SetMassData(const float* mass, const float* inertia, const float* centerX, const float* centerY);
    Refusal SetTransform(float x, float y, float degrees);
    Refusal SetType(uint32_t type);

    // --- node ------------------------------------------------------------------------------
    void BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) override {}
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override;

    b2Body* mBody = nullptr;
    // The transform last published (p.x, p.y, q.s, q.c), each × 1000 and
    // truncated; unset until the first publication.
    int64_t mTransformCache[4] = {0, 0, 0, 0};
    bool mPublished = false;
    // A refresh that found the node scheduled already keeps the transform
    // here instead of noting it: the next refresh that must compare notes
    // it first, so the cache says what it would have said.
    bool mUnnoted = false;
    b2Transform mUnnotedTransform;
};
