// Vertex and index buffers and vertex arrays against the recording
// interface: index conversions and refused copies, element counts, bounds
// from scripts, the ring of native vertex arrays, slot rules, native
// arrays deleted when they are dropped, and the stored form of formats,
// buffers and arrays read back by a separate LuaJIT process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "GfxStateTestSupport.h"
#include "jb-math/JBBox.h"
#include "jb-stream/JBByteStream.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-lua/serial/RUDODeserializer.h"
#include "rudo-lua/serial/RUDOSerializer.h"
#include "testing/JBTestSupport.h"

using namespace gfxtest;

namespace {

// Ties scripts and C++ to the same objects: a test builds buffers, formats and arrays in Lua
// through Run, fetches them with Global, and checks their fields or the lines that the recording
// interface took down. Native work is scheduled and carried out when the resource clerk's Update
// runs, so tests of native arrays call Update before they look at states, handles or recorded
// lines. Take hands over the lines recorded since the last call, which is why some calls just
// throw the result away. Script slots and attribute locations count from 1, the C++ ones from 0.
class VertexBuffersTest : public GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        // The scripts below name these classes, so they must be registered before the first Run.
        // The deserializer is needed as well, because a stored script looks it up when it is
        // loaded back.
        RUDORegisterLuaClass<RUDOVertexFormat>();
        RUDORegisterLuaClass<RUDOVertexBuffer>();
        RUDORegisterLuaClass<RUDOIndexBuffer>();
        RUDORegisterLuaClass<RUDOVertexArray>();
        RUDORegisterLuaClass<RUDOSerializer>();
        RUDORegisterLuaClass<RUDODeserializer>();
    }
    // Location, type, size, normalised, offset and byte size of attribute i.
    static std::string Stored(const RUDOVertexFormat& f, uint32_t i) {
        // One string per attribute lets a single comparison show all the fields side by side when
        // it fails. mUse is left out because it need not read back as the same number.
        const RUDOVertexAttribute& a = f.mAttributes[i];
        return std::to_string(a.mIndex) + " " + H(a.mType) + " " + std::to_string(a.mSize) + " " +
               std::to_string(a.mNormalized) + " " + std::to_string(a.mOffset) + " " + std::to_string(a.mSizeInBytes);
    }
    std::vector<uint32_t> Indices(RUDOIndexBuffer& b) {
        std::vector<uint32_t> out;
        // GetLength is in bytes, so dividing by the index size gives the number of indices: 4
        // bytes at size 2 are two. The index size must not be 0 here.
        for (uint32_t i = 0; i < b.GetLength() / b.GetIndexSize(); ++i) out.push_back(b.GetIndex(i));
        return out;
    }
};

}  // namespace

