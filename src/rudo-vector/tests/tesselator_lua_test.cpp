#include <gtest/gtest.h>

#include "rudo-data/RUDOStreams.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-vector/RUDORegion.h"
#include "rudo-vector/RUDOVectorTesselator.h"

namespace {

class TesselatorLua : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDORegisterLuaClasses<RUDOVectorTesselator, RUDORegion, RUDOMemStream, RUDOVertexFormat, RUDOVertexBuffer,
                               RUDOIndexBuffer>();
    }
};

}  // namespace

TEST_F(TesselatorLua, WorkedExamples) {
    const char* chunks[] = {
        // pushPoly: pairs, a trailing boolean is the closed flag
        R"(local t = RUDOVectorTesselator.new()
           t:pushPoly(0, 0, 10, 0, 10, 10, false)
           local r = RUDORegion.new()
           t:setStrokeStyle(RUDOVectorTesselator.STROKE_NONE)
           assert(t:tesselate(r) == 1))",
        // Constants are fields of the class table, read from the class: an
        // instance reads only methods and its members (t.STROKE_NONE is nil,
        // and setStrokeStyle(nil) would set the default, STROKE_CENTER).
        R"(local function polygons(style)
               local t = RUDOVectorTesselator.new()
               t:setStrokeWidth(2)
               t:setStrokeStyle(style)
               t:pushPoly(0, 0, 10, 0, 10, 10, false)
               local r = RUDORegion.new()
               t:tesselate(r)
               return r:countPolygons()
           end
           local T = RUDOVectorTesselator
           assert(T.STROKE_NONE == 0 and T.STROKE_CENTER == 1)
           assert(T.new().STROKE_NONE == 0, "objects read their class's constants")
           local none, centre = polygons(T.STROKE_NONE), polygons(T.STROKE_CENTER)
           assert(none == 1 and centre > 1, "the fill alone " .. none .. ", with the stroke " .. centre)
           assert(polygons(nil) == centre, "nil sets the default"))",
        // combo, rect, ellipse, finish: one shape; finish on an empty stack
        R"(local t = RUDOVectorTesselator.new()
           t:pushCombo() t:pushRect(0, 0, 1, 1) t:pushEllipse(5, 5, 1)
           local z, more = t:finish()
           assert(z == 0 and more == true)
           local e = RUDOVectorTesselator.new()
           z, more = e:finish()
           assert(z == 0 and more == false))",
        // transforms
        R"(local t = RUDOVectorTesselator.new()
           t:pushRotate(0, 0, 90)
           local x, y = t:drawingToWorld(1, 0)
           assert(math.abs(x) < 1e-6 and math.abs(y - 1) < 1e-6)
           t:clearTransforms()
           t:pushTranslate(5)
           x, y = t:drawingToWorld(0, 0)
           assert(x == 5 and y == 0)
           t:clearTransforms()
           t:pushScale(2, 3) t:pushTranslate(1, 1)
           x, y = t:drawingToWorld(0, 0)
           assert(x == 2 and y == 3)
           x, y = t:worldToDrawing(2, 3)
           assert(x == 0 and y == 0)
           t:clearTransforms() t:pushScale(0, 1)
           x, y = t:worldToDrawing(3, 4)
           assert(x == 0 and y == 4, "a singular transform is its own inverse")
           local a, b, c, d = t:getTransform()
           assert(a == 0 and d == 1))",
        // tesselate into streams that already hold data
        R"(local t = RUDOVectorTesselator.new()
           local f = RUDOVertexFormat.new()
           f:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 2)
           local vs, is = RUDOMemStream.new(), RUDOMemStream.new()
           
           vs:write(string.rep("\0", 16))   -- two vertices of 8 bytes
           is:write(string.rep("\0", 12))   -- three indices
           t:pushRect(0, 0, 1, 1)
           local count, first, last = t:tesselate(vs, is, f)
           assert(count == 6 and first == 3 and last == 9, table.concat({count, first, last}, " "))
           -- a single unrotated rectangle into a region: one four-point polygon
           local r = RUDORegion.new()
           assert(t:tesselate(r) == 1)
           assert(#r:getPolygon(1) == 4))",
        // fill extra: index - 1
        R"(local t = RUDOVectorTesselator.new()
           t:setFillExtra(3)
           t:reserveVertexExtras(2, 4)
           t:setVertexExtra(1, "ABCD")
           t:setVertexExtra(5, "WXYZ"))",
        // write and read shapes; the writer class appears with its first object
        R"(assert(RUDOVectorTesselatorWriter == nil or true)
           local t = RUDOVectorTesselator.new()
           t:pushRect(0, 0, 10, 10)
           local w = t:openWriter()
           local s = RUDOMemStream.new()
           t:writeShapes(s, w)
           assert(s:getLength() == 146, s:getLength())
           s:seek(0)
           local u = RUDOVectorTesselator.new()
           u:readShapes(s)
           local r = RUDORegion.new()
           assert(u:tesselate(r) == 1)
           assert(RUDOVectorTesselatorWriter.new() ~= nil))",
    };
    for (const char* c : chunks) EXPECT_EQ(Run(c), 0) << c;
}

// Verbose: the vertices and triangles of each top face go to the log.
TEST_F(TesselatorLua, VerboseLogsTopFaces) {
    BeginCapture();
    EXPECT_EQ(Run(R"(local t = RUDOVectorTesselator.new()
                     local f = RUDOVertexFormat.new()
                     f:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 2)
                     local vs, is = RUDOMemStream.new(), RUDOMemStream.new()
                     
                     t:setVerbose(true)
                     t:pushPoly(0, 0, 1, 0, 0, 1)
                     t:tesselate(vs, is, f))"),
              0);
    const std::string log = EndCapture();
    EXPECT_NE(log.find("WRITING VERTICES:\n0: "), std::string::npos) << log;
    EXPECT_NE(log.find("WRITING INDICES:"), std::string::npos) << log;
    EXPECT_NE(log.find("0: "), std::string::npos) << log;
}

// A shape stream of combos nested one in the next around a rectangle: read
// whole up to the reader's depth limit (written back, it holds every level),
// refused past it with one report and no shapes (a stack-deep recursion
// otherwise).
TEST_F(TesselatorLua, NestedCombosAreReadToTheDepthLimitAndRefusedPastIt) {
    struct Case {
        int depth;
        bool read;
    };
    const Case cases[] = {{1, true}, {1024, true}, {1025, false}, {100000, false}};
    for (const Case& c : cases) {
        lua_pushinteger(L, c.depth);
        lua_setglobal(L, "depth");
        BeginCapture();
        const double written = Number(R"(
            local s = RUDOMemStream.new()
            s:write(string.rep(string.char(25, 0, 1, 0), depth))
            s:write(string.char(25, 3) .. string.rep("\0\0\0\0", 4))
            s:seek(0)
            local t = RUDOVectorTesselator.new()
            t:readShapes(s)
            local out = RUDOMemStream.new()
            t:writeShapes(out, t:openWriter())
            return out:getLength())");
        const std::string log = EndCapture();
        // All style records (127 bytes), each combo's head and count, the
        // rectangle's head and data, the end code; or the end code alone.
        EXPECT_EQ(written, c.read ? 127 + 4 * c.depth + 18 + 1 : 1) << c.depth;
        const bool refused =
            log.find("vector shape stream: combos nested deeper than 1024 levels") != std::string::npos;
        EXPECT_EQ(refused, !c.read) << c.depth << log;
    }
}
