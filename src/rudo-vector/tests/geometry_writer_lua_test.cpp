/*
 * Calls `RUDOGeometryWriter` from Lua on memory streams and checks byte lengths, single floats and
 * vertex counts. Each chunk declares a vertex format, fills a stream, and seeks before every read
 * or operation, since both start at the stream's cursor.
 */
#include <gtest/gtest.h>

#include "rudo-data/RUDOStreams.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-vector/RUDOGeometryWriter.h"

namespace {

class GeometryWriterLua : public RudoLuaTest {
protected:
    // The chunks create formats, streams and buffers themselves, so those classes are registered
    // along with the writer.
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDOGeometryWriter::Affirm();
        RUDORegisterLuaClasses<RUDOGeometryWriter, RUDOMemStream, RUDOVertexFormat, RUDOVertexBuffer,
                               RUDOIndexBuffer>();
    }
};

}  // namespace

TEST_F(GeometryWriterLua, Functions) {
    // Three coordinate and three normal floats make 24 bytes a vertex, and a cube has 6 faces * 2
    // triangles * 3 = 36 vertices. Size 2 puts the corners at -1 and 1. Shapes written with no
    // size, or with size 0, add no bytes. Seeking to 24 * 24 skips 24 vertices and leaves 12. In
    // the second chunk the colour follows two coordinate floats, hence the seek to 8; green
    // becomes 1 * (1 - 0.5) + 0 * 0.5 = 0.5, and the vertex alpha stays 1.
    const char* chunks[] = {
        R"(local G = RUDOGeometryWriter
           local f = RUDOVertexFormat.new()
           f:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 3)
           f:declareNormal(2, RUDOVertexFormat.GL_FLOAT)
           local s = RUDOMemStream.new()
           G.writeCube(f, s, 2)
           assert(s:getLength() == 36 * 24, s:getLength())
           s:seek(0)
           assert(s:readFloat() == 1 and s:readFloat() == -1 and s:readFloat() == -1)
           local n = s:getLength()
           G.writeCone(f, s) G.writeCylinder(f, s) G.writeIcoSphere(f, s) G.writeUVSphere(f, s)
           G.writeCube(f, s, 0)
           assert(s:getLength() == n)
           -- getMesh, buffer form: an empty index stream gives one index per vertex
           local vb, ib, is = RUDOVertexBuffer.new(), RUDOIndexBuffer.new(), RUDOMemStream.new()
           s:seek(0)
           assert(G.getMesh(f, s, nil, is, nil, vb, ib, 2) == 36)
           -- the span after the cursor is what is copied: the last 12 vertices
           s:seek(24 * 24)
           assert(G.getMesh(f, s, nil, is, nil, vb, ib, 4) == 12)
           assert(vb:getLength() == 12 * 24, vb:getLength()))",
        R"(local G = RUDOGeometryWriter
           assert(G.COLOR_MULTIPLY == 1 and G.COLOR_OVERWRITE == 2)
           local f = RUDOVertexFormat.new()
           f:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 2)
           f:declareColor(2, RUDOVertexFormat.GL_FLOAT)
           local s = RUDOMemStream.new()
           s:writeFloat(0, 0, 1, 1, 1, 1)
           s:seek(0)
           G.applyColor(f, s, nil, 1, 0, 0, 0.5, G.COLOR_MULTIPLY)
           s:seek(8)
           local r, g, b, a = s:readFloat(), s:readFloat(), s:readFloat(), s:readFloat()
           assert(r == 1 and g == 0.5 and b == 0.5 and a == 1, table.concat({r, g, b, a}, " ")))",
    };
    for (const char* c : chunks) EXPECT_EQ(Run(c), 0) << c;
}