TEST_F(VertexBuffersTest, IndexCopiesConvertBetweenWidths) {
    // The first two values have different high and low halves, so a copy to 16 bits shows which
    // half it kept: 0x00010002 gives 2 and 0xFFFF0003 gives 3. In the narrow array 0xFFFF must
    // widen to 65535, without sign extension.
    const uint32_t wide[3] = {0x00010002u, 0xFFFF0003u, 70000u};
    const uint16_t narrow[3] = {5, 0xFFFF, 9};
    // skip is the stream cursor before the copy, and length counts bytes of the source, not of the
    // destination. Length 7 at source size 4 is one whole index, and the 3 bytes left over are
    // dropped. Skip 4 with length 12 asks for more than the 8 bytes that remain, so it is refused.
    // want is the content afterwards, which is still the two sevens where nothing was copied.
    struct Case {
        const char* what;
        const void* source;
        uint64_t sourceBytes, skip, length;
        uint32_t sourceSize, indexSize;
        bool ok;
        std::vector<uint32_t> want;
    } const cases[] = {
        {"32 to 16 keeps the low bits", wide, 12, 0, 8, 4, 2, true, {2, 3}},
        {"16 to 32", narrow, 6, 0, 6, 2, 4, true, {5, 65535, 9}},
        {"32 to 32", wide, 12, 4, 8, 4, 4, true, {0xFFFF0003u, 70000u}},
        {"16 to 16 from the cursor", narrow, 6, 2, 4, 2, 2, true, {65535, 9}},
        {"a partial index is not copied", wide, 12, 0, 7, 4, 2, true, {2}},
        {"source size 0 copies nothing", wide, 12, 0, 8, 0, 2, true, {7, 7}},
        {"a stream that ends early is refused", wide, 12, 4, 12, 4, 2, false, {7, 7}},
        {"a huge count is refused", wide, 12, 0, uint64_t(1) << 62, 4, 4, false, {7, 7}},
    };
    for (const Case& c : cases) {
        JBStrongPtr<RUDOIndexBuffer> b(new RUDOIndexBuffer());
        // The width has to be set before the sevens are written, since WriteIndex stores an index
        // of the buffer's current size.
        b->SetIndexSize(c.indexSize);
        b->Reserve(2 * c.indexSize);  // what a refused copy must leave alone
        b->WriteIndex(7);
        b->WriteIndex(7);
        JBByteStream s(c.source, c.sourceBytes, c.sourceBytes);
        s.SetCursor(c.skip);
        const char* error = nullptr;
        EXPECT_EQ(b->CopyFromStream(s, c.length, c.sourceSize, &error), c.ok) << c.what;
        // A message comes with a refusal and with nothing else: source size 0 copies nothing, yet
        // it succeeds and leaves error null.
        EXPECT_EQ(error != nullptr, !c.ok) << c.what;
        EXPECT_EQ(Indices(*b), c.want) << c.what;
        // A successful copy gives the buffer the exact size of the result, growing or shrinking
        // it. Three 16-bit indices widened to 32 bits make 12 bytes where 8 were reserved, and the
        // partial case ends with 2 bytes where 4 were.
        EXPECT_EQ(b->GetLength(), c.want.size() * c.indexSize) << c.what;
    }

    // From scripts: the default source width 4, another index buffer's own
    // width and its bytes from its cursor on, and the refusal reported.
    ASSERT_EQ(Run("src = RUDOIndexBuffer.new() src:reserve(8) src:setIndexSize(2) "
                  "src:writeU16(1, 2, 3, 4) src:seek(2) "
                  "dst = RUDOIndexBuffer.new() dst:setIndexSize() dst:copyFromStream(src) "
                  "assert(dst:countElements(0) == 3)"),
              0);
    // src holds 8 bytes and its cursor is at 2, so 6 bytes remain, which are three indices at its
    // own width of 2. At the default width of 4 they would have been one.
    EXPECT_EQ(Indices(*Global<RUDOIndexBuffer>("dst")), (std::vector<uint32_t>{2, 3, 4}));
    BeginCapture();
    // From cursor 6 just 2 bytes are left, fewer than the 8 asked for. The refusal is logged and
    // not raised as a Lua error, so Run still returns 0 and dst keeps its three indices.
    ASSERT_EQ(Run("src:seek(6) dst:copyFromStream(src, 8) assert(dst:countElements(0) == 3)"), 0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("copyFromStream: the stream ends before the indices asked for"), std::string::npos) << log;
}

