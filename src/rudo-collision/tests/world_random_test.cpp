// A randomised differential test of the overlap pass: props with quads of
// random size and rotation wander over a multi-level partition (cells of
// two sizes, wrapping, and props too large for any level), a random part of
// them moving before each pass; after every pass the world's overlap
// records are exactly the pairs that a brute-force loop over all pairs
// finds overlapping.
#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "CollisionTestFixture.h"
#include "rudo-collision/RUDOCollisionShape.h"

namespace {

JBQuad RandomWorldQuad(RUDOCollisionProp& prop) {
    JBQuad q = prop.GetCollisionShape()->GetPrim(0)->mQuad;
    q.Transform(prop.GetLocalToWorldMtx());
    return q;
}

}  // namespace

TEST_F(CollisionTest, RandomOverlapsMatchBruteForce) {
    ASSERT_EQ(Run("world:setCallback(nil) world:reserveLevels(2) world:setLevel(1, 2, 8, 8)"
                  " world:setLevel(2, 8, 4, 4)"),
              0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f), size(0.2f, 2.5f), angle(0.0f, 360.0f), step(-1.5f, 1.5f),
        chance(0.0f, 1.0f);
    const int count = 160;
    std::vector<RUDOCollisionProp*> props;
    for (int i = 0; i < count; ++i) {
        float w = size(rng), h = size(rng);
        if (i % 40 == 0) w = 20.0f;  // beyond every level
        char code[256];
        snprintf(code, sizeof code,
                 "local p = quad(%g, %g, %g, %g, P.OVERLAP_EVENTS_LIFECYCLE) p:setLoc(%g, %g) p:setRot(0, 0, %g)"
                 " props = props or {} props[#props + 1] = p",
                 -w / 2, -h / 2, w / 2, h / 2, pos(rng), pos(rng), angle(rng));
        ASSERT_EQ(Run(code), 0);
    }
    for (int i = 1; i <= count; ++i) {
        lua_getglobal(L, "props");
        lua_rawgeti(L, -1, i);
        props.push_back(RUDOLuaState(L).GetLuaObject<RUDOCollisionProp>(-1, false));
        lua_pop(L, 2);
        ASSERT_TRUE(props.back());
    }
    RUDOCollisionWorld* world = Global<RUDOCollisionWorld>("world");
    size_t overlapsSeen = 0;
    for (int round = 0; round < 40; ++round) {
        if (round > 0) {
            for (RUDOCollisionProp* p : props) {
                if (chance(rng) > 0.3f) continue;
                JBMetaVec3D<float> loc = p->GetLoc();
                float x = std::clamp(loc.x + step(rng), -22.0f, 22.0f),
                      y = std::clamp(loc.y + step(rng), -22.0f, 22.0f);
                p->SetLoc(x, y, 0);
                p->ScheduleUpdate();
            }
        }
        UpdateNodes();
        world->ProcessOverlaps();
        std::set<std::pair<RUDOCollisionProp*, RUDOCollisionProp*>> want, got;
        for (size_t i = 0; i < props.size(); ++i) {
            for (size_t j = i + 1; j < props.size(); ++j) {
                if (JBQuad::Overlap(RandomWorldQuad(*props[i]), RandomWorldQuad(*props[j])))
                    want.insert(std::minmax(props[i], props[j]));
            }
        }
        for (RUDOCollisionProp* p : props) {
            for (RUDOPropOverlapLink* l = p->mOverlapLinks; l; l = l->mNext) {
                ASSERT_EQ(l->mProp, p);
                ASSERT_EQ(l->mOther->mOther, l);
                got.insert(std::minmax(p, l->mOther->mProp));
            }
        }
        ASSERT_EQ(got, want) << "round " << round;
        EXPECT_EQ(world->GetOverlapCount(), want.size());
        overlapsSeen += want.size();
    }
    EXPECT_GT(overlapsSeen, 200u);
}
