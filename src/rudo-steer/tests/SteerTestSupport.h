// A context with a Lua runtime, the simulation and the steering classes
// registered; a behaviour with a fixed answer for the tree tests; a
// controller whose body is a plain record, and a proximity that reports a
// fixed list of controllers, for the behaviours' formula tests.
#pragma once

#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-sim/RUDOAction.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-steer/RUDOSteerBehaviourGroup.h"
#include "rudo-steer/RUDOSteerController.h"
#include "rudo-steer/RUDOSteerLimiter.h"
#include "rudo-steer/RUDOSteerProximity.h"

#include <vector>

class SteerLuaTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDOLogMgr, RUDONode, RUDONodeMgr, RUDOAction, RUDOActionTree, RUDOSim,
                               RUDOSteerController, RUDOSteerBehaviour, RUDOSteerBehaviourGroup, RUDOSteerLimiter>();
        lua_pushcfunction(L, &Collect);
        lua_setglobal(L, "collect");
    }
    // collect(): a full collection, twice (finalisers, then what they freed).
    static int Collect(lua_State* L) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        return 0;
    }
    void Expect(const char* code) { EXPECT_EQ(Run(code), 0) << code; }
};

// Answers `ok` with `value` (and counts the calls).
class FixedSteerBehaviour : public RUDOSteerBehaviour {
public:
    FixedSteerBehaviour(bool ok, float x, float angular = 0.0f) : mOk(ok) {
        JB_RTTI_INIT(RUDOSteerBehaviour);
        mValue.mLinear.x = x;
        mValue.mAngular = angular;
    }
    bool CalculateSteering(RUDOSteerOutput& out, double total, double step) override {
        ++mCalls;
        mTotal = total;
        out = mValue;
        return mOk;
    }
    bool mOk;
    RUDOSteerOutput mValue;
    int mCalls = 0;
    double mTotal = 0.0;
};

// A controller whose location, rotation, velocities and radius are fields.
class RecordSteerController : public RUDOSteerController {
public:
    RecordSteerController() { JB_RTTI_INIT(RUDOSteerController); }
    JBMetaVec3D<float> GetLoc() override { return mLoc; }
    float GetRot() override { return mRot; }
    JBMetaVec3D<float> GetLinearVelocity() override { return mVelocity; }
    float GetAngularVelocity() override { return mAngularVelocity; }
    JBMetaVec3D<float> mLoc{0, 0, 0};
    JBMetaVec3D<float> mVelocity{0, 0, 0};
    float mRot = 0.0f;
    float mAngularVelocity = 0.0f;
};

// Reports its list, in order, until the behaviour says stop.
class ListSteerProximity : public RUDOSteerProximity {
public:
    ListSteerProximity() { JB_RTTI_INIT(RUDOSteerProximity); }
    uint32_t FindNeighbors(RUDOSteerBehaviour* behaviour) override {
        uint32_t n = 0;
        for (RUDOSteerController* c : mNeighbors) {
            ++n;
            if (!behaviour->ReportNeighbor(c)) break;
        }
        return n;
    }
    std::vector<RUDOSteerController*> mNeighbors;  // not held
};
