// The mesh's draw calls on the recording interface: the whole mesh, span
// lists (empty spans skipped), the batch bracket that binds the buffers
// once, selection sets drawn by item, and draws cut short before an element
// that names a vertex past the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../rudo-gfx/tests/GfxStateTestSupport.h"
#include "rudo-gfx/materials/RUDOMaterialBatch.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-vector/RUDOSelectionMesh.h"
#include "rudo-vector/tests/MeshTestSupport.h"

namespace {

// A parent batch answering item i with material i % 3 of its own, none
// for the items listed as bare.
class MeshTestBatch : public RUDOMaterialBatchBase {
public:
    RUDO_LUA_FACTORY_CLASS(MeshTestBatch)
    MeshTestBatch() { JB_RTTI_INIT(RUDOMaterialBatchBase); }
    RUDOMaterial* GetMaterial(uint32_t index) override {
        for (uint32_t b : bare)
            if (b == index) return nullptr;
        return &materials[index % 3];
    }
    RUDOMaterial materials[3];
    std::vector<uint32_t> bare;
};

}  // namespace

RUDO_LUA_FACE(MeshTestBatch) {}

namespace {

class MeshDrawTest : public gfxtest::GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        RUDOMaterialMgr::Affirm();
        RUDOShaderMgr::Affirm()->GetShader(RUDOShaderMgr::MESH_SHADER)->GetProgram()->FinishInit();
        state->ResetState();
        Take();
    }
    // New buffers and arrays are created on the device before they bind.
    void Ready() {
        mgr->GetResourceClerk().Update();
        Take();
    }
    // The draw commands recorded since the last call, and how often the
    // vertex array was bound among them.
    std::vector<std::string> Draws(int* binds = nullptr) {
        state->FlushToGPU();
        std::vector<std::string> out;
        int b = 0;
        for (const std::string& l : Take()) {
            if (l.rfind("Draw", 0) == 0 && l.rfind("DrawBuffers", 0) != 0) out.push_back(l);
            if (l.rfind("BindVertexArray R", 0) == 0) ++b;
        }
        if (binds) *binds = b;
        return out;
    }
    static std::string Elements(uint32_t count, uint64_t offset) {
        return "DrawElements " + gfxtest::H(JGL_PRIM_TRIANGLES) + " " + std::to_string(count) + " " +
               gfxtest::H(JGL_TYPE_UNSIGNED_INT) + " null " + std::to_string(offset);
    }
};

std::vector<float> Grid(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.insert(v.end(), {float(i % 4), float(i / 4), 0});
    return v;
}

}  // namespace

TEST_F(MeshDrawTest, WholeMeshSpansAndBatches) {
    std::vector<uint32_t> idx;
    for (uint32_t i = 0; i < 12; ++i) idx.push_back(i);
    JBStrongPtr<RUDOMesh> mesh = meshtest::MakeMesh(Grid(12), &idx, JGL_PRIM_TRIANGLES, 12);
    Ready();
    mesh->Draw(0);
    EXPECT_EQ(Draws(), (std::vector<std::string>{Elements(12, 0)}));

    RUDOMeshSpan spans[3];
    spans[0].mBase = 0, spans[0].mTop = 6, spans[0].mNext = &spans[1];
    spans[1].mBase = 6, spans[1].mTop = 6, spans[1].mNext = &spans[2];
    spans[2].mBase = 9, spans[2].mTop = 12;
    mesh->DrawSpans(0, spans);
    EXPECT_EQ(Draws(), (std::vector<std::string>{Elements(6, 0), Elements(3, 36)}));

    // A batch binds once; each item draws.
    mesh->BeginDrawBatch();
    for (uint32_t item = 0; item < 3; ++item) mesh->Draw(item);
    mesh->EndDrawBatch();
    int binds = 0;
    EXPECT_EQ(Draws(&binds), std::vector<std::string>(3, Elements(12, 0)));
    EXPECT_LE(binds, 1);

    // Without an index buffer the elements are the vertices.
    JBStrongPtr<RUDOMesh> plain = meshtest::MakeMesh(Grid(6), nullptr, JGL_PRIM_TRIANGLES, 6);
    Ready();
    plain->Draw(0);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawArrays " + gfxtest::H(JGL_PRIM_TRIANGLES) + " 0 6"}));
    // A new mesh has nothing to draw.
    JBStrongPtr<RUDOMesh> empty(new RUDOMesh());
    Ready();
    empty->Draw(0);
    empty->BeginDrawBatch();
    empty->Draw(1);
    empty->EndDrawBatch();
    EXPECT_TRUE(Draws().empty());
}

