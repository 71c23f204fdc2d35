// Every behaviour's output for a table of agent and target states, beside
// the same formulas written out in Python (steer_oracle.py, shapely for
// the paths): hand-picked edge cases (coincident agents, bodies at rest,
// the boundaries of tolerances and radii) and pseudo-random states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SteerTestSupport.h"
#include "rudo-sim/RUDOTransform.h"
#include "rudo-steer/RUDOSteerBehaviourAvoid.h"
#include "rudo-steer/RUDOSteerBehaviourConstant.h"
#include "rudo-steer/RUDOSteerBehaviourFlock.h"
#include "rudo-steer/RUDOSteerBehaviourOrient.h"
#include "rudo-steer/RUDOSteerBehaviourTargets.h"
#include "rudo-steer/RUDOSteerPath.h"
#include "rudo-steer/RUDOSteerRay.h"

namespace {

using V = JBMetaVec3D<float>;

// One agent/target state: the fields each kind reads (the others stay).
struct OracleCase {
    // Picks the branch in Engine and must match one of its names; an unknown kind gives an empty
    // answer, which the test's size check reports.
    std::string kind;
    double step = 1.0 / 60;
    V loc{0, 0, 0}, vel{0, 0, 0};
    float rot = 0, w = 0, radius = 1;
    float lim[4] = {100, 100, 10, 10};  // max linear speed, angular speed, linear acc, angular acc
    V target{0, 0, 0}, tvel{0, 0, 0};
    // Several kinds share these: tol and decel are distances for arrive but angles for reach, face
    // and wander, and ttt also serves match.
    float ttt = 1, tol = 10, decel = 100, maxpred = 0.5f, decay = 1, orient = 0;
    // The offset is a distance along the path for pathfollow and the circle's offset for wander.
    float offset = 1, wradius = 1, worient = 0;
    bool face = false, loop = false;
    // Bits of RUDOSteerBehaviourConstant's MODE_ values, which may be combined.
    uint32_t modes = 0;
    V lv{0, 0, 0}, la{0, 0, 0};
    float ls = 0, av = 0, aa = 0, as = 0, dist = 1;
    struct Neighbor {
        V loc, vel;
        float radius;
    };
    std::vector<Neighbor> nb;
    std::vector<V> points;
    // What one ray meets; point and normal count only when hit is true.
    struct Hit {
        bool hit;
        V point, normal;
    };
    std::vector<Hit> hits;
};

std::string VecJson(const V& v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "[%.9g,%.9g,%.9g]", v.x, v.y, v.z);
    return buf;
}

