// The mesh and selection-mesh faces as scripts use them: building a mesh
// from buffers, the setters, picking and ray results, outlines and
// coordinates, the trees, the geometry writer's mesh form, the selection
// sets by 1-based numbers, and saves of a mesh's own keys.
#include <gtest/gtest.h>

#include "rudo-data/RUDOStreams.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-vector/RUDOGeometryWriter.h"
#include "rudo-vector/RUDOMesh.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/RUDOSelectionMesh.h"

namespace {

// Drives the mesh classes through Lua source given to Run, where a result of 0 means the chunk
// ended without a failed assert, so many of the checks sit in the scripts themselves. SetUp
// registers the classes and leaves a global square() that builds a fresh mesh on each call, so
// changes to one mesh do not reach the next. Globals outlive a chunk within a test: the save test
// stores its result in one, and C++ then reads the fields. The selection test compares printed
// text to see the spans.
class MeshLua : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDOGfxMgr::Affirm();
        RUDOGeometryWriter::Affirm();
        // Scripts reach these classes as globals. square() sizes its buffers to fit: 4 * 12 bytes
        // hold four vertices of three floats, and 12 bytes hold six 2-byte indices, matching the
        // element count. It sets the bounds by hand because picking rejects points outside them,
        // and unset bounds are a zero box at the origin.
        RUDORegisterLuaClasses<RUDOMesh, RUDOSelectionMesh, RUDOGeometryWriter, RUDOMemStream, RUDOVertexFormat,
                               RUDOVertexBuffer, RUDOIndexBuffer, RUDORegion, RUDOSerializer, RUDODeserializer>();
        // square(): two triangles over (0, 0)-(2, 2) at z = 0, indexed (16-bit).
        ASSERT_EQ(Run(R"(
            function square()
                local f = RUDOVertexFormat.new()
                f:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 3)
                local vb = RUDOVertexBuffer.new()
                vb:reserve(4 * 12)
                vb:writeFloat(0, 0, 0,  2, 0, 0,  2, 2, 0,  0, 2, 0)
                local ib = RUDOIndexBuffer.new()
                ib:setIndexSize(2)
                ib:reserve(12)
                ib:writeU16(0, 1, 2, 0, 2, 3)
                local m = RUDOMesh.new()
                m:setVertexBuffer(vb, f)
                m:setIndexBuffer(ib)
                m:setTotalElements(6)
                m:setBounds(0, 0, 0, 2, 2, 0)
                return m
            end)"),
                  0);
    }
};

}  // namespace