TEST_F(VertexBuffersTest, CountsPrintsAndBoundsFromScripts) {
    // 12 bytes at the default index size of 2 are 6 indices. The three calls take 3, 2 and 1
    // indices per element, which gives 2, 3 and 6.
    ASSERT_EQ(Run("ib = RUDOIndexBuffer.new() ib:reserve(12) "
                  "counts = { ib:countElements(), ib:countElements(0x70000087), ib:countElements(0x70000000) }"),
              0);
    EXPECT_TRUE(Bool("return counts[1] == 2 and counts[2] == 3 and counts[3] == 6"));
    testing::internal::CaptureStdout();
    // Printing goes up to the cursor, not the reserved size: the first call prints nothing and the
    // second prints two of the six indices. It leaves the cursor at 4, so writing can go on.
    ASSERT_EQ(Run("ib:printIndices() ib:writeU16(5, 6) ib:printIndices() assert(ib:getCursor() == 4)"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0: 5\n1: 6\n");

    // A number passed to countElements is a stride in bytes: 96 / 6 is 16. The format's vertex is
    // three floats and four colour bytes, 16 bytes, so 96 holds 6. A stride of 0 or no format
    // counts 0 instead of dividing. select('#') tells no return values apart from a nil. Later the
    // bounds come as the three minimums, then the three maximums: -4, 0, -1, 2, 8, 9.
    ASSERT_EQ(Run("vb = RUDOVertexBuffer.new() vb:reserve(96) "
                  "f = RUDOVertexFormat.new() f:declareCoord() f:declareColor() "
                  "assert(vb:countElements(6) == 16 and vb:countElements(f) == 6 and vb:countElements() == 0) "
                  "assert(vb:countElements(0) == 0) "
                  "assert(select('#', vb:computeBounds()) == 0) "
                  "vb:setFormat(f) "
                  "for i, p in ipairs { {1, 2, 3}, {-4, 0, 9}, {2, 8, -1} } do "
                  "  vb:writeFloat(p[1], p[2], p[3]) vb:writeU32(0xFFFFFFFF) end "
                  "bounds = { vb:computeBounds() } cursor = vb:getCursor()"),
              0);
    // Only the three vertices written count, though the buffer holds six.
    EXPECT_TRUE(
        Bool("return #bounds == 6 and bounds[1] == -4 and bounds[5] == 8 and bounds[6] == 9 and "
             "math.abs(bounds[3] + 1) < 1e-6 and cursor == 48"));
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run("vb:printVertices()"), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the output begins with this text.
    EXPECT_EQ(printed.rfind("vertex 0:\n  0: 1.000000, 2.000000, 3.000000\n  1: 255, 255, 255, 255\n", 0), 0u)
        << printed;
    EXPECT_NE(printed.find("vertex 2:\n"), std::string::npos);
    // A bad cast clears the format.
    BeginCapture();
    // An object of the wrong class raises no Lua error. The count falls to 0 because without a
    // format there is no stride to divide by.
    ASSERT_EQ(Run("vb:setFormat(ib) assert(vb:countElements() == 0)"), 0);
    EndCapture();
    EXPECT_EQ(Global<RUDOVertexBuffer>("vb")->mFormat.Get(), nullptr);
}

TEST_F(VertexBuffersTest, VertexArrayRingAndSlots) {
    BeginCapture();
    ASSERT_EQ(Run("va = RUDOVertexArray.new() va:reserveVAOs(0) "
                  "vb = RUDOVertexBuffer.new() va:setVertexBuffer(vb)"),
              0);
    std::string log = EndCapture();
    EXPECT_NE(log.find("zero VAO is not allowed"), std::string::npos) << log;
    EXPECT_NE(log.find("RUDOVertexArray:setVertexBuffer: the buffer is not reserved yet: nothing is set; call "
                       "buffer:reserve(bytes) first"),
              std::string::npos)
        << log;
    RUDOVertexArray* va = Global<RUDOVertexArray>("va");
    // Neither refused call leaves anything behind, so the array still has no slots.
    EXPECT_EQ(va->GetVertexBufferCount(), 0u);

    // A new array gets slot 1 from setVertexBuffer; slot 3 of one is ignored.
    ASSERT_EQ(Run("f = RUDOVertexFormat.new() f:declareCoord() f:declareColor() "
                  "vb:setFormat(f) vb:reserve(32) va:setVertexBuffer(vb) "
                  "g = RUDOVertexFormat.new() g:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 4) "
                  "va:setVertexBuffer(3, vb, g)"),
              0);
    // Setting a slot past the count does not grow the array. The slots have to be reserved first,
    // apart from the first one of an empty array.
    ASSERT_EQ(va->GetVertexBufferCount(), 1u);
    EXPECT_EQ(va->GetVertexFormat(0), Global<RUDOVertexFormat>("f"));  // the buffer's format then
    EXPECT_EQ(va->GetVertexBuffer(2), nullptr);
    ASSERT_EQ(Run("vb:setFormat(g)"), 0);
    // The slot keeps the format it was given when the buffer was set. Changing the buffer's own
    // format later does not reach arrays that already use it.
    EXPECT_EQ(va->GetVertexFormat(0), Global<RUDOVertexFormat>("f"));

    // Never reserved: one native array at creation, recorded at position 0.
    mgr->GetResourceClerk().Update();
    ASSERT_EQ(va->GetState(), STATE_READY_TO_BIND);
    EXPECT_EQ(va->GetVAOCount(), 1u);
    EXPECT_TRUE(va->UsesVAOs());
    EXPECT_EQ(va->GetCurrentVAO(), 0u);
    // The same buffer and format again schedule nothing.
    ASSERT_EQ(Run("va:setVertexBuffer(1, vb, f)"), 0);
    // Had the call scheduled a new recording, the array would have left the ready state until the
    // next Update.
    EXPECT_EQ(va->GetState(), STATE_READY_TO_BIND);

    // A ring of two: recordings go to 1, then 0, then 1; binds follow.
    ASSERT_EQ(Run("va:reserveVAOs(2)"), 0);
    // Drops what was recorded so far, so that the first round sees just the lines of the new ring.
    Take();
    mgr->GetResourceClerk().Update();
    std::vector<uint32_t> positions;
    std::vector<std::string> recorded, bound;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // The format alternates because setting the same pair again would schedule nothing.
            // Round 0 recorded f, so round 1 needs g and round 2 needs f again.
            ASSERT_EQ(Run(i % 2 ? "va:setVertexBuffer(1, vb, g)" : "va:setVertexBuffer(1, vb, f)"), 0);
            mgr->GetResourceClerk().Update();
        }
        positions.push_back(va->GetCurrentVAO());
        va->Bind();
        for (const std::string& l : Take()) {
            // Each round must give exactly two such lines. Equal list sizes mean that the
            // recording bind is due, unequal ones the draw bind, so one extra bind would shift all
            // later entries. The prefix "BindVertexArray " is 16 characters long, and what follows
            // it has the form that R returns.
            if (l.rfind("BindVertexArray R", 0) == 0) {
                // The first bind of each round records, the last is the draw bind.
                (recorded.size() == bound.size() ? recorded : bound).push_back(l.substr(16));
            }
        }
        // The lines of the unbind are discarded, so that the next round starts with its recording
        // bind.
        va->Unbind();
        Take();
    }
    EXPECT_EQ(positions, (std::vector<uint32_t>{1, 0, 1}));
    // The handles are read once, after the loop, so the matches below also show that later
    // recordings reuse the two native arrays instead of making new ones.
    const std::string r0 = R(va->GetVAOHandle(0).Resource()), r1 = R(va->GetVAOHandle(1).Resource());
    EXPECT_EQ(recorded, (std::vector<std::string>{r1, r0, r1}));
    EXPECT_EQ(bound, (std::vector<std::string>{r1, r0, r1}));
}

