// RUDOBox2DWorld: one Box2D world, as an action of the simulation. Once
// started, each step advances the Box2D world, then destroys what scripts
// destroyed meanwhile, then publishes the moved bodies to their nodes.
//
//     world->SetGravity(0, -10);            // script units
//     RUDOBox2DBody* body = world->AddBody(b2_dynamicBody, 0, 5);
//     world->OnUpdate(1.0 / 60);
//
// The world holds every body, fixture and joint made through it, and its
// arbiter (the contact listener). Destruction is late: "destroy" queues the
// object, and the pass runs at once unless the world is busy, else when the
// busy section ends.
//
// Busy: stepping (Box2D's own lock), running the destruction pass (Box2D
// reports end-contact events from inside it) or running a query or ray cast
// (Box2D walks its tree while scripts' callbacks run). While busy, methods
// that would change the world's structure are refused with the lock message
// and destruction waits; Box2D would otherwise assert or walk freed memory.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

#include "rudo-box2d/RUDOBox2DPrim.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDOAction.h"

class RUDOBox2DArbiter;
class RUDOBox2DBody;
class RUDOBox2DDebugDraw;
class RUDOBox2DFixture;
class RUDOBox2DJoint;
class RUDOBox2DDistanceJoint;
class RUDOBox2DFrictionJoint;
class RUDOBox2DGearJoint;
class RUDOBox2DMotorJoint;
class RUDOBox2DMouseJoint;
class RUDOBox2DPrismaticJoint;
class RUDOBox2DPulleyJoint;
class RUDOBox2DRevoluteJoint;
class RUDOBox2DRopeJoint;
class RUDOBox2DWeldJoint;
class RUDOBox2DWheelJoint;