TEST_F(MeshLua, MeshFace) {
    // Triangle 1 has corners (0, 0), (2, 0), (2, 2) and triangle 2 has (0, 0), (2, 2), (0, 2), so
    // (1.5, 0.5) lies in the first alone. A nil third argument keeps the point 2D while leaving
    // room for a first primitive after it. The ray starts at z = 4 and moves -2 per unit of t, so
    // it meets z = 0 at t = 2, not at the distance 4. One triangle's coordinates are nine floats,
    // 36 bytes.
    const char* chunks[] = {
        // Constants, and a new mesh: triangles, no elements, empty bounds.
        R"(assert(RUDOMesh.GL_TRIANGLES == 0x7000008B and RUDOMesh.GL_POINTS == 0x70000088)
           assert(RUDOMesh.GL_LINE_LOOP == 0x70000085 and RUDOMesh.GL_TRIANGLE_STRIP == 0x7000008A)
           assert(RUDOMesh.AXIS_MASK_ALL == 7 and RUDOMesh.Z_AXIS_MASK == 4)
           local m = RUDOMesh.new()
           local b = {m:getBounds()}
           assert(#b == 6 and b[1] == 0 and b[6] == 0)
           assert(m:getPrimsForPoint(0, 0) == nil and m:intersectRay(0, 0, 1, 0, 0, -1) == nil))",
        // Picking: the shared diagonal hits both; first and last bound the search.
        R"(local m = square()
           local a, b = m:getPrimsForPoint(1, 1)
           assert(a == 1 and b == 2, tostring(a) .. " " .. tostring(b))
           assert(select('#', m:getPrimsForPoint(1.5, 0.5)) == 1 and m:getPrimsForPoint(1.5, 0.5) == 1)
           assert(m:getPrimsForPoint(1, 1, nil, 2) == 2)
           assert(m:getPrimsForPoint(1, 1, 0) == 1)          -- 3D point inside the flat box
           assert(m:getPrimsForPoint(1, 1, 3) == nil)        -- 3D point outside the bounds
           assert(m:getPrimsForPoint(5, 5) == nil)
           local t, x, y, z = m:intersectRay(0.5, 1.5, 4, 0, 0, -2)
           assert(t == 2 and x == 0.5 and y == 1.5 and z == 0, t))",
        // Outlines, coordinates and trees.
        R"(local m = square()
           local r = m:getRegionForPrim(1, 2)
           assert(r:countPolygons() == 1 and r:pointInside(1.5, 0.5) and r:pointInside(0.5, 1.5))
           local r2 = RUDORegion.new()
           assert(m:getRegionForPrim(2, 1, r2) == r2 and r2:countPolygons() == 1)
           assert(r2:pointInside(0.5, 1.5) and not r2:pointInside(1.5, 0.5))
           local s = RUDOMemStream.new()
           m:readPrimCoords(s, 2, 1)
           assert(s:getLength() == 36)
           s:seek(0)
           local c = {s:readFloat(9)}
           assert(c[1] == 0 and c[4] == 2 and c[5] == 2 and c[7] == 0 and c[8] == 2)
           m:buildQuadTree()
           m:buildTernaryTree(RUDOMesh.X_AXIS_MASK, 1)
           m:printPartition())",
        // Setters; setBounds without six numbers resets the bounds.
        R"(local m = square()
           m:setPrimType(RUDOMesh.GL_TRIANGLE_STRIP)
           m:setTotalElements(4)
           -- elements 0, 1, 2, 0: the second triangle (2, 1, 3) is the first one again
           local a, b = m:getPrimsForPoint(1.9, 1)
           assert(a == 1 and b == 2)
           m:setBounds()
           assert(select(4, m:getBounds()) == 0)
           m:setBounds(0, 0, 0, 1, 1, 1, 1)
           assert(select(4, m:getBounds()) == 0)
           m:setPenWidth(2.5)
           m:setIndexBuffer(nil)
           m:setIndexBuffer(RUDOMemStream.new()))",
    };
    // EXPECT lets the later chunks run after one fails; the chunk's text is printed to tell which
    // it was.
    for (const char* c : chunks) EXPECT_EQ(Run(c), 0) << c;
}

// A save holds the buffers, element count, bounds and the pen width as a
// whole number; the primitive type is not saved.
TEST_F(MeshLua, SavedAndRead) {
    // back is assigned without local so that it outlives the chunk for the C++ checks. ASSERT ends
    // the test if the script fails, since back may then be unset.
    ASSERT_EQ(Run(R"(
        local m = square()
        m:setPenWidth(1.5)
        m:setPrimType(RUDOMesh.GL_TRIANGLE_FAN)
        script = RUDOSerializer.serializeToString({ m = m })
        back = loadstring(script)().m
        assert(back ~= m)
        local b = {back:getBounds()}
        assert(b[4] == 2 and b[5] == 2 and b[6] == 0, table.concat(b, " "))
        local a, c = back:getPrimsForPoint(1, 1)                 -- triangles again, through the saved indices
        assert(a == 1 and c == 2))"),
              0);
    // The pop drops only the stack's reference; the global still holds the userdata, so the
    // pointer stays usable below.
    lua_getglobal(L, "back");
    RUDOMesh* back = RUDOLuaState(L).GetLuaObject<RUDOMesh>(-1, false);
    lua_pop(L, 1);
    ASSERT_NE(back, nullptr);
    // 1.5 comes back as 1: the fraction is cut off, not rounded up to 2.
    EXPECT_EQ(back->mPenWidth, 1.0f);
    EXPECT_EQ(back->mPrimType, uint32_t(JGL_PRIM_TRIANGLES));
    EXPECT_EQ(back->mTotalElements, 6u);
    ASSERT_NE(back->GetIndexBuffer(), nullptr);
    // The size must survive along with the bytes: read as 4-byte indices, the 12 bytes would hold
    // three elements, not six.
    EXPECT_EQ(back->GetIndexBuffer()->GetIndexSize(), 2u);
}

