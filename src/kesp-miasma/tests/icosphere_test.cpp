// The subdivided icosahedron against formulas that do not come from the
// code: vertex and face counts of a geodesic sphere (10 * 4^k + 2 and
// 20 * 4^k), Euler's V - E + F = 2 with every edge on exactly two faces,
// unit radius, every face wound the same way; and the spore mesh's buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "kesp-miasma/DQIcoSphere.h"
#include "kesp-miasma/DQMiasmaSporeMesh.h"
#include "kesp-miasma/tests/MiasmaTestSupport.h"

namespace {

using V3 = JBMetaVec3D<float>;

double Dot(const V3& a, const V3& b) { return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z; }

}  // namespace

TEST(IcoSphere, LevelsFollowTheGeodesicCountsAndStayClosedAndAlike) {
    DQIcoSphere sphere(4);
    ASSERT_EQ(sphere.mLevels.size(), 4u);
    for (uint32_t k = 0; k < 4; ++k) {
        const std::vector<uint32_t>& tris = sphere.GetLevel(k);
        const uint32_t faces = 20u << (2 * k), vertices = 10u * (1u << (2 * k)) + 2u;
        ASSERT_EQ(tris.size(), 3u * faces) << "level " << k;
        // Level k uses exactly the first 10 * 4^k + 2 vertices.
        uint32_t top = 0;
        for (uint32_t i : tris) top = std::max(top, i + 1);
        EXPECT_EQ(top, vertices) << "level " << k;
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        for (size_t i = 0; i < tris.size(); i += 3) {
            for (int e = 0; e < 3; ++e) {
                uint32_t a = tris[i + e], b = tris[i + (e + 1) % 3];
                edges[{std::min(a, b), std::max(a, b)}]++;
            }
            const V3 &a = sphere.mVertices[tris[i]], &b = sphere.mVertices[tris[i + 1]], &c = sphere.mVertices[tris[i + 2]];
            const V3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
            const V3 n{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
            const V3 centre{a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
            // The corners' faces turn clockwise seen from outside; every
            // level keeps that.
            EXPECT_LT(Dot(n, centre), 0.0) << "level " << k << " face " << i / 3;
        }
        for (const auto& e : edges) EXPECT_EQ(e.second, 2) << "level " << k;
        EXPECT_EQ(int64_t(vertices) - int64_t(edges.size()) + int64_t(faces), 2) << "level " << k;
    }
    for (const V3& p : sphere.mVertices) EXPECT_NEAR(std::sqrt(Dot(p, p)), 1.0, 1e-6);
}

TEST(IcoSphere, FirstMidpointFirstFacesAndUVs) {
    DQIcoSphere one(1);
    EXPECT_EQ(one.mVertices.size(), 12u);
    EXPECT_EQ(one.GetLevel(0).size(), 60u);
    EXPECT_EQ(one.mUVs.size(), 12u);

    DQIcoSphere sphere(2);
    ASSERT_EQ(sphere.mVertices.size(), 42u);
    ASSERT_EQ(sphere.mUVs.size(), 42u);
    const double phi = (1 + std::sqrt(5.0)) / 2, x = 1 / std::sqrt(1 + phi * phi), z = phi / std::sqrt(1 + phi * phi);
    // Vertex 12: the normalised sum of vertices 0 (-X, 0, Z) and 4 (0, Z, X).
    const double s[3] = {-x, z, z + x}, len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    EXPECT_NEAR(sphere.mVertices[12].x, s[0] / len, 1e-6);
    EXPECT_NEAR(sphere.mVertices[12].y, s[1] / len, 1e-6);
    EXPECT_NEAR(sphere.mVertices[12].z, s[2] / len, 1e-6);
    const std::vector<uint32_t> first(sphere.GetLevel(1).begin(), sphere.GetLevel(1).begin() + 12);
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 12, 14, 4, 13, 12, 1, 14, 13, 12, 13, 14}));

    // u from the angle about y measured from +z towards +x; v from the top.
    struct Case {
        V3 p;
        float u, v;
    } cases[] = {
        {{float(z), float(x), 0}, 0.25f, float((1 - x) / 2)},  // vertex 8
        {{0, 1, 0}, 0.5f, 0.0f},
        {{0, -1, 0}, 0.5f, 1.0f},
        {{1, 0, 0}, 0.25f, 0.5f},
        {{0, 0, 1}, 0.0f, 0.5f},
        {{0, 0, -1}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        const JBMetaVec2D<float> uv = DQIcoSphere::ComputeUV(c.p);
        EXPECT_NEAR(uv.x, c.u, 1e-6) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_NEAR(uv.y, c.v, 1e-6) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
    EXPECT_NEAR(sphere.mUVs[8].x, 0.25f, 1e-6);
    EXPECT_NEAR(sphere.mUVs[8].y, 0.2371f, 1e-4);
}

using SporeMeshTest = MiasmaTest;

TEST_F(SporeMeshTest, TheFieldsSphereBuffersAndName) {
    Expect("field = DQMiasmaFieldRenderer.new()");
    DQMiasmaFieldRenderer* field = Global<DQMiasmaFieldRenderer>("field");
    ASSERT_TRUE(field);
    // Made with the first cell, so that a field only made to read its
    // class (the class's registration) leaves nothing behind.
    EXPECT_FALSE(field->GetSporeMesh());
    Expect("field:lockCell(1, 1)");
    DQMiasmaSporeMesh* mesh = field->GetSporeMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->mTotalElements, 240u);
    EXPECT_EQ(mesh->mPrimType, uint32_t(JGL_PRIM_TRIANGLES));
    RUDOIndexBuffer* ib = mesh->GetIndexBuffer();
    ASSERT_TRUE(ib);
    EXPECT_EQ(ib->GetIndexSize(), 4u);
    EXPECT_EQ(ib->GetLength(), 240u * 4);
    EXPECT_EQ(mesh->GetVertexBuffer(0)->GetLength(), 42u * 28);
    EXPECT_EQ(mesh->CountSafeElements(240), 240u);
    EXPECT_EQ(mesh->mBounds.mStatus, uint32_t(JBBounds::BOUNDS_OK));
    EXPECT_FLOAT_EQ(mesh->mBounds.mBox.mMin.x, -1.0f);
    EXPECT_FLOAT_EQ(mesh->mBounds.mBox.mMax.z, 1.0f);
    // Every vertex: the unit position, w 1, its UV and white.
    const uint8_t* bytes = static_cast<const uint8_t*>(mesh->GetVertexBuffer(0)->GetBuffer());
    DQIcoSphere sphere(2);
    for (int i = 0; i < 42; ++i) {
        float w[6];
        uint32_t colour;
        std::memcpy(w, bytes + i * 28, 24);
        std::memcpy(&colour, bytes + i * 28 + 24, 4);
        EXPECT_NEAR(std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]), 1.0, 1e-6);
        EXPECT_EQ(w[3], 1.0f);
        EXPECT_EQ(w[4], sphere.mUVs[i].x);
        EXPECT_EQ(w[5], sphere.mUVs[i].y);
        EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
    EXPECT_STREQ(mesh->TypeName(), "RUDOMesh");
    EXPECT_EQ(AsType<DQMiasmaSporeMesh>(static_cast<RTTIBase*>(mesh)), mesh);
    RUDORegisterLuaClasses<RUDOMesh>();
    {
        RUDOScopedLuaState s(L);
        static_cast<RUDOLuaObject*>(mesh)->PushLuaUserdata(s);
        lua_setglobal(L, "mesh");
    }
    EXPECT_EQ(String("return mesh:getClassName()"), "RUDOMesh");
}
