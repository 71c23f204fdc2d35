// Billboard drawing matrices of modes 0-5 against numpy, which builds each
// from the view's matrices by the mode's formula, for ortho and perspective
// cameras rolled about their view axis; and the compass cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-scene/RUDOGraphicsPropBase.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestSupport.h"

namespace {

// Feeds rolled ortho and perspective cameras into the shared graphics state and compares the
// billboard matrices it yields with outside results. The fixture owns one viewport and one camera;
// View poses the camera and loads its matrices into the state, so a test calls it before it asks
// for a matrix. One test hands the same inputs to a Python script through a text file and compares
// entry by entry, the other checks the compass mode against values worked out by hand.
class BillboardTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORenderMgr::Affirm();
        gfx = RUDOGfxMgr::Affirm();
        viewport = new RUDOViewport;
        // The fixture holds its own reference to the viewport and the camera, and TearDown gives
        // both back before the base fixture shuts down.
        viewport->Retain();
        viewport->xMin = 0;
        viewport->yMin = 0;
        viewport->xMax = 320;
        viewport->yMax = 200;
        // 160 by 100 units over 320 by 200 pixels, so one world unit spans two pixels on both
        // axes.
        viewport->SetScale(160, 100);
        camera = new RUDOCamera;
        camera->Retain();
    }
    void TearDown() override {
        camera->Release();
        viewport->Release();
        RudoLuaTest::TearDown();
    }
    // The view of the camera at `loc`, rolled by `roll` degrees.
    void View(uint32_t type, float roll, const JBMetaVec3D<float>& loc) {
        camera->mCameraType = type;
        camera->SetRot(0, 0, roll);
        camera->SetLoc(loc.x, loc.y, loc.z);
        // The new rotation and location have to be worked into the camera's matrices before
        // SetViewProj below takes the view from them.
        camera->ScheduleUpdate();
        camera->ProcessUpdate();
        RUDOGfxState& state = gfx->GetGfxState();
        state.SetViewRect(viewport->GetRect());
        state.SetViewProj(viewport, camera, nullptr, JBMetaVec3D<float>{1, 1, 1});
    }
    RUDOGfxMgr* gfx = nullptr;
    RUDOViewport* viewport = nullptr;
    RUDOCamera* camera = nullptr;
};

// One line per matrix: the name, then the 16 entries in storage order. Nine significant digits are
// enough for a float to survive the trip through text unchanged.
void BbWrite(FILE* f, const char* name, const JBMatrix4x4& m) {
    std::fprintf(f, "%s", name);
    for (float v : m.m) std::fprintf(f, " %.9g", v);
    std::fprintf(f, "\n");
}

}  // namespace

