// The move solver's debug lines as the world records them: with the
// contact-normal and crossing styles shown, each constraint of the last
// iteration gives a 32-unit ray along its normal and a filled 8-unit square
// at its point; no line is recorded while the styles are unset, and the
// world's step starts a fresh recording.
#include <cstring>
#include <vector>

#include "CollisionTestFixture.h"

namespace {

struct DlRecord {
    uint32_t code;
    std::vector<float> values;
};

std::vector<DlRecord> DlReadRecords(RUDODrawShapeRetained& shape) {
    JBMemStream& s = shape.GetStream();
    uint64_t end = s.GetCursor();
    s.SetCursor(0);
    std::vector<DlRecord> out;
    while (s.GetCursor() < end) {
        DlRecord r;
        s.ReadBytes(&r.code, 4);
        int n = r.code == 1 ? 6 : r.code == 4 ? 3 : r.code == 5 ? 9 : 1;
        r.values.resize(n);
        s.ReadBytes(r.values.data(), 4u * n);
        out.push_back(r);
    }
    s.SetCursor(end);
    return out;
}

}  // namespace

TEST_F(CollisionTest, MoveConstraintsAreRecordedAsDebugLines) {
    ASSERT_EQ(Run("floor = quad(-10, -1, 10, 0) m = quad(0, 0, 1, 1)"), 0);
    UpdateNodes();
    RUDOCollisionWorld* world = Global<RUDOCollisionWorld>("world");
    ASSERT_EQ(Run("m:collisionMove(1, 0)"), 0);
    // No style shown yet: the pen width, and no line or square.
    for (const DlRecord& r : DlReadRecords(*world)) EXPECT_EQ(r.code, 3u);
    world->RUDODrawShapeRetained::Reset();
    ASSERT_EQ(Run("RUDODebugLinesMgr.setStyle(P.DEBUG_DRAW_COLLISION_CONTACT_NORMAL, 2, 1, 0, 0, 1)"
                  " RUDODebugLinesMgr.setStyle(P.DEBUG_DRAW_COLLISION_CONTACT_POINT_CROSSING, 3, 0, 1, 0, 1)"),
              0);
    ASSERT_EQ(Run("m:setLoc(0, 0)"), 0);
    UpdateNodes();
    ASSERT_EQ(Run("m:collisionMove(1, 0)"), 0);
    std::vector<DlRecord> records = DlReadRecords(*world);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].code, 3u);  // pen width 1 first
    int rays = 0, squares = 0;
    for (const DlRecord& r : records) {
        if (r.code == 1) {
            // The floor's crossings at the mover's lower corners: rays up.
            float x0 = r.values[0], y0 = r.values[1], x1 = r.values[3], y1 = r.values[4];
            EXPECT_TRUE(x0 == 0.0f || x0 == 1.0f) << x0;
            EXPECT_EQ(y0, 0.0f);
            EXPECT_EQ(x1, x0);
            EXPECT_EQ(y1, 32.0f);
            ++rays;
        }
        if (r.code == 5) ++squares;  // two triangles a square
    }
    EXPECT_EQ(rays, 2);
    EXPECT_EQ(squares, 4);
    world->OnUpdate(1.0 / 60);  // the step rewinds the recording
    EXPECT_EQ(world->GetRecordedSize(), 0u);
    // The master id changes nothing.
    ASSERT_EQ(Run("RUDODebugLinesMgr.setStyle(P.DEBUG_DRAW_COLLISION_PROP_MASTER, 2, 1, 0, 0, 1)"), 0);
}