TEST_F(MeshLua, GeometryWriterMeshForm) {
    // No script here calls setBounds, so the bounds come from the vertices. In the second mesh,
    // indices 0, 2, 3 give the triangle (0, 0), (1, 1), (0, 1), which holds (0.2, 0.7); ignoring
    // the indices would use vertices 0, 1, 2 and hit (0.7, 0.2) instead. An empty index stream
    // still gives a mesh, while leaving the stream out gives nil.
    EXPECT_EQ(Run(R"(
        local G = RUDOGeometryWriter
        local f = RUDOVertexFormat.new()
        f:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 3)
        local s, is = RUDOMemStream.new(), RUDOMemStream.new()
        s:writeFloat(-1, -2, 0,  3, -2, 0,  -1, 4, 1)
        s:seek(0)
        local m = G.getMesh(f, s, nil, is, nil)
        assert(m and m:getClassName() == "RUDOMesh")
        local x0, y0, z0, x1, y1, z1 = m:getBounds()
        assert(math.abs(x0 + 1) < 1e-5 and math.abs(y1 - 4) < 1e-5 and math.abs(z1 - 1) < 1e-5)
        assert(m:getPrimsForPoint(0, 0) == 1)
        -- an index stream of 32-bit indices; the sixth argument is the index size
        local s2, is2 = RUDOMemStream.new(), RUDOMemStream.new()
        s2:writeFloat(0, 0, 0,  1, 0, 0,  1, 1, 0,  0, 1, 0)
        is2:writeU32(0, 2, 3)
        s2:seek(0) is2:seek(0)
        local m2 = G.getMesh(f, s2, nil, is2, nil, 2)
        assert(m2:getPrimsForPoint(0.2, 0.7) == 1 and m2:getPrimsForPoint(0.7, 0.2) == nil)
        -- no vertices at all: a mesh with nothing to pick
        local m3 = G.getMesh(f, RUDOMemStream.new(), nil, RUDOMemStream.new(), nil)
        assert(m3 and m3:getPrimsForPoint(0, 0) == nil)
        assert(G.getMesh(f, s) == nil))"),
              0);
}

TEST_F(MeshLua, SelectionFace) {
    // Both captures start before the script: this one collects the cast message, the next one the
    // printed sets.
    BeginCapture();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run(R"(
        local m = square()
        local sel = RUDOSelectionMesh.new()
        assert(sel:getMesh() == nil)
        sel:setMesh(m)
        assert(sel:getMesh() == m)
        assert(sel:addSelection(1, 1, 5) == 1)          -- set 1, elements 1..4
        assert(sel:addSelection(3, 4, 8) == 3)          -- set 3
        assert(sel:addSelection(10, 12) == 2)           -- the free set 2
        sel:printSelection(1)
        sel:printSelection()
        sel:clearSelection(1, 2, 3)
        sel:printSelection(1)
        sel:mergeSelection(1, 2)
        sel:printSelection()
        sel:clearSelection(3)
        sel:printSelection()
        sel:reserveSelections(2)
        assert(sel:addSelection(1, 2) == 1)
        sel:setDeck(RUDOMemStream.new())                -- not a mesh: cleared
        assert(sel:getMesh() == nil)
        sel:setDeck(m)
        assert(sel:getMesh() == m))"),
              0);
    // Spans print 0-based with the end excluded, in element order, not by set number. Set 1 is
    // added as 0 to 4 and set 3 as 3 to 7; the later one takes the shared element 3, leaving
    // 1:[0-3]. Clearing from 2 to 3 in set 1 removes element 1 and splits that span into [0-1] and
    // [2-3]. Merging set 2 into set 1 relabels [9-11].
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "set 0 - 1:[0-3]\n"
              "1:[0-3], 3:[3-7], 2:[9-11]\n"
              "set 0 - 1:[0-1], 1:[2-3]\n"
              "1:[0-1], 1:[2-3], 3:[3-7], 1:[9-11]\n"
              "1:[0-1], 1:[2-3], 1:[9-11]\n");
    // Position 2 is the stream, as the selection mesh itself is argument 1. The bad cast is only
    // reported: the script runs on to its end.
    EXPECT_NE(EndCapture().find("Bad cast at position 2"), std::string::npos);
}
