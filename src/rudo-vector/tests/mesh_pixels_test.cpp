// Mesh decks drawn from a render table on a real OpenGL 3.3 context under
// Xvfb, compared with the golden image tests/make_mesh_golden.py computes
// from the triangles' numbers (data/pixels/mesh.ppm, 64x64): a selection
// mesh drawing one set of an indexed mesh's elements through the mesh's
// span draw, and a mesh whose index buffer names a vertex past the end,
// whose draw stops before that element. World units are pixels, y up.
// First: it brings the GL extension loader, which must come before any OpenGL header.
#include "rudo-vector/tests/VectorGLFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-image/RUDOImage.h"
#include "rudo-vector/RUDOSelectionMesh.h"
#include "rudo-vector/tests/MeshTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace meshpixels {

// One vertex of the "XYZWUVC" format; the colour packed red lowest.
struct Vertex {
    float x, y, z, w, u, v;
    uint32_t rgba;
};

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kYellow = 0xFF00FFFFu,
                   kWhite = 0xFFFFFFFFu;

std::vector<float> Words(const std::vector<Vertex>& v) {
    std::vector<float> words(v.size() * 7);
    std::memcpy(words.data(), v.data(), v.size() * sizeof(Vertex));
    return words;
}

void Triangle(std::vector<Vertex>& out, float ax, float ay, float bx, float by, float cx, float cy, uint32_t c) {
    out.push_back({ax, ay, 0, 1, 0.5f, 0.5f, c});
    out.push_back({bx, by, 0, 1, 0.5f, 0.5f, c});
    out.push_back({cx, cy, 0, 1, 0.5f, 0.5f, c});
}

class MeshPixelsTest : public VectorGLTest {
protected:
    void SetUp() override {
        VectorGLTest::SetUp();
        if (!glContext) return;
        RUDORegisterLuaClasses<RUDOMesh, RUDOSelectionMesh>();
        // The mesh shader multiplies by the texture: a white one stands in for none.
        texture = jbtest::WhiteTexture();
        ASSERT_TRUE(texture);
        mgr->GetGfxState().SetDefaultTexture(texture);
    }
    void TearDown() override {
        if (glContext) {
            Run("RUDORenderMgr.setRender(nil) sel = nil bad = nil");
            mgr->GetGfxState().SetDefaultTexture(nullptr);
            texture = JBStrongPtr<RUDOTexture>();
        }
        VectorGLTest::TearDown();
    }
    void SetGlobal(const char* name, RUDOLuaObject* object) {
        RUDOScopedLuaState s(L);
        object->PushLuaUserdata(s);
        lua_setglobal(L, name);
    }
    JBStrongPtr<RUDOTexture> texture;
};

}  // namespace meshpixels

using meshpixels::MeshPixelsTest;

TEST_F(MeshPixelsTest, SelectionAndBadIndicesMatchTheGolden) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    using namespace meshpixels;
    RUDOVertexFormat* format = RUDOVertexFormatMgr::Get()->GetFormat(RUDOVertexFormatMgr::XYZWUVC);
    std::vector<Vertex> quads;
    Triangle(quads, 4, 4, 28, 4, 4, 28, kRed);
    Triangle(quads, 36, 4, 60, 4, 60, 28, kGreen);
    Triangle(quads, 4, 36, 28, 36, 16, 60, kBlue);
    Triangle(quads, 36, 36, 60, 36, 48, 60, kYellow);
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 12; ++i) all.push_back(i);
    JBStrongPtr<RUDOMesh> mesh = meshtest::MakeMesh(Words(quads), &all, JGL_PRIM_TRIANGLES, 12, 4, format);
    JBStrongPtr<RUDOSelectionMesh> sel(new RUDOSelectionMesh());
    sel->SetMesh(mesh);
    sel->AddSelection(0, 0, 6);
    sel->AddSelection(0, 9, 12);

    std::vector<Vertex> bad;
    Triangle(bad, 22, 14, 42, 14, 32, 30, kWhite);
    bad.push_back({8, 40, 0, 1, 0.5f, 0.5f, kWhite});
    bad.push_back({20, 52, 0, 1, 0.5f, 0.5f, kWhite});
    const std::vector<uint32_t> badIndices = {0, 1, 2, 3, 4, 99};
    JBStrongPtr<RUDOMesh> badMesh = meshtest::MakeMesh(Words(bad), &badIndices, JGL_PRIM_TRIANGLES, 6, 2, format);

    SetGlobal("sel", sel);
    SetGlobal("bad", badMesh);
    ASSERT_EQ(SetPixelRender("RUDODraw.setPenColor(1, 1, 1, 1) sel:draw(1) bad:draw(1)"), 0);
    const drawgolden::Rgb frame = RenderFrame();
    EXPECT_GT(drawgolden::Lit(frame), 600);
    drawgolden::ExpectGolden(frame, std::string(JB_TEST_DIR) + "/data/pixels/mesh.ppm");
}
