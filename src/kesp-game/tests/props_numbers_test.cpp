// The props' numbers against numpy: every case below is set up through the
// script faces, run through a node update, and its results are written
// beside its inputs to a case file that props_oracle.py recomputes with
// numpy (and checks against the worked numbers it knows). The cases: the
// 2.5D render transform (positions, rounding, whole units, rotation taken
// from the logic transform, the floor view), the depth-offset counter, the
// canvas prop's snapped corners, the light's position and normal, the
// world-space setters under rotated and scaled parents, the 2D follow link
// and a grid tile's matrix.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PropsTestSupport.h"
#include "kesp-game/DQDeckCanvasProp.h"
#include "kesp-game/DQGridProp.h"
#include "kesp-game/DQLightProp.h"
#include "kesp-game/DQPropRenderTransform.h"
#include "kesp-game/KESPProp.h"
#include "rudo-deck/RUDODeck.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-grid/RUDOGrid.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "testing/JBTestSupport.h"

namespace {

// A deck that keeps the item and model-to-world matrix of each draw.
class PnProbeDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(PnProbeDeck)
    PnProbeDeck() { JB_RTTI_INIT(RUDODeck); }
    // Records the item and the matrix set at the moment of the call, since the state cache holds
    // just the current one and a later draw may replace it. The two vectors grow together, so
    // items[i] and mtx[i] describe the same draw.
    void Draw(uint32_t index) override {
        items.push_back(index);
        mtx.push_back(RUDOGfxMgr::Get()->GetGfxState().GetMtx(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX));
    }
    std::vector<uint32_t> items;
    std::vector<JBMatrix4x4> mtx;
};

// Owns the case file for the length of a test. SetUp opens it, Prepare brings the script objects
// up to date and Write appends one line per case. The test closes the file itself before the
// oracle reads it.
class PropsNumbersTest : public propstest::PropsLuaTest {
protected:
    void SetUp() override {
        PropsLuaTest::SetUp();
        // The classes the scripts name. DQGridProp and the probe deck are absent because the tile
        // cases create them from C++.
        RUDORegisterLuaClasses<RUDONode, RUDOTransform, KESPProp, DQPropRenderTransform, DQDeckCanvasProp,
                               DQLightProp>();
        // The counter is static and would carry over from earlier props in the process. From zero,
        // the n-th prop that switches its offset on finds n - 1 there, which is the input the
        // zfrac lines write.
        DQPropRenderTransform::sZFracCounter = 0;
        path = dir.file("cases.txt");
        file = std::fopen(path.c_str(), "w");
        // A fatal failure in SetUp keeps the test body from running, so Write can count on an open
        // file.
        ASSERT_TRUE(file);
    }
    void TearDown() override {
        // Null once the test has closed the file. After a skip or an early fatal failure it is
        // still open and is closed here.
        if (file) std::fclose(file);
        PropsLuaTest::TearDown();
    }
    // Runs the script, then one node update.
    void Prepare(const std::string& code) {
        // A fatal assertion leaves only this helper: after a script error the update is skipped,
        // but the calling test carries on.
        ASSERT_EQ(Run(code.c_str()), 0) << code;
        RUDONodeMgr::Get()->Update();
    }
    // One line per case: kind, name, inputs, "=", outputs, parted by spaces, so a name must not
    // contain a space. Inputs get 17 significant digits, which bring back the exact double;
    // outputs come from floats, for which 9 are enough.
    void Write(const char* kind, const char* name, const std::vector<double>& in, const std::vector<double>& out) {
        std::fprintf(file, "%s %s", kind, name);
        for (double v : in) std::fprintf(file, " %.17g", v);
        std::fprintf(file, " =");
        for (double v : out) std::fprintf(file, " %.9g", v);
        std::fprintf(file, "\n");
    }
    // Formats a number for script source. Nine significant digits pick out a single float: 0.3f
    // becomes 0.300000012, which rounds back to the same float, so script and case file start from
    // equal values.
    static std::string Num(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", v);
        return text;
    }
    // Pointers do not convert to double, so the braces choose the iterator-range constructor: all
    // twelve floats, widened, and not a list of two.
    static std::vector<double> Elements(const JBMetaAffine3D<float>& m) { return {m.m, m.m + 12}; }