TEST_F(VertexBuffersTest, NativeArraysAreDeletedWithTheirOwner) {
    // Every native vertex array made is deleted: when the ring is resized at
    // run time and when the array goes.
    JBStrongPtr<RUDOVertexFormat> f(new RUDOVertexFormat());
    f->DeclareAttribute(-1, JGL_TYPE_FLOAT, 3, RUDOVertexFormat::ATTRIBUTE_COORD, false);
    JBStrongPtr<RUDOVertexBuffer> vb(new RUDOVertexBuffer());
    vb->Reserve(16);
    std::vector<std::string> made;
    {
        // The inner block ends the array's life at its closing brace, before the deletes are
        // gathered.
        JBStrongPtr<RUDOVertexArray> va(new RUDOVertexArray());
        va->SetVertexBuffer(0, vb, f);
        va->ReserveVAOs(3);
        mgr->GetResourceClerk().Update();
        // The names must be noted before the ring is resized, because afterwards the handles
        // belong to other native arrays.
        for (uint32_t i = 0; i < 3; ++i) made.push_back(R(va->GetVAOHandle(i).Resource()));
        va->ReserveVAOs(2);
        mgr->GetResourceClerk().Update();
        // Shrinking from 3 to 2 replaces the whole ring. If two of the old arrays were kept, their
        // names would be listed twice here but deleted once, and the comparison at the end would
        // fail.
        for (uint32_t i = 0; i < 2; ++i) made.push_back(R(va->GetVAOHandle(i).Resource()));
        EXPECT_EQ(va->GetState(), STATE_READY_TO_BIND);
    }
    // One more Update runs before the lines are read, so that deletes left to the clerk are
    // counted too.
    mgr->GetResourceClerk().Update();
    std::vector<std::string> deleted;
    for (const std::string& l : Take())
        if (l.rfind("Delete R", 0) == 0) deleted.push_back(l.substr(7));
    std::sort(made.begin(), made.end());
    std::sort(deleted.begin(), deleted.end());
    std::vector<std::string> deletedVAOs;
    // Other resources may be deleted as well, so just the names of vertex arrays are kept.
    // set_intersection needs both lists sorted the same way, and it keeps duplicates as often as
    // both lists have them.
    std::set_intersection(made.begin(), made.end(), deleted.begin(), deleted.end(), std::back_inserter(deletedVAOs));
    EXPECT_EQ(made.size(), 5u);
    EXPECT_EQ(deletedVAOs, made);
}