// Inside a batch a frame is pushed when the material changes and popped at
// the next change and at the end: the material stack is as deep after the
// batch as before, whatever the run of materials (none among them).
TEST_F(MeshDrawTest, BatchMaterialFramesBalance) {
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    JBStrongPtr<MeshTestBatch> batch(new MeshTestBatch());
    JBStrongPtr<RUDOMesh> mesh = meshtest::MakeMesh(Grid(6), nullptr, JGL_PRIM_TRIANGLES, 6);
    mesh->SetParentMaterialBatch(batch);
    Ready();
    struct Case {
        const char* name;
        std::vector<uint32_t> items, bare;
        std::vector<uint32_t> depths;  // after each item
    };
    const Case cases[] = {
        {"A A B", {0, 3, 1}, {}, {1, 1, 1}},
        {"A none B", {0, 1, 2}, {1}, {1, 1, 1}},
        {"none first", {1, 0, 1}, {1}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batch->bare = c.bare;
        const uint32_t before = materials->GetDepth();
        mesh->BeginDrawBatch();
        for (size_t k = 0; k < c.items.size(); ++k) {
            mesh->Draw(c.items[k]);
            EXPECT_EQ(materials->GetDepth() - before, c.depths[k]) << "after item " << k;
        }
        mesh->EndDrawBatch();
        EXPECT_EQ(materials->GetDepth(), before);
        EXPECT_EQ(Draws().size(), c.items.size());
    }
}

TEST_F(MeshDrawTest, DrawsStopBeforeAnElementPastTheBuffers) {
    struct Case {
        const char* name;
        std::vector<uint32_t> idx;
        uint32_t total;
        std::vector<std::string> draws;
    };
    const Case cases[] = {
        {"index past the vertices", {0, 1, 2, 3, 4, 99}, 6, {Elements(5, 0)}},
        {"first index past the vertices", {70000, 1, 2}, 3, {}},
        {"more elements than indices", {0, 1, 2}, 9, {Elements(3, 0)}},
        {"more elements than vertices", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JBStrongPtr<RUDOMesh> mesh =
            meshtest::MakeMesh(Grid(6), c.idx.empty() ? nullptr : &c.idx, JGL_PRIM_TRIANGLES, c.total);
        if (c.idx.empty()) mesh->mTotalElements = 9;  // six vertices only
        Ready();
        mesh->Draw(0);
        if (c.idx.empty())
            EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawArrays " + gfxtest::H(JGL_PRIM_TRIANGLES) + " 0 6"}));
        else EXPECT_EQ(Draws(), c.draws);
    }
}

TEST_F(MeshDrawTest, SelectionSetsDrawByItem) {
    JBStrongPtr<RUDOMesh> mesh = meshtest::MakeMesh(Grid(12), nullptr, JGL_PRIM_TRIANGLES, 12);
    JBStrongPtr<RUDOSelectionMesh> sel(new RUDOSelectionMesh());
    Ready();
    sel->Draw(0);  // no mesh
    sel->SetMesh(mesh);
    sel->Draw(0);  // no sets
    EXPECT_TRUE(Draws().empty());
    sel->AddSelection(0, 0, 3);
    sel->AddSelection(0, 6, 9);
    sel->AddSelection(1, 3, 6);
    sel->ReserveSets(0);
    sel->AddSelection(0, 0, 3);
    sel->AddSelection(2, 6, 12);
    const std::string tri = gfxtest::H(JGL_PRIM_TRIANGLES);
    // Three sets, set 1 empty: items 0 and 3 draw set 0, item 1 nothing, item 2 set 2.
    for (uint32_t item : {0u, 1u, 2u, 3u}) sel->Draw(item);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawArrays " + tri + " 0 3", "DrawArrays " + tri + " 6 6",
                                                 "DrawArrays " + tri + " 0 3"}));
    // The bracket reaches the mesh: one bind for the run.
    sel->BeginDrawBatch();
    sel->Draw(0);
    sel->Draw(2);
    sel->EndDrawBatch();
    int binds = 0;
    EXPECT_EQ(Draws(&binds).size(), 2u);
    EXPECT_LE(binds, 1);
}