    jbtest::TempDir dir;
    std::string path;
    // Null means there is nothing left to close.
    FILE* file = nullptr;
};

}  // namespace

RUDO_LUA_FACE(PnProbeDeck) {}

// All cases go into one file and are judged by a single Python run at the end. The checks made
// here cover what the file does not carry, such as attribute flags and the number of draws. The
// sections share class-wide state, the step override and the offset counter, so their order
// matters.
TEST_F(PropsNumbersTest, EveryWorkedNumberAgreesWithNumpy) {
    if (!jbtest::PythonHas("numpy")) GTEST_SKIP() << "python3-numpy is not installed";

    // --- the 2.5D render transform --------------------------------------------
    struct RtCase {
        const char* name;
        // The one scale is used for x, y and z alike.
        float lx, ly, lz, lrz, lscl;  // logic transform: location, z rotation, scale
        float x, y, z, rx, ry, rz, sx, sy, sz;
        float step;  // 0: the value after construction (2)
        bool force, sync, floor;
        float zfrac;
    } rt[] = {
        {"logic_10_20_5_prop_1_2_3", 10, 20, 5, 0, 1, 1, 2, 3, 0, 0, 0, 1, 1, 1, 0, false, false, false, 0},
        {"logic_x_0.3_step_2", 0.3f, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, false, false, false, 0},
        {"logic_x_0.3_step_1", 0.3f, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, false, false, false, 0},
        {"logic_x_0.3_force", 0.3f, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 4, true, false, false, 0},
        {"step_4_x_0.125", 0.125f, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 4, false, false, false, 0},
        {"round_-0.25_step_2", -0.25f, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, false, false, false, 0},
        {"round_0.25_step_2", 0.25f, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, false, false, false, 0},
        {"sync_rot_90_scale_2", 7, 3, 2, 90, 2, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, false, true, false, 0},
        {"floor_view", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, false, false, true, 0},
        {"own_rot_scale_and_offset",
         -3.3f,
         8.6f,
         1.2f,
         0,
         1,
         0.4f,
         -1,
         2.2f,
         10,
         -400,
         30,
         2,
         0.5f,
         1,
         3,
         false,
         false,
         false,
         0.003f},
        {"sync_and_floor", 5, -2, 4, 30, 1.5f, 1, 1, 1, 0, 0, 15, 1, 2, 1, 1, false, true, true, 0},
    };
    for (const RtCase& c : rt) {
        std::string code = "logic = RUDOTransform.new() logic:setLoc(" + Num(c.lx) + ", " + Num(c.ly) + ", " +
                           Num(c.lz) + ") logic:setRot(0, 0, " + Num(c.lrz) + ") logic:setScl(" + Num(c.lscl) + ", " +
                           Num(c.lscl) + ", " + Num(c.lscl) + ")\n" + "p = DQPropRenderTransform.new() p:setLoc(" +
                           Num(c.x) + ", " + Num(c.y) + ", " + Num(c.z) + ") p:setRot(" + Num(c.rx) + ", " + Num(c.ry) +
                           ", " + Num(c.rz) + ") p:setScl(" + Num(c.sx) + ", " + Num(c.sy) + ", " + Num(c.sz) + ")\n";
        // A step of 0 leaves the setter uncalled, so the constructed value is what gets tested;
        // the case line then carries 2 in its place.
        if (c.step != 0) code += "p:setRoundStep(" + Num(c.step) + ")\n";
        // The override belongs to the class, not to p, so each case sets it anew. Otherwise
        // logic_x_0.3_force would leave it on for step_4_x_0.125, whose line says it is off.
        // Passing 1 and nil also covers arguments that are not booleans.
        code += std::string("DQPropRenderTransform.setForceStepOne(") + (c.force ? "1" : "nil") + ")\n";
        code += std::string("p:setSyncRot(") + (c.sync ? "true" : "false") + ") p:setFloorViewMode(" +
                (c.floor ? "true" : "false") + ") p:setLogicTransform(logic)\n";
        ASSERT_EQ(Run(code.c_str()), 0) << code;
        // Run stands in for Prepare because the offset has to be in place before the node update.
        // Writing the field directly also leaves the counter alone for the next section.
        Global<DQPropRenderTransform>("p")->mZFrac = c.zfrac;
        RUDONodeMgr::Get()->Update();
        // 19 inputs, then the 12 matrix elements. Nothing but position tells the values apart, so
        // the oracle has to read them in this same order.
        Write("rt", c.name,
              {c.lx, c.ly, c.lz, c.lrz, c.lscl, c.x, c.y, c.z, c.rx, c.ry, c.rz, c.sx, c.sy, c.sz,
               c.step != 0 ? c.step : 2.0f, double(c.force), double(c.sync), double(c.floor), c.zfrac},
              Elements(Global<DQPropRenderTransform>("p")->GetLocalToWorldMtx()));
    }
    ASSERT_EQ(Run("DQPropRenderTransform.setForceStepOne(false)"), 0);

    // --- the depth-offset counter: 101 new props in a fresh process -------------
    std::vector<double> offsets;
    for (int i = 0; i < 101; ++i) {
        Prepare("p = DQPropRenderTransform.new() p:setUseZFrac(true)");
        // Read straight after each call, so offsets[i] belongs to call i + 1.
        offsets.push_back(Global<DQPropRenderTransform>("p")->mZFrac);
    }
    // Samples the start and both sides of the hundredth call. The input is the count before the
    // call: call 101 writes 100 beside offsets[100].
    for (int call : {1, 2, 3, 100, 101}) {
        const std::string name = "zfrac_" + std::to_string(call);
        Write("zfrac", name.c_str(), {double(call - 1)}, {offsets[size_t(call - 1)]});
    }
    // p still names the last of the 101 props.
    Prepare("p:setUseZFrac(false)");
    EXPECT_EQ(Global<DQPropRenderTransform>("p")->mZFrac, 0.0f);
    // Exactly 101 also shows that no render transform case above moved the counter.
    EXPECT_EQ(DQPropRenderTransform::sZFracCounter, 101u) << "switching the offset off leaves the counter";

    // --- the canvas prop ------------------------------------------------------
    struct CanvasCase {
        const char* name;
        float x, y, z, step;
        bool force;
    } canvas[] = {
        {"canvas_2.7_3.2_1.5_step_1", 2.7f, 3.2f, 1.5f, 1, false},
        {"canvas_2.7_3.2_1.5_step_2", 2.7f, 3.2f, 1.5f, 2, false},
        {"canvas_2.7_3.2_1.5_force", 2.7f, 3.2f, 1.5f, 2, true},
        {"canvas_x_-0.25_step_1", -0.25f, 0, 0, 1, false},
        {"canvas_x_0.99_step_1", 0.99f, 0, 0, 1, false},
        {"canvas_step_8", -7.31f, 2.06f, -0.5f, 8, false},
    };
    for (const CanvasCase& c : canvas) {
        // Set before Prepare, so that it already holds when the update runs.
        DQPropRenderTransform::sForceStepOne = c.force;
        Prepare("p = DQDeckCanvasProp.new() p:setLoc(" + Num(c.x) + ", " + Num(c.y) + ", " + Num(c.z) +
                ") p:setRoundStep(" + Num(c.step) + ")");
        const JBMetaAffine3D<float>& m = Global<DQDeckCanvasProp>("p")->GetLocalToWorldMtx();
        // Only the last three of the twelve elements, the translation, are written.
        Write("canvas", c.name, {c.x, c.y, c.z, c.step, double(c.force)}, {m.m[9], m.m[10], m.m[11]});
    }
    DQPropRenderTransform::sForceStepOne = false;

    // --- the light: its two attributes, read as a linked node reads them ------------
    struct LightCase {
        const char* name;
        float x, y, z, rz;
    } lights[] = {
        {"light_1_2_3", 1, 2, 3, 0},
        {"light_rot_90", 1, 2, 3, 90},
        {"light_rot_-35", -4, 0.5f, 2.25f, -35},
    };
    for (const LightCase& c : lights) {
        Prepare("p = DQLightProp.new() p:setLoc(" + Num(c.x) + ", " + Num(c.y) + ", " + Num(c.z) + ") p:setRot(0, 0, " +
                Num(c.rz) + ")");
        DQLightProp* light = Global<DQLightProp>("p");
        std::vector<double> out;
        // Position first, then normal, three floats each, so a light line ends in six outputs.
        for (uint32_t index : {DQLightProp::ATTR_LIGHT_POS, DQLightProp::ATTR_LIGHT_NORMAL}) {
            RUDOAttribute attr;
            // Starts from an empty attribute, so the kind and flags checked below come from the
            // GET.
            attr.Clear();
            ASSERT_TRUE(light->ApplyAttrOp(DQLightProp::Attr(index), attr, RUDOAttribute::GET));
            EXPECT_EQ(attr.mKind, RUDOAttribute::KIND_VEC3);
            // Compared for equality, so a further flag beside read would fail as well.
            EXPECT_EQ(attr.mFlags, RUDOAttribute::ATTR_READ);
            for (int i = 0; i < 3; ++i) out.push_back(attr.FloatAt(i));
        }
        Write("light", c.name, {c.x, c.y, c.z, c.rz}, out);
    }

    // --- world-space setters under rotated and scaled parents -----------------
    struct WorldLocCase {
        const char* name;
        float px, py, pz, prz, psx, psy, x, y, z;
    } worldLocs[] = {
        {"world_loc_rotated_scaled_parent", 5, -3, 1, 30, 2, 0.5f, 7, 11, -2},
        {"world_loc_mirrored_parent", -20, 4, 0, 135, -1.5f, 3, 0.25f, -8, 6},
    };
    for (const WorldLocCase& c : worldLocs) {
        // The first update settles the parent before the setter has to convert into its space; the
        // second carries the new location into the prop's world matrix.
        Prepare("parent = RUDOTransform.new() parent:setLoc(" + Num(c.px) + ", " + Num(c.py) + ", " + Num(c.pz) +
                ") parent:setRot(0, 0, " + Num(c.prz) + ") parent:setScl(" + Num(c.psx) + ", " + Num(c.psy) +
                ", 1)\np = KESPProp.new() p:setParent(parent)");
        Prepare("p:setWorldLoc(" + Num(c.x) + ", " + Num(c.y) + ", " + Num(c.z) + ")");
        KESPProp* prop = Global<KESPProp>("p");
        const JBMetaVec3D<float> world = prop->GetLocalToWorldMtx().GetTranslation();
        const JBMetaVec3D<float> local = prop->GetLoc();
        // World shows whether the prop landed where asked, local how the request was converted. In
        // the first case the offset from the parent is (2, 14, -3); turned back by 30 degrees it
        // is about (8.732, 11.124, -3), and divided by the scale (2, 0.5, 1) it gives a local
        // (4.366, 22.249, -3).
        Write("worldloc", c.name, {c.px, c.py, c.pz, c.prz, c.psx, c.psy, c.x, c.y, c.z},
              {world.x, world.y, world.z, local.x, local.y, local.z});
    }
    struct WorldRotCase {
        const char* name;
        float prz, angle;
        bool parent;
    } worldRots[] = {
        {"world_rot_90_under_30", 30, 90, true},
        {"world_rot_no_parent_90", 0, 90, false},
        {"world_rot_-200_under_-75", -75, -200, true},
    };
    for (const WorldRotCase& c : worldRots) {
        // The parent is created even when it is not attached; that case gives its rotation as 0.
        Prepare("parent = RUDOTransform.new() parent:setRot(0, 0, " + Num(c.prz) + ") p = KESPProp.new()" +
                (c.parent ? " p:setParent(parent)" : ""));
        Prepare("p:setWorldRot(" + Num(c.angle) + ")");
        KESPProp* prop = Global<KESPProp>("p");
        RUDOAttribute attr;
        attr.Clear();
        ASSERT_TRUE(
            prop->ApplyAttrOp(RUDOTransformBase::Attr(RUDOTransformBase::ATTR_WORLD_Z_ROT), attr, RUDOAttribute::GET));
        EXPECT_EQ(attr.mFlags, RUDOAttribute::ATTR_READ);
        // Local angle, then the world angle read through the attribute. A world 90 under a parent
        // turned by 30 corresponds to a local 60.
        Write("worldrot", c.name, {c.prz, c.angle}, {prop->GetRot().z, attr.GetFloat(0)});
    }
    struct Loc2DCase {
        const char* name;
        // oldz differs from sz in both cases (9 against 7, -4 against 1), so the written z tells
        // whether the link touched it. The 120 degree source does the same for the rotation, which
        // the prop never sets.
        float sx, sy, sz, srz, oldz;
    } loc2d[] = {
        {"loc2d_3_4_7", 3, 4, 7, 0, 9},
        {"loc2d_rotated_source", -6, 2.5f, 1, 120, -4},
    };
    for (const Loc2DCase& c : loc2d) {
        Prepare("source = RUDOTransform.new() source:setLoc(" + Num(c.sx) + ", " + Num(c.sy) + ", " + Num(c.sz) +
                ") source:setRot(0, 0, " + Num(c.srz) + ")\np = KESPProp.new() p:setLoc(0, 0, " + Num(c.oldz) +
                ") p:setAttrLink(KESPProp.SYNC_WORLD_LOC_2D, source, RUDOTransform.TRANSFORM_TRAIT)");
        KESPProp* prop = Global<KESPProp>("p");
        Write("loc2d", c.name, {c.sx, c.sy, c.sz, c.srz, c.oldz},
              {prop->GetLoc().x, prop->GetLoc().y, prop->GetLoc().z, prop->GetRot().z});
    }

    // --- a grid tile's matrix ----------------------------------------------------
    struct TileCase {
        const char* name;
        int32_t col, row;
        float w, h;
        uint32_t tile;
    } tiles[] = {
        {"tile_3_xflip_col_2_row_5", 2, 5, 16, 8, 3u | RUDOGrid::TILE_X_FLIP},
        {"tile_7_yflip_turn_col_0_row_1", 0, 1, 12, 20, 7u | RUDOGrid::TILE_Y_FLIP | RUDOGrid::TILE_TURN},
    };
    for (const TileCase& c : tiles) {
        DQGridProp* prop = new DQGridProp;
        // The test's own reference, given up by Release once the results are written.
        prop->Retain();
        PnProbeDeck* deck = new PnProbeDeck;
        RUDOGrid* grid = new RUDOGrid;
        grid->Init(6, 8, c.w, c.h);
        grid->OnResize();
        grid->SetTile(c.col, c.row, c.tile);
        prop->SetDeck(deck);
        prop->SetGrid(grid);
        // Updated by hand and drawn by a direct call, so neither the node manager nor a render
        // pass is involved.
        prop->ScheduleUpdate();
        prop->ProcessUpdate();
        // (5, 7) is the last column and row of the 6 by 8 grid.
        prop->DrawGridRange(RUDOGridCoord(0, 0), RUDOGridCoord(5, 7));
        // The one tile set must give the only draw. Fatal, because the lines below read element 0.
        ASSERT_EQ(deck->items.size(), 1u) << c.name;
        const JBMatrix4x4& m = deck->mtx[0];
        // The tile goes in with its flag bits, since a double holds any 32-bit value exactly. Out
        // come the drawn item and the top three rows of matrix columns 0, 1 and 3; column 2 and
        // the bottom row are left out.
        Write("tile", c.name, {double(c.col), double(c.row), c.w, c.h, double(c.tile)},
              {double(deck->items[0]), m.At(0, 0), m.At(1, 0), m.At(2, 0), m.At(0, 1), m.At(1, 1), m.At(2, 1),
               m.At(0, 3), m.At(1, 3), m.At(2, 3)});
        prop->Release();
    }

    // Closing flushes the buffered lines, without which Python could read a cut-off file. The null
    // keeps TearDown from closing it twice.
    std::fclose(file);
    file = nullptr;
    std::string out;
    // The exit code is the verdict on all cases; the script's output is attached to a failure and
    // printed either way.
    EXPECT_EQ(jbtest::RunPython(std::string(JB_TEST_DIR) + "/props_oracle.py", {path}, &out), 0) << out;
    std::printf("%s", out.c_str());
}