TEST_F(VertexBuffersTest, StoredFormsReadBackByLuaJIT) {
    // The last attribute has use 9, outside the eight use lists, so it is stored as an attribute
    // but named by no list. The two vertex buffer slots are reserved first because slot 2 of an
    // empty array would be ignored; slot 1 stays empty on purpose.
    ASSERT_EQ(Run("f = RUDOVertexFormat.new() f:declareCoord(1, RUDOVertexFormat.GL_FLOAT, 4) "
                  "f:declareNormal(3) f:declareColor(2) f:declareAttribute(5, RUDOVertexFormat.GL_SHORT, 2, true, 9) "
                  "vb = RUDOVertexBuffer.new() vb:reserve(8) vb:writeU32(1, 2) vb:setFormat(f) "
                  "ib = RUDOIndexBuffer.new() ib:reserve(4) ib:writeU16(3, 4) "
                  "va = RUDOVertexArray.new() va:reserveVAOs(2) va:reserveVertexBuffers(2) "
                  "va:setVertexBuffer(2, vb, f) "
                  "script = RUDOSerializer.serializeToString({ f = f, vb = vb, ib = ib, va = va })"),
              0);
    // A separate LuaJIT reads the script with a stand-in deserializer that
    // keeps each object's stored table.
    {
        std::ofstream(dir.file("saved.lua")) << String("return script");
        // The stored script is a chunk that takes a deserializer as its argument, and here it gets
        // d. base64Decode returns its text unchanged, so the reader checks that the buffer data is
        // a string, not what it holds. Comparing ids shows that the array refers to the stored
        // buffer and format instead of holding copies.
        std::ofstream(dir.file("reader.lua")) << R"(
RUDODeserializer = { base64Decode = function (s) return s end }
local d = {}
function d:createObject (name) return { class = name } end
function d:registerObjectID (o, id) o.id = id return o end
function d:initObject (o, name, a, b, t) o.t = t end
local root = assert (loadfile (arg [1])) (d)
local f, vb, ib, va = root.f.t, root.vb.t, root.ib.t, root.va.t
local out = {}
local function add (...) local t = {} for i = 1, select ("#", ...) do t [i] = tostring ((select (i, ...))) end out [#out + 1] = table.concat (t, " ") end
add ("format", f.mTotalAttributes, f.mVertexSize)
for i = 1, f.mTotalAttributes do
  local a = f.mAttributes [i]
  add ("attr", i, a.mIndex, string.format ("0x%X", a.mType), a.mSize, tostring (a.mNormalized), a.mOffset)
end
for _, key in ipairs { 105, 119, 107, 99, 120, 110, 116, 117 } do
  add ("use", string.char (key), unpack (f.mAttributeUseTable [key]))
end
add ("vb", vb.mSize, vb.mTotalVBOs, type (vb.mData))
add ("ib", ib.mSize, ib.mIndexSize)
add ("va", va.mTotalVAOs, va.mTotalVertexBuffers, type (va.mVertexBuffers [1]),
     va.mVertexBuffers [2].mBuffer == root.vb.id, va.mVertexBuffers [2].mFormat == root.f.id)
io.write (table.concat (out, "\n"), "\n")
)";
        std::string out;
        // Standard error is folded into the output, so that a failing reader's message shows up in
        // the assertion below.
        const int rc = jbtest::RunCommand("luajit " + jbtest::ShellQuote(dir.file("reader.lua")) + " " +
                                              jbtest::ShellQuote(dir.file("saved.lua")) + " 2>&1",
                                          &out);
        ASSERT_EQ(rc, 0) << out;
        // Offsets add up in the order of declaration: four floats take 0 to 16, three floats 16 to
        // 28, four colour bytes 28 to 32 and two shorts 32 to 36, the vertex size. The use lists
        // hold positions among the attributes counted from 0, not locations: colour is the third
        // attribute declared, so its list says 2 while its location is 1.
        EXPECT_EQ(out,
                  "format 4 36\n"
                  "attr 1 0 0x700000D4 4 false 0\n"
                  "attr 2 2 0x700000D4 3 false 16\n"
                  "attr 3 1 0x700000D8 4 true 28\n"
                  "attr 4 4 0x700000D7 2 true 32\n"
                  "use i\nuse w\nuse k\nuse c 2\nuse x 0\nuse n 1\nuse t\nuse u\n"
                  "vb 8 0 string\n"
                  "ib 4 2\n"
                  "va 2 2 table true true\n");
    }
    // And the engine reads its own script back into equal objects.
    ASSERT_EQ(Run("back = loadstring(script)() f2, va2, ib2 = back.f, back.va, back.ib"), 0);
    RUDOVertexFormat* f = Global<RUDOVertexFormat>("f");
    RUDOVertexFormat* f2 = Global<RUDOVertexFormat>("f2");
    ASSERT_NE(f2, nullptr);
    // A different id shows that loading made a new object and did not hand back the live one.
    EXPECT_NE(f2->mId, f->mId);
    EXPECT_EQ(f2->mVertexSize, f->mVertexSize);
    ASSERT_EQ(f2->mTotalAttributes, f->mTotalAttributes);
    for (uint32_t i = 0; i < f->mTotalAttributes; ++i) {
        EXPECT_EQ(Stored(*f2, i), Stored(*f, i)) << i;
        // An attribute in no use list reads back as one of no use (8 or more).
        const uint32_t use = f->mAttributes[i].mUse;
        if (use < RUDOVertexFormat::TOTAL_ATTRIBUTE_USES) {
            EXPECT_EQ(f2->mAttributes[i].mUse, use) << i;
        } else {
            EXPECT_GE(f2->mAttributes[i].mUse, uint32_t(RUDOVertexFormat::TOTAL_ATTRIBUTE_USES)) << i;
        }
    }
    for (uint32_t use = 0; use < RUDOVertexFormat::TOTAL_ATTRIBUTE_USES; ++use)
        EXPECT_EQ(f2->mAttributeUseTable[use], f->mAttributeUseTable[use]) << use;
    RUDOVertexArray* va2 = Global<RUDOVertexArray>("va2");
    ASSERT_NE(va2, nullptr);
    EXPECT_EQ(va2->GetVAOCount(), 2u);
    EXPECT_EQ(va2->GetVertexBufferCount(), 2u);
    // The empty first slot must survive the round trip, or the buffer would move from slot 2 to
    // slot 1.
    EXPECT_EQ(va2->GetVertexBuffer(0), nullptr);
    ASSERT_NE(va2->GetVertexBuffer(1), nullptr);
    // The format is stored once and shared: the array's slot and the table entry must load as the
    // same object, not as two equal ones.
    EXPECT_EQ(va2->GetVertexFormat(1), f2);
    EXPECT_EQ(va2->GetVertexBuffer(1)->GetLength(), 8u);
    EXPECT_EQ(Global<RUDOIndexBuffer>("ib2")->GetIndexSize(), 2u);
}