// Writes a case as one JSON object without a line break, because the Python side gets one case per
// line. The same text labels a failing case in the test's trace, so it can be replayed alone. A
// field added to OracleCase must be added here too, or Python will not know of it.
std::string CaseJson(const OracleCase& c) {
    std::ostringstream o;
    // Nine digits are enough to carry a float over without loss; step is a double and is rounded
    // slightly, far below the test's tolerance.
    o.precision(9);
    o << "{\"kind\":\"" << c.kind << "\",\"step\":" << c.step << ",\"loc\":" << VecJson(c.loc)
      << ",\"vel\":" << VecJson(c.vel) << ",\"rot\":" << c.rot << ",\"w\":" << c.w << ",\"radius\":" << c.radius
      << ",\"lim\":[" << c.lim[0] << "," << c.lim[1] << "," << c.lim[2] << "," << c.lim[3] << "]"
      << ",\"target\":" << VecJson(c.target) << ",\"tvel\":" << VecJson(c.tvel) << ",\"ttt\":" << c.ttt
      << ",\"tol\":" << c.tol << ",\"decel\":" << c.decel << ",\"maxpred\":" << c.maxpred << ",\"decay\":" << c.decay
      << ",\"orient\":" << c.orient << ",\"offset\":" << c.offset << ",\"wradius\":" << c.wradius
      << ",\"worient\":" << c.worient << ",\"face\":" << (c.face ? "true" : "false")
      << ",\"loop\":" << (c.loop ? "true" : "false") << ",\"modes\":" << c.modes << ",\"lv\":" << VecJson(c.lv)
      << ",\"la\":" << VecJson(c.la) << ",\"ls\":" << c.ls << ",\"av\":" << c.av << ",\"aa\":" << c.aa
      << ",\"as\":" << c.as << ",\"dist\":" << c.dist << ",\"nb\":[";
    for (size_t i = 0; i < c.nb.size(); ++i) {
        const auto& n = c.nb[i];
        // A neighbour is seven plain numbers in a fixed order: location, velocity, radius. The
        // reader depends on that order.
        o << (i ? "," : "") << "[" << n.loc.x << "," << n.loc.y << "," << n.loc.z << "," << n.vel.x << "," << n.vel.y
          << "," << n.vel.z << "," << n.radius << "]";
    }
    o << "],\"points\":[";
    for (size_t i = 0; i < c.points.size(); ++i) o << (i ? "," : "") << VecJson(c.points[i]);
    o << "],\"hits\":[";
    for (size_t i = 0; i < c.hits.size(); ++i) {
        const auto& h = c.hits[i];
        // The flag goes out as 1 or 0 here, so that a hit is a row of seven numbers, unlike face
        // and loop, which are true or false.
        o << (i ? "," : "") << "[" << (h.hit ? 1 : 0) << "," << h.point.x << "," << h.point.y << "," << h.point.z
          << "," << h.normal.x << "," << h.normal.y << "," << h.normal.z << "]";
    }
    o << "]}";
    return o.str();
}

// Lays out one ray per hit; the cast answers each ray with its hit.
class ListSteerRays : public RUDOSteerRayConfiguration {
public:
    ListSteerRays() { JB_RTTI_INIT(RUDOSteerRayConfiguration); }
    // Leaves the rays as Engine laid them out; nothing is computed from the controller.
    bool UpdateRays(RUDOSteerController*) override { return true; }
};
class ListSteerRayCast : public RUDOSteerRayCast {
public:
    ListSteerRayCast() { JB_RTTI_INIT(RUDOSteerRayCast); }
    bool FindCollision(RUDOSteerRayCollision& out, RUDOSteerController*, const RUDOSteerRay& ray) override {
        // The ray's length is used as an index into the hits, not as a distance: Engine stores i
        // in ray i. Small whole numbers are exact in a float, and at() throws if a ray has no hit
        // entry.
        const OracleCase::Hit& h = mHits->at(static_cast<size_t>(ray.mLength));
        // A miss leaves out untouched.
        if (!h.hit) return false;
        out.mPoint = h.point;
        out.mNormal = h.normal;
        return true;
    }
    // Borrowed from the case being run and set by Engine before any ray is cast; the case must
    // outlive the calculation.
    const std::vector<OracleCase::Hit>* mHits = nullptr;
};

class SteerOracleTest : public SteerLuaTest {
protected:
    void SetUp() override {
        SteerLuaTest::SetUp();
        // The base fixture does not register the transform, which Engine uses as the target of
        // seek, flee, arrive and face.
        RUDORegisterLuaClasses<RUDOTransform>();
    }