class RUDOBox2DWorld : public RUDOAction, public RUDODrawable, public b2DestructionListener {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOBox2DWorld)

    enum : uint32_t {
        DEBUG_DRAW_SHAPES = b2Draw::e_shapeBit,
        DEBUG_DRAW_JOINTS = b2Draw::e_jointBit,
        DEBUG_DRAW_BOUNDS = b2Draw::e_aabbBit,
        DEBUG_DRAW_PAIRS = b2Draw::e_pairBit,
        DEBUG_DRAW_CENTERS = b2Draw::e_centerOfMassBit,
        DEBUG_DRAW_DEFAULT = DEBUG_DRAW_SHAPES | DEBUG_DRAW_JOINTS | DEBUG_DRAW_CENTERS,
    };

    RUDOBox2DWorld();
    ~RUDOBox2DWorld() override;

    // --- action ----------------------------------------------------------------------------
    bool IsDone() override { return false; }
    // The world step (see the file comment); refused while busy.
    void OnUpdate(double step) override;

    // --- drawable: Box2D's debug picture (RUDOBox2DDebugDraw.cpp) ------------------------------
    void Draw(int32_t subPrimID) override;
    void CaptureRenderTable() override;

    // --- destruction listener ---------------------------------------------------------------
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    // --- factories --------------------------------------------------------------------------
    // A body of Box2D type `type` at (x, y) in script units; null while busy.
    // `wrapper` (a new one, of any body class) takes the Box2D body; without
    // it a plain RUDOBox2DBody is made.
    RUDOBox2DBody* AddBody(uint32_t type, float x, float y, RUDOBox2DBody* wrapper = nullptr);
    // Why such a body cannot be added now: LOCKED while busy, BAD_VALUE for
    // a type Box2D does not know or a position that is not finite in
    // metres (Box2D asserts on both); NONE when it can.
    RUDOBox2DRefusal CheckNewBody(uint32_t type, float x, float y) const;
    // After a simulation step while the world is watched (from its first
    // body on): true once it has been started, or once it has said, with
    // bodies and never started, that nothing of it moves.
    bool CheckStarted();

    // --- joints (RUDOBox2DWorldJoints.cpp) ------------------------------------------------------
    // Gives `joint` (a new wrapper) the Box2D joint of `def`, which must be
    // one Box2D accepts; the joint holds its bodies (a gear joint none), the
    // world holds the joint. Returns the joint.
    RUDOBox2DJoint* AttachJoint(RUDOBox2DJoint* joint, const b2JointDef& def);
    // Destroys every gear joint that couples `joint` or a joint of `body`
    // (either may be null): a Box2D gear keeps reading the joints it couples.
    void DestroyGearsOf(b2Body* body, b2Joint* joint);

    // --- joint factories (RUDOBox2DWorldJointFactories.cpp) ------------------------------------
    // A new joint between two bodies of this world, attached, or null and
    // `why`: refused in a locked world, for a body without its Box2D body,
    // of another world or twice the same, and for values Box2D would assert
    // on. Points and lengths in the world's units, axes as given;
    // `collide`: whether the two bodies still collide with each other.
    using Refusal = RUDOBox2DRefusal;
    RUDOBox2DDistanceJoint* AddDistanceJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchorA, b2Vec2 anchorB,
                                             float frequency, float ratio, bool collide, Refusal& why);
    RUDOBox2DFrictionJoint* AddFrictionJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor, float maxForce,
                                             float maxTorque, bool collide, Refusal& why);
    // A gear between two revolute or prismatic joints of this world.
    RUDOBox2DGearJoint* AddGearJoint(RUDOBox2DJoint* a, RUDOBox2DJoint* b, float ratio, bool collide, Refusal& why);
    RUDOBox2DMotorJoint* AddMotorJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, bool collide, Refusal& why);
    RUDOBox2DMouseJoint* AddMouseJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 target, float maxForce,
                                       float frequency, float ratio, bool collide, Refusal& why);
    RUDOBox2DPrismaticJoint* AddPrismaticJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor, b2Vec2 axis,
                                               bool collide, Refusal& why);
    RUDOBox2DPulleyJoint* AddPulleyJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 groundA, b2Vec2 groundB,
                                         b2Vec2 anchorA, b2Vec2 anchorB, float ratio, float lengthA, float lengthB,
                                         bool collide, Refusal& why);
    RUDOBox2DRevoluteJoint* AddRevoluteJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor, bool collide,
                                             Refusal& why);
    // The anchors in each body's own frame; the bodies do not collide.
    RUDOBox2DRevoluteJoint* AddRevoluteJointLocal(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 localA, b2Vec2 localB,
                                                  Refusal& why);
    RUDOBox2DRopeJoint* AddRopeJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, float maxLength, b2Vec2 anchorA,
                                     b2Vec2 anchorB, bool collide, Refusal& why);
    RUDOBox2DWeldJoint* AddWeldJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor, float frequency, float ratio,
                                     bool collide, Refusal& why);
    RUDOBox2DWheelJoint* AddWheelJoint(RUDOBox2DBody* a, RUDOBox2DBody* b, b2Vec2 anchor, b2Vec2 axis, bool collide,
                                       Refusal& why);

    // --- deferred destruction ---------------------------------------------------------------
    void ScheduleDestruction(RUDOBox2DBody* body);
    void ScheduleDestruction(RUDOBox2DFixture* fixture);
    void ScheduleDestruction(RUDOBox2DJoint* joint);
    void DestroyPending();

    // --- busy sections ----------------------------------------------------------------------
    // Whether structural changes must wait or be refused now.
    bool IsLocked() const { return mBusy > 0 || (mWorld && mWorld->IsLocked()); }
    // A section during which the world is busy; the pass that waited runs
    // when the outermost one ends. The world is retained for its length.
    void BeginBusy();
    void EndBusy();
    // Calls `query` for each fixture whose box meets the box between the
    // two corners (world units), in a busy section; nothing for a box that
    // is not finite in meters.
    void QueryAABB(float x1, float y1, float x2, float y2, b2QueryCallback& query);

    // --- settings ---------------------------------------------------------------------------
    float GetUnitsToMeters() const { return mUnitsToMeters; }
    void SetUnitsToMeters(float u) { mUnitsToMeters = u; }
    void SetGravity(float gx, float gy);
    b2World* GetB2World() const { return mWorld; }
    RUDOBox2DArbiter* GetArbiter() const { return mArbiterLink; }
    // The world's Lua-side hold on its arbiter, taken when a script first
    // receives it: from then on the arbiter's userdata lives with the world's.
    void HoldArbiter();
    // The arbiter is going: no more contact events.
    void ForgetArbiter(RUDOBox2DArbiter* arbiter);

    // --- fields ---------------------------------------------------------------------------
    b2World* mWorld = nullptr;
    bool mStartWatched = false;
    RUDOLuaSharedPtr<RUDOBox2DArbiter> mArbiter;
    RUDOBox2DArbiter* mArbiterLink = nullptr;  // null once the arbiter is gone
    float mUnitsToMeters = 1.0f;
    uint32_t mVelocityIterations = 10;
    uint32_t mPositionIterations = 10;
    // Kept for scripts to read back; Box2D sleeps by its own fixed thresholds.
    float mLinearSleepTolerance = b2_linearSleepTolerance;
    float mAngularSleepTolerance = b2_angularSleepTolerance;
    float mTimeToSleep = b2_timeToSleep;
    uint32_t mDebugDrawFlags = DEBUG_DRAW_DEFAULT;
    RUDOBox2DDebugDraw* mDebugDraw = nullptr;
    int32_t mBusy = 0;
    RUDOBox2DPrim* mPendingFixtures = nullptr;
    RUDOBox2DPrim* mPendingJoints = nullptr;
    RUDOBox2DPrim* mPendingBodies = nullptr;
};

inline float RUDOBox2DPrim::GetUnitsToMeters() const { return mWorld ? mWorld->GetUnitsToMeters() : 1.0f; }
