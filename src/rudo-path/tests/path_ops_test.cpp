// The check a navigation mesh build makes of each polygon path before it
// builds: the first vertex whose x or y is not finite (z is not read).
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "rudo-path/KESPPolyPath.h"

TEST(PolyPath, FindNonFiniteVertNamesTheFirst) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<JBMetaVec3D<float>> verts;
        bool found;
        uint32_t index;
    } cases[] = {
        {{}, false, 0},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, nan}}, false, 0},  // z is not a coordinate of the face
        {{{0, 0, 0}, {1, nan, 0}, {inf, 1, 0}}, true, 1},
        {{{-inf, 0, 0}}, true, 0},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, inf, 0}}, true, 3},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        JBStrongPtr<KESPPolyPath> p(new KESPPolyPath());
        ASSERT_TRUE(p->Reserve(uint32_t(cases[i].verts.size())));
        for (uint32_t v = 0; v < cases[i].verts.size(); ++v) p->SetVert(v, cases[i].verts[v]);
        uint32_t index = 99;
        EXPECT_EQ(p->FindNonFiniteVert(index), cases[i].found) << i;
        if (cases[i].found) EXPECT_EQ(index, cases[i].index) << i;
    }
}