    // The engine's answer: [ok, x, y, z, angular].
    std::vector<double> Engine(const OracleCase& c) {
        // Each call builds the whole scene anew, one behaviour and every helper it might need,
        // asks for a single answer and lets everything go, so no state passes from case to case.
        // The extra reference keeps the controller alive until the answer is copied out.
        auto* self = new RecordSteerController;
        self->Retain();
        self->mLoc = c.loc;
        self->mVelocity = c.vel;
        self->mRot = c.rot;
        self->mAngularVelocity = c.w;
        self->mRadius = c.radius;
        RUDOSteerLimiter* lim = self->GetLimiter();
        lim->mMaxLinearSpeed = c.lim[0];
        lim->mMaxAngularSpeed = c.lim[1];
        lim->mMaxLinearAcceleration = c.lim[2];
        lim->mMaxAngularAcceleration = c.lim[3];

        auto* target = new RUDOTransform;
        target->SetLoc(c.target.x, c.target.y, c.target.z);
        // No simulation runs here to bring the transform up to date, so it is done by hand after
        // the location is set.
        target->ForceUpdate();
        // Stands at the same place as the transform but has a velocity as well, for the kinds that
        // aim at a moving controller: pursue, evade and match.
        auto* other = new RecordSteerController;
        other->mLoc = c.target;
        other->mVelocity = c.tvel;
        std::vector<RecordSteerController*> neighbors;
        auto* proximity = new ListSteerProximity;
        for (const auto& n : c.nb) {
            auto* r = new RecordSteerController;
            // The proximity's list does not hold its entries, so this reference keeps each
            // neighbour alive until the end of the call.
            r->Retain();
            r->mLoc = n.loc;
            r->mVelocity = n.vel;
            r->mRadius = n.radius;
            neighbors.push_back(r);
            proximity->mNeighbors.push_back(r);
        }
        auto* path = new RUDOSteerLinePath;
        // The number of points is given before they are set by index.
        path->ReservePoints(static_cast<uint32_t>(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i) path->SetPoint(static_cast<uint32_t>(i), c.points[i]);
        path->SetLoop(c.loop);
        auto* rays = new ListSteerRays;
        auto* cast = new ListSteerRayCast;
        cast->mHits = &c.hits;
        rays->mRays.resize(c.hits.size());
        // This is the index that ListSteerRayCast reads back to find the hit for the ray.
        for (size_t i = 0; i < c.hits.size(); ++i) rays->mRays[i].mLength = static_cast<float>(i);

        RUDOSteerBehaviour* b = nullptr;
        const std::string& k = c.kind;
        if (k == "seek") {
            auto* x = new RUDOSteerBehaviourSeek;
            x->mTarget.Set(x, target);
            b = x;
        } else if (k == "flee") {
            auto* x = new RUDOSteerBehaviourFlee;
            x->mTarget.Set(x, target);
            b = x;
        } else if (k == "arrive") {
            auto* x = new RUDOSteerBehaviourArrive;
            x->mTarget.Set(x, target);
            x->mTimeToTarget = c.ttt;
            x->mArrivalTolerance = c.tol;
            x->mDecelerationRadius = c.decel;
            b = x;
        } else if (k == "pursue") {
            auto* x = new RUDOSteerBehaviourPursue;
            x->mTargetController.Set(x, other);
            x->mMaxPredictionTime = c.maxpred;
            b = x;
        } else if (k == "evade") {
            auto* x = new RUDOSteerBehaviourEvade;
            x->mTarget.Set(x, other);
            x->mMaxPredictionTime = c.maxpred;
            b = x;
        } else if (k == "match") {
            auto* x = new RUDOSteerBehaviourMatchVelocity;
            x->mTarget.Set(x, other);
            x->mTimeToTarget = c.ttt;
            b = x;
        } else if (k == "separation") {
            auto* x = new RUDOSteerBehaviourSeparation;
            x->mProximity.Set(x, proximity);
            x->mDecayCoefficient = c.decay;
            b = x;
        } else if (k == "cohesion") {
            auto* x = new RUDOSteerBehaviourCohesion;
            x->mProximity.Set(x, proximity);
            b = x;
        } else if (k == "alignment") {
            auto* x = new RUDOSteerBehaviourAlignment;
            x->mProximity.Set(x, proximity);
            b = x;
        } else if (k == "avoid") {
            auto* x = new RUDOSteerBehaviourCollisionAvoidance;
            x->mProximity.Set(x, proximity);
            b = x;
        } else if (k == "reach" || k == "face" || k == "wander") {
            // Face and wander are also orientation behaviours, so the branches set only what is
            // their own, and the four shared fields are filled in once below through the base
            // pointer.
            RUDOSteerBehaviourReachOrientation* x;
            if (k == "reach") {
                x = new RUDOSteerBehaviourReachOrientation;
            } else if (k == "face") {
                auto* f = new RUDOSteerBehaviourFace;
                f->mTarget.Set(f, target);
                x = f;
            } else {
                auto* wd = new RUDOSteerBehaviourWander;
                // The rate is not written to the JSON, so it is fixed at zero and the wander
                // orientation comes from the case alone.
                wd->mWanderRate = 0;
                wd->mWanderOffset = c.offset;
                wd->mWanderRadius = c.wradius;
                wd->mWanderOrientation = c.worient;
                wd->mFaceEnabled = c.face;
                x = wd;
            }
            x->mTargetOrientation = c.orient;
            x->mAlignmentTolerance = c.tol;
            x->mTimeToTarget = c.ttt;
            x->mDecelerationRadius = c.decel;
            b = x;
        } else if (k == "constant") {
            auto* x = new RUDOSteerBehaviourConstant;
            x->mModes = c.modes;
            x->mLinearVelocity = c.lv;
            x->mLinearAcceleration = c.la;
            x->mLinearSpeed = c.ls;
            x->mAngularVelocity = c.av;
            x->mAngularAcceleration = c.aa;
            x->mAngularSpeed = c.as;
            b = x;
        } else if (k == "pathfollow") {
            auto* x = new RUDOSteerBehaviourPathFollow;
            x->mPath.Set(x, path);
            x->mPathOffset = c.offset;
            b = x;
        } else if (k == "rayavoid") {
            auto* x = new RUDOSteerBehaviourRaycastObstacleAvoidance;
            x->mRayCast.Set(x, cast);
            x->mRayConfiguration.Set(x, rays);
            x->mDistanceFromBoundary = c.dist;
            b = x;
        }
        std::vector<double> result;
        if (b) {
            // The behaviour is placed in the controller's tree so that it has an agent to steer,
            // but it is then asked directly, so no blending with other behaviours enters the
            // answer.
            self->AffirmRoot()->PushBehaviour(b);
            RUDOSteerOutput out;
            bool ok = b->CalculateSteering(out, 1.0, c.step);
            // Five numbers are returned even when the answer is false; the test then ignores the
            // last four.
            result = {ok ? 1.0 : 0.0, out.mLinear.x, out.mLinear.y, out.mLinear.z, out.mAngular};
        }
        // Unused helpers are let go by the runtime; the tree goes with its controller.
        for (RUDOLuaObject* o : std::initializer_list<RUDOLuaObject*>{target, other, proximity, path, rays, cast}) {
            o->Retain();
            o->Release();
        }
        // The controller goes before the neighbours, because the proximity in its tree may still
        // list them by bare pointer.
        self->Release();
        for (auto* r : neighbors) r->Release();
        return result;
    }
};

// A small generator of its own, so the table is the same on every run.
struct CaseRandom {
    uint32_t s = 12345;
    // The state wraps at 32 bits. Its top 24 bits fit a float exactly and are divided by 2 to the
    // 24th to give a fraction from 0 up to just under 1. The first call turns 12345 into 87628868,
    // a fraction of about 0.0204, so Next(0.005, 0.1) gives about 0.0069.
    float Next(float lo, float hi) {
        s = s * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(s >> 8) / 16777216.0f;
    }
    // Braces evaluate from left to right, so x is drawn before y with any compiler. With z at zero
    // the random states stay in the plane.
    V Vec(float r) { return {Next(-r, r), Next(-r, r), 0.0f}; }
};

// Lists the hand-picked states first, then 40 rounds over 16 kinds, 640 random ones. The order
// matters, since the test pairs answer i with case i.
std::vector<OracleCase> MakeCases() {
    std::vector<OracleCase> cases;
    // Takes a copy, so c can be edited on for the next case. Fields keep their last value until c
    // is reset to a fresh OracleCase, and many cases below rely on that: reordering them changes
    // what they test.
    auto add = [&](OracleCase c) { cases.push_back(std::move(c)); };
    OracleCase c;
    // Hand-picked states.
    c.kind = "seek";
    c.target = {3, 4, 0};
    add(c);
    c.target = {0, 0, 0};  // on the body: zero
    add(c);
    // The target is still on the body from the case above, so flee first meets the coincident
    // state.
    c.kind = "flee";
    add(c);
    c.target = {-1, 0, 0};
    add(c);
    c = OracleCase{};
    c.kind = "arrive";
    c.target = {10, 0, 0};  // exactly at the tolerance, at rest
    add(c);
    c.vel = {0.05f, 0.02f, 0};  // at the tolerance, moving
    add(c);
    c.vel = {0, 0, 0};
    c.target = {60, 0, 0};  // half the deceleration radius
    c.step = 1;
    // Raised so that the usual limit of 10 does not cap the answer and hide the speed being worked
    // out.
    c.lim[2] = 1000;
    add(c);
    // Less the tolerance of 10 this leaves 100, exactly the deceleration radius, just as 60 left
    // 50, half of it.
    c.target = {110, 0, 0};
    add(c);
    c.target = {300, 40, 0};
    add(c);
    c.ttt = 0;  // before any setup: one step
    add(c);
    c.lim[0] = 0;  // no speed allowed
    add(c);
    c = OracleCase{};
    c.kind = "pursue";
    c.target = {10, 0, 0};
    add(c);  // at rest: the full prediction time
    c.vel = {40, 0, 0};
    add(c);
    c.vel = {0, 3, 0};
    add(c);
    c.kind = "evade";
    add(c);
    c.vel = {0, 0, 0};
    add(c);
    c = OracleCase{};
    c.kind = "match";
    c.tvel = {4, 0, 0};
    add(c);
    c.vel = {4, 0, 0};
    add(c);
    // The wanted change is now (36, 30), far over the acceleration limit of 10.
    c.tvel = {40, 30, 0};
    c.ttt = 0;
    add(c);
    c = OracleCase{};
    c.kind = "separation";
    add(c);  // no neighbours
    c.nb = {{{1, 0, 0}, {0, 0, 0}, 1}};
    add(c);
    c.nb = {{{2, 0, 0}, {0, 0, 0}, 1}};
    add(c);
    // Equal neighbours on opposite sides, whose pushes cancel.
    c.nb = {{{2, 0, 0}, {0, 0, 0}, 1}, {{-2, 0, 0}, {0, 0, 0}, 1}};
    add(c);
    c.nb = {{{0, 0, 0}, {0, 0, 0}, 1}};  // coincident: skipped, still true
    add(c);
    c.decay = 0;
    c.nb = {{{1, 1, 0}, {0, 0, 0}, 1}};
    add(c);
    c.decay = -2;
    add(c);
    c = OracleCase{};
    c.kind = "cohesion";
    add(c);
    c.nb = {{{3, 4, 0}, {0, 0, 0}, 1}};
    add(c);
    // The centre of the two falls on the agent itself, which leaves cohesion no direction to go.
    c.nb = {{{3, 4, 0}, {0, 0, 0}, 1}, {{-3, -4, 0}, {0, 0, 0}, 1}};
    add(c);
    c.kind = "alignment";
    c.nb = {{{3, 4, 0}, {2, 0, 0}, 1}, {{-3, -4, 0}, {0, 2, 0}, 1}};
    // The neighbours' mean velocity is (1, 1). The agent's own is set well away from it, so an
    // answer that mixed it in differently from the Python formula would stand out.
    c.vel = {7, 7, 0};
    add(c);
    c = OracleCase{};
    c.kind = "avoid";
    c.nb = {{{10, 0, 0}, {0, 0, 0}, 1}};
    c.vel = {10, 0, 0};
    add(c);  // head on
    c.nb = {{{10, 0, 0}, {10, 0, 0}, 1}};
    add(c);  // same velocity: nothing
    c.nb = {{{-10, 0, 0}, {0, 0, 0}, 1}};
    add(c);  // moving apart
    c.nb = {{{1, 0, 0}, {0, 0, 0}, 1}};
    add(c);  // overlapping: away from the current position
    c.nb = {{{0, 0, 0}, {0, 0, 0}, 1}};
    add(c);  // coincident with closing velocity: t = 0
    c.nb = {{{10, 2, 0}, {0, 0, 0}, 1}, {{10, -2, 0}, {0, 0, 0}, 1}};
    add(c);  // equally imminent: the first
    c.nb = {{{10, 2, 0}, {0, 0, 0}, 1}};
    add(c);  // separation exactly the sum of the radii
    c = OracleCase{};
    c.kind = "reach";
    c.tol = 10;
    c.decel = 30;
    struct Turn {
        float orient, rot, w;
    };
    // The angles are in degrees. From -170 to 170 is 340 one way but 20 the other; 725 is two full
    // turns and 5, inside the tolerance of 10. Then come 15, between tolerance and deceleration
    // radius, 10, right on the tolerance, and a turning body already aligned, followed by the same
    // at rest.
    for (Turn t : {Turn{170, -170, 0}, Turn{180, 0, 0}, Turn{-180, 0, 0}, Turn{0, 725, 0}, Turn{15, 0, 0},
                   Turn{10, 0, 0}, Turn{0, 0, 20}, Turn{0, 0, 0}}) {
        c.orient = t.orient;
        c.rot = t.rot;
        c.w = t.w;
        add(c);
    }
    c.step = 1;
    c.lim[3] = 1000;
    c.orient = 15;
    add(c);
    c.ttt = 0;
    add(c);
    c = OracleCase{};
    c.kind = "face";
    c.tol = 10;
    c.decel = 30;
    c.target = {0, 5, 0};
    add(c);
    c.target = {-5, 0, 0};
    add(c);
    c.target = {0, 0, 0};
    add(c);  // on the body: false
    c = OracleCase{};
    c.kind = "wander";
    add(c);
    c.face = true;
    c.rot = 90;
    c.tol = 10;
    c.decel = 30;
    add(c);
    c.offset = 0;
    c.wradius = 0;  // the point on the body: no turn
    add(c);
    c = OracleCase{};
    c.kind = "constant";
    add(c);
    c.modes = RUDOSteerBehaviourConstant::MODE_LINEAR_ACCELERATION;
    c.la = {20, 0, 0};
    add(c);
    c.modes = RUDOSteerBehaviourConstant::MODE_LINEAR_VELOCITY;
    c.lv = {1, 0, 0};
    add(c);
    c.modes = RUDOSteerBehaviourConstant::MODE_LINEAR_SPEED;
    c.step = 1;
    // The body moves at speed 5, so this asks for twice as much, the next case for just what it
    // has, and the one after starts at rest, where velocity gives no direction.
    c.ls = 10;
    c.vel = {3, 4, 0};
    add(c);
    c.ls = 5;
    add(c);
    c.vel = {0, 0, 0};
    add(c);
    c.modes = RUDOSteerBehaviourConstant::MODE_ANGULAR_SPEED;
    c.as = 30;
    // Turning the negative way, so the sign of the present spin matters.
    c.w = -10;
    add(c);
    // Four modes at once, for how they add up; la is still (20, 0, 0) and lv (1, 0, 0) from the
    // cases above.
    c.modes = RUDOSteerBehaviourConstant::MODE_ANGULAR_VELOCITY | RUDOSteerBehaviourConstant::MODE_ANGULAR_ACCELERATION |
              RUDOSteerBehaviourConstant::MODE_LINEAR_VELOCITY | RUDOSteerBehaviourConstant::MODE_LINEAR_ACCELERATION;
    c.aa = -4;
    add(c);
    c = OracleCase{};
    c.kind = "pathfollow";
    c.points = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    c.offset = 3;
    // The nearest point is (5, 0), 5 along the path, and the offset of 3 leads on to (8, 0).
    c.loc = {5, -2, 0};
    add(c);
    c.loc = {12, 12, 0};
    add(c);  // beyond the end of the open path
    c.loc = {10, 10, 0};
    add(c);  // on the end: zero
    c.loop = true;
    c.loc = {1, 1, 0};
    // The closing side makes the loop 10 + 10 + 14.14 = 34.14 long. The body lies on that side,
    // about 32.73 along, so 40 more passes the start twice.
    c.offset = 40;  // past the loop's end
    add(c);
    c.offset = -3;
    add(c);
    c = OracleCase{};
    c.kind = "rayavoid";
    c.hits = {{true, {5, 0, 0}, {-1, 0, 0}}};
    add(c);
    c.hits = {{false, {}, {}}, {false, {}, {}}};
    add(c);
    // The second hit is nearer than the first, and a miss follows, so taking the first hit found
    // would differ from taking the nearest.
    c.hits = {{true, {8, 1, 0}, {-1, 0, 0}}, {true, {6, -1, 0}, {0, 1, 0}}, {false, {}, {}}};
    add(c);

    // Pseudo-random states of every kind.
    CaseRandom r;
    // These names must match the branches in Engine.
    const char* kinds[] = {"seek",      "flee",      "arrive", "pursue", "evade",    "match",      "separation",
                           "cohesion",  "alignment", "avoid",  "reach",  "face",     "wander",     "constant",
                           "pathfollow", "rayavoid"};
    for (int i = 0; i < 40; ++i) {
        for (const char* k : kinds) {
            // The fields are drawn for every kind, whether it reads them or not. All cases share
            // one stream, so adding, removing or moving a draw changes each random state after it.
            OracleCase x;
            x.kind = k;
            x.step = r.Next(0.005f, 0.1f);
            x.loc = r.Vec(50);
            x.vel = r.Vec(20);
            x.rot = r.Next(-720, 720);
            x.w = r.Next(-150, 150);
            x.radius = r.Next(0.2f, 3);
            x.lim[0] = r.Next(1, 50);
            x.lim[1] = r.Next(1, 200);
            x.lim[2] = r.Next(1, 40);
            x.lim[3] = r.Next(1, 400);
            // Every fourth round puts the target within 5 on each axis, where tolerances and
            // slowing down come into play; the others range up to 80.
            x.target = x.loc + r.Vec(i % 4 == 0 ? 5 : 80);
            x.tvel = r.Vec(20);
            x.ttt = r.Next(0.1f, 2);
            x.tol = r.Next(0, 10);
            x.decel = r.Next(1, 60);
            x.maxpred = r.Next(0, 2);
            x.decay = r.Next(0.5f, 30);
            x.orient = r.Next(-400, 400);
            x.offset = r.Next(-5, 15);
            x.wradius = r.Next(0.1f, 5);
            x.worient = r.Next(-360, 360);
            x.face = i % 2;
            x.loop = i % 3 == 0;
            // The cast drops the fraction, giving 0 to 63, any mix of six bits.
            x.modes = static_cast<uint32_t>(r.Next(0, 63.99f));
            x.lv = r.Vec(20);
            x.la = r.Vec(40);
            x.ls = r.Next(0, 30);
            x.av = r.Next(-100, 100);
            x.aa = r.Next(-100, 100);
            x.as = r.Next(0, 100);
            x.dist = r.Next(0, 3);
            // From 0 to 5 neighbours, so the empty case comes up as well.
            int n = static_cast<int>(r.Next(0, 6));
            for (int j = 0; j < n; ++j) x.nb.push_back({x.loc + r.Vec(15), r.Vec(20), r.Next(0.2f, 3)});
            // A loop of two points runs its segment twice: its nearest point
            // ties between the two, which rounding decides.
            int p = (x.loop ? 3 : 2) + static_cast<int>(r.Next(0, 5));
            V at = x.loc + r.Vec(20);
            // The path is a random walk, each point at most 25 from the last on each axis.
            for (int j = 0; j < p; ++j) {
                x.points.push_back(at);
                at = at + r.Vec(25);
            }
            int h = 1 + static_cast<int>(r.Next(0, 3));
            // About seven rays in ten hit. The normals are not scaled to length 1, so both sides
            // have to treat such input alike.
            for (int j = 0; j < h; ++j) x.hits.push_back({r.Next(0, 1) < 0.7f, x.loc + r.Vec(20), r.Vec(1)});
            cases.push_back(std::move(x));
        }
    }
    return cases;
}

}  // namespace

