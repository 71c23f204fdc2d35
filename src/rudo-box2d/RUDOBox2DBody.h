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

    // --- node ------------------------------------------------------------------------------
    void BuildLocalToWorldMtx(JBMetaAffine3D<float>& out) override {}
    bool ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) override;
    void Update() override;

    b2Body* mBody = nullptr;
    // The transform last published (p.x, p.y, q.s, q.c), each × 1000 and
    // truncated; unset until the first publication.
    int64_t mTransformCache[4] = {0, 0, 0, 0};
    bool mPublished = false;
};