TEST_F(VertexBuffersTest, EditedStoredFormatsStayInRange) {
    // A save edited by hand: use lists naming attributes that do not exist,
    // a count larger than the attributes stored, offsets past the vertex.
    RUDOLuaState s(L);
    // The chunk leaves its table on top of the Lua stack, where SerializeIn reads it. The pop
    // afterwards restores the stack.
    ASSERT_EQ(luaL_dostring(L,
                            "return { mTotalAttributes = 9, mVertexSize = 4, "
                            "mAttributes = { { mIndex = 0, mSize = 4, mType = 0x700000D4, mOffset = 8 } }, "
                            "mAttributeUseTable = { [120] = { 0, 7, -1, 1e12 }, [99] = { 5 } } }"),
              0);
    JBStrongPtr<RUDOVertexFormat> f(new RUDOVertexFormat());
    JBStrongPtr<RUDODeserializer> d(new RUDODeserializer());
    f->SerializeIn(s, *d);
    lua_pop(L, 1);
    EXPECT_EQ(f->mTotalAttributes, 1u);
    // Key 120 is the list for coordinates. With one attribute stored, 0 is the sole valid entry: 7
    // and -1 name none, and 1e12 does not even fit in 32 bits.
    EXPECT_EQ(f->mAttributeUseTable[RUDOVertexFormat::ATTRIBUTE_COORD], std::vector<uint32_t>{0});
    EXPECT_TRUE(f->mAttributeUseTable[RUDOVertexFormat::ATTRIBUTE_COLOR].empty());
    // The size is raised to the end of the furthest attribute: offset 8 plus four floats of 4
    // bytes is 24, in place of the stored 4.
    EXPECT_EQ(f->mVertexSize, 24u);
    uint8_t vertex[24] = {};
    JBBox box;
    // The array holds exactly one vertex of the corrected size. With the stored size of 4 the same
    // 24 bytes would count as six vertices, and the last one's coordinate would start at 20 + 8 =
    // 28, past the end.
    EXPECT_TRUE(f->ComputeBounds(box, vertex, sizeof vertex));
}