TEST_F(BillboardTest, EveryModeMatchesNumpyForRolledCameras) {
    if (!jbtest::PythonHas("numpy")) GTEST_SKIP() << "python3-numpy is not installed";
    struct Case {
        uint32_t type;
        float roll;
        JBMetaVec3D<float> cam, loc, rot, scl, piv;
    };
    const Case cases[] = {
        {RUDOCamera::CAMERA_TYPE_ORTHO, 30, {10, -5, 0}, {20, 15, 0}, {0, 0, 40}, {2, 1.5f, 1}, {3, -2, 0}},
        {RUDOCamera::CAMERA_TYPE_ORTHO, -90, {0, 0, 0}, {-7, 4, 0}, {0, 0, 0}, {1, -1, 1}, {1, 1, 0}},
        {RUDOCamera::CAMERA_TYPE_3D, -60, {5, 5, 400}, {30, -20, 10}, {10, 20, 30}, {1, 2, 1}, {0, 4, 1}},
        {RUDOCamera::CAMERA_TYPE_3D, 135, {-20, 0, 250}, {0, 0, -50}, {0, 0, 200}, {3, 3, 3}, {-1, 0, 0}},
    };
    jbtest::TempDir dir;
    std::string path = dir.file("views.txt");
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    // Indexed as got[case][mode], the order in which the script's lines are read back.
    std::vector<std::vector<JBMatrix4x4>> got;
    for (const Case& c : cases) {
        View(c.type, c.roll, c.cam);
        RUDOTransform prop;
        prop.SetLoc(c.loc.x, c.loc.y, c.loc.z);
        prop.SetRot(c.rot.x, c.rot.y, c.rot.z);
        prop.SetScl(c.scl.x, c.scl.y, c.scl.z);
        prop.SetPiv(c.piv.x, c.piv.y, c.piv.z);
        prop.ScheduleUpdate();
        prop.ProcessUpdate();
        RUDOGfxState& state = gfx->GetGfxState();
        // Each case is written as a marker line, the prop's matrix L, its pivot P, seven state
        // matrices named by their numeric ids, and W.
        std::fprintf(f, "case\n");
        JBMatrix4x4 l2w;
        l2w.Init(prop.GetLocalToWorldMtx());
        BbWrite(f, "L", l2w);
        std::fprintf(f, "P %.9g %.9g %.9g\n", c.piv.x, c.piv.y, c.piv.z);
        for (uint32_t id : {0u, 3u, 5u, 11u, 12u, 17u, 23u}) BbWrite(f, std::to_string(id).c_str(), state.GetMtx(id));
        BbWrite(f, "W", state.GetWorldToWndMtx());
        std::vector<JBMatrix4x4> modes;
        for (uint32_t mode = 0; mode <= 5; ++mode) {
            // This mode goes through the prop's own GetBillboardMtx, which is given a rotation;
            // the others use the static ComputeBillboardMtx. Pushing here before the continue
            // keeps the mode number equal to the index.
            if (mode == RUDOGraphicsPropBase::BILLBOARD_NORMAL) {
                const JBMatrix4x4& v2w = state.GetMtx(RUDOGfxStateCPUCache::VIEW_TO_WORLD_MTX);
                JBMetaAffine3D<float> r, out;
                r.Ident();
                // Copies the upper 3x3 from four entries a column to three: column 2, row 1 moves
                // from index 9 to index 7. The translation stays that of the identity.
                for (int col = 0; col < 3; ++col)
                    for (int k = 0; k < 3; ++k) r.m[col * 3 + k] = v2w.m[col * 4 + k];
                prop.GetBillboardMtx(out, r);
                JBMatrix4x4 m;
                m.Init(out);
                modes.push_back(m);
                continue;
            }
            modes.push_back(
                RUDOGraphicsPropBase::ComputeBillboardMtx(mode, prop.GetLocalToWorldMtx(), prop.GetPiv(), state));
        }
        got.push_back(modes);
    }
    // Closing flushes the buffered text, so the script finds the whole file.
    std::fclose(f);
    std::string out;
    ASSERT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/billboard_oracle.py", {path}, &out), 0) << out;
    std::istringstream lines(out);
    for (size_t c = 0; c < got.size(); ++c) {
        for (uint32_t mode = 0; mode <= 5; ++mode) {
            std::string line;
            // The script prints one line per mode, modes 0 to 5 within each case; too few lines
            // end the test here.
            ASSERT_TRUE(std::getline(lines, line));
            std::istringstream words(line);
            const JBMatrix4x4& m = got[c][mode];
            double scale = 0;
            std::vector<double> want(16);
            for (double& v : want) {
                words >> v;
                scale = std::max(scale, std::fabs(v));
            }
            // The tolerance grows with the largest entry of the expected matrix: 400 allows 0.08,
            // while entries all below 1 allow 0.0002.
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(m.m[i], want[i], 2e-4 * std::max(1.0, scale)) << "case " << c << " mode " << mode << " [" << i << "]";
        }
    }
}

TEST_F(BillboardTest, CompassKeepsThePropUprightOnScreen) {
    RUDOTransform prop;
    prop.SetPiv(2, 3, 0);
    prop.ScheduleUpdate();
    prop.ProcessUpdate();
    // A reference, so each later View call shows through it.
    RUDOGfxState& state = gfx->GetGfxState();
    // An unrolled camera leaves the matrix as it is.
    View(RUDOCamera::CAMERA_TYPE_ORTHO, 0, {0, 0, 0});
    JBMatrix4x4 m = RUDOGraphicsPropBase::ComputeBillboardMtx(RUDOGraphicsPropBase::BILLBOARD_COMPASS,
                                                              prop.GetLocalToWorldMtx(), prop.GetPiv(), state);
    JBMatrix4x4 plain;
    plain.Init(prop.GetLocalToWorldMtx());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], plain.m[i]);
    // Rolled by +90 degrees: the prop turns by +90 degrees, its translation kept.
    View(RUDOCamera::CAMERA_TYPE_ORTHO, 90, {0, 0, 0});
    m = RUDOGraphicsPropBase::ComputeBillboardMtx(RUDOGraphicsPropBase::BILLBOARD_COMPASS, prop.GetLocalToWorldMtx(),
                                                  prop.GetPiv(), state);
    // A turn by +90 degrees has cosine 0 and sine 1, so the first column becomes (0, 1) and the
    // second (-1, 0).
    EXPECT_NEAR(m.m[0], 0, 1e-6);
    EXPECT_NEAR(m.m[1], 1, 1e-6);  // x axis onto y
    EXPECT_NEAR(m.m[4], -1, 1e-6);
    // The translation starts at index 9 in the 3-entry columns and at index 12 in the 4-entry
    // ones.
    EXPECT_NEAR(m.m[12], prop.GetLocalToWorldMtx().m[9], 1e-6);
    EXPECT_NEAR(m.m[13], prop.GetLocalToWorldMtx().m[10], 1e-6);
    // Mode 9 draws as mode 0.
    m = RUDOGraphicsPropBase::ComputeBillboardMtx(9, prop.GetLocalToWorldMtx(), prop.GetPiv(), state);
    // The camera is still rolled by 90 degrees here, so equality shows that the roll was not
    // applied.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], plain.m[i]);
}