// Writes the cases to a file, has the Python script answer them, then runs the engine on each and
// compares line by line. The whole table goes through one Python process, which is why the answers
// are matched by position.
TEST_F(SteerOracleTest, EveryBehaviourMatchesTheFormulasWrittenInPython) {
    std::vector<OracleCase> cases = MakeCases();
    std::string file = ::testing::TempDir() + "steer_oracle_cases.jsonl";
    {
        std::ofstream out(file);
        for (const OracleCase& c : cases) out << CaseJson(c) << "\n";
    }
    std::string command = "/usr/bin/python3 " JB_TEST_DIR "/steer_oracle.py " + file;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
    // The output is read to its end before this waits for the script; a non-zero exit fails the
    // test and shows what was printed.
    ASSERT_EQ(pclose(pipe), 0) << text;
    std::istringstream lines(text);
    std::string line;
    size_t i = 0;
    while (std::getline(lines, line)) {
        // Stops on surplus lines, which would index past the table; missing lines are caught by
        // the count at the end.
        ASSERT_LT(i, cases.size());
        const OracleCase& c = cases[i];
        SCOPED_TRACE(CaseJson(c));
        std::vector<double> want;
        // Brackets and commas become spaces, so the stream can split the line: [true,1,0,0,0]
        // reads as the word true and four numbers.
        for (char& ch : line)
            if (ch == '[' || ch == ']' || ch == ',') ch = ' ';
        std::istringstream fields(line);
        std::string okText;
        fields >> okText;
        want.push_back(okText == "true" ? 1.0 : 0.0);
        // Reading ends at the first text that is not a number, and the size check below then
        // reports the short row.
        double v;
        while (fields >> v) want.push_back(v);
        std::vector<double> got = Engine(c);
        ASSERT_EQ(got.size(), 5u) << c.kind;
        ASSERT_EQ(want.size(), 5u);
        EXPECT_EQ(got[0], want[0]) << "case " << i;
        // When both sides answer false, the vector carries no meaning and is not compared. The
        // counter has to move on before the continue, or the next line would be held against the
        // same case.
        if (got[0] == 0.0) {
            ++i;
            continue;
        }
        // The tolerance grows with the largest expected component but never shrinks below that for
        // 1: a largest value of 100 allows 0.02, one of 0.5 allows 0.0002. The four components
        // share it, so a small one beside a large one is judged by the large one's rounding.
        double scale = 1.0;
        for (int j = 1; j < 5; ++j) scale = std::max(scale, std::fabs(want[j]));
        for (int j = 1; j < 5; ++j) {
            EXPECT_TRUE(std::isfinite(got[j])) << "case " << i;
            EXPECT_NEAR(got[j], want[j], 2e-4 * scale) << "case " << i << " component " << j;
        }
        ++i;
    }
    // Fails if Python answered fewer cases than were written.
    EXPECT_EQ(i, cases.size());
}
