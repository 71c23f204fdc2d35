// Vector shapes tesselated into vertex and index streams and drawn as
// triangles on a real OpenGL 3.3 context under Xvfb, compared with golden
// images that tests/make_vector_goldens.py computes from the shapes'
// geometry with shapely (data/pixels/*.ppm, 64x64): a rotated filled
// rectangle, a filled ellipse, a centred stroke band and a polyline stroked
// with round caps and joins. World units are pixels, y up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <string>
#include <vector>

#include "jb-stream/JBMemStream.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-vector/RUDOVectorTesselator.h"
#include "rudo-vector/tests/VectorGLFixture.h"
#include "rudo-vector/tests/VectorTestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vectorpixels {

// Position (4 floats) and packed colour: 20 bytes.
struct Mesh {
    std::vector<float> v;  // 5 words per vertex, the colour's bits in the fifth
    std::vector<uint32_t> i;
};

Mesh gMesh;

Mesh Tesselate(RUDOVectorTesselator& t) {
    RUDOVertexFormat f;
    f.DeclareAttribute(-1, JGL_TYPE_FLOAT, 4, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    f.DeclareAttribute(-1, JGL_TYPE_UNSIGNED_BYTE, 4, RUDOVertexFormat::ATTRIBUTE_COLOR, true);
    JBMemStream vs, is;
    t.TesselateToStreams(vs, is, f, RUDOVectorShape::TESSELATE_ALL);
    Mesh m;
    vectest::ReadBack(vs, is, m.v, m.i);
    return m;
}

// drawVectorMesh(): the current mesh's triangles in their vertex colours.
int DrawVectorMesh(lua_State*) {
    RUDODraw* draw = RUDODraw::Get();
    if (!draw) return 0;
    for (size_t k = 0; k + 2 < gMesh.i.size(); k += 3) {
        JBMetaVec3D<float> p[3];
        uint32_t color = 0;
        for (int c = 0; c < 3; ++c) {
            const float* v = &gMesh.v[size_t(gMesh.i[k + c]) * 5];
            p[c] = {v[0], v[1], v[2]};
            std::memcpy(&color, &v[4], 4);
        }
        draw->SetPenColor(color);
        draw->DrawTriangle(p[0], p[1], p[2]);
    }
    return 0;
}

class VectorPixelsTest : public VectorGLTest {
protected:
    void SetUp() override {
        VectorGLTest::SetUp();
        if (!glContext) return;
        lua_pushcfunction(L, &DrawVectorMesh);
        lua_setglobal(L, "drawVectorMesh");
        ASSERT_EQ(SetPixelRender("drawVectorMesh()"), 0);
    }
    drawgolden::Rgb Frame(RUDOVectorTesselator& t) {
        gMesh = Tesselate(t);
        return RenderFrame();
    }
    void Expect(RUDOVectorTesselator& t, const char* name) {
        drawgolden::ExpectGolden(Frame(t), std::string(JB_TEST_DIR) + "/data/pixels/" + name);
    }
};

}  // namespace vectorpixels

using vectorpixels::VectorPixelsTest;

TEST_F(VectorPixelsTest, ShapesMatchTheirGoldens) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the software driver's own blocks
#endif
    {
        RUDOVectorTesselator t;
        JBMetaAffine2D<float> m;
        const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
        m.Init(c, s, -s, c, 32 - 32 * c + 32 * s, 32 - 32 * s - 32 * c);  // 30 degrees about (32, 32)
        t.PushTransformStep(m);
        static_cast<RUDOVectorRect*>(t.PushShape(RUDOVectorShape::TYPE_RECT))->Init(14, 20, 50, 44);
        Expect(t, "rect.ppm");
    }
    {
        RUDOVectorTesselator t;
        t.mStyle.mCircleResolution = 64;
        static_cast<RUDOVectorEllipse*>(t.PushShape(RUDOVectorShape::TYPE_ELLIPSE))->Init(32, 32, 26, 14);
        Expect(t, "ellipse.ppm");
    }
    {
        RUDOVectorTesselator t;
        t.mStyle.mFillStyle = RUDOVectorStyle::FILL_NONE;
        t.mStyle.mStrokeStyle = RUDOVectorStyle::STROKE_CENTER;
        t.mStyle.mStrokeWidth = 6;
        static_cast<RUDOVectorRect*>(t.PushShape(RUDOVectorShape::TYPE_RECT))->Init(16, 16, 48, 48);
        Expect(t, "band.ppm");
    }
    {
        RUDOVectorTesselator t;
        t.mStyle.mFillStyle = RUDOVectorStyle::FILL_NONE;
        t.mStyle.mStrokeStyle = RUDOVectorStyle::STROKE_CENTER;
        t.mStyle.mStrokeWidth = 8;
        t.mStyle.mCapStyle = RUDOVectorStyle::CAP_ROUND;
        t.mStyle.mJoinStyle = RUDOVectorStyle::JOIN_ROUND;
        t.mStyle.mCircleResolution = 128;
        const JBMetaVec2D<float> pts[3] = {{8, 12}, {30, 50}, {56, 20}};
        t.PushShape(RUDOVectorShape::TYPE_POLYGON)->SetVertices(pts, 3, false);
        Expect(t, "polyline.ppm");
    }
}
