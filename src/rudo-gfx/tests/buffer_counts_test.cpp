// What the vertex and index buffers answer their script faces without Lua:
// the primitives the indices make, and the bounds of the vertices written.
#include <gtest/gtest.h>

#include "GfxStateTestSupport.h"
#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBBox.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"

TEST(BufferCounts, IndexBufferCountsWholePrimitives) {
    const struct {
        uint32_t indexSize, indices, primType;
        uint64_t elements;
    } cases[] = {
        {2, 7, JGL_PRIM_TRIANGLES, 2}, {4, 7, JGL_PRIM_TRIANGLES, 2}, {2, 7, JGL_PRIM_LINES, 3},
        {2, 7, JGL_PRIM_POINTS, 7},    {4, 0, JGL_PRIM_TRIANGLES, 0}, {2, 7, JGL_PRIM_TRIANGLE_STRIP, 7},
    };
    for (const auto& c : cases) {
        JBStrongPtr<RUDOIndexBuffer> ib(new RUDOIndexBuffer());
        ib->SetIndexSize(c.indexSize);
        ib->Reserve(uint64_t(c.indices) * c.indexSize);
        EXPECT_EQ(ib->CountElements(c.primType), c.elements) << c.indexSize << " " << c.indices << " " << c.primType;
    }
}

TEST(BufferCounts, VertexBufferBoundsFromTheStart) {
    RUDOVertexFormat format;
    format.DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    const float xyz[3][3] = {{1, 2, 3}, {-4, 5, 0}, {7, -8, 9}};
    vb->Reserve(sizeof xyz);
    vb->WriteBytes(xyz, sizeof xyz);
    JBBox box;
    ASSERT_TRUE(vb->ComputeBounds(format, sizeof xyz, box));
    // The first vertex's box is widened by a hair (so that it has a size).
    EXPECT_NEAR(box.mMin.x, -4.0f, 1e-6);
    EXPECT_NEAR(box.mMin.y, -8.0f, 1e-6);
    EXPECT_NEAR(box.mMax.z, 9.0f, 1e-6);
    EXPECT_EQ(vb->GetCursor(), sizeof xyz);  // after the vertices read
    // The first two vertices only, read from the start wherever the cursor was.
    vb->SetCursor(12);
    ASSERT_TRUE(vb->ComputeBounds(format, 2 * 12, box));
    EXPECT_NEAR(box.mMax.x, 1.0f, 1e-6);
    EXPECT_NEAR(box.mMin.y, 2.0f, 1e-6);
    EXPECT_NEAR(box.mMax.y, 5.0f, 1e-6);
    EXPECT_EQ(vb->GetCursor(), 24u);
    // No whole vertex: no bounds, the cursor at the start.
    vb->SetCursor(20);
    EXPECT_FALSE(vb->ComputeBounds(format, 8, box));
    EXPECT_EQ(vb->GetCursor(), 0u);
}
