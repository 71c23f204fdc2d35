// A partition's hold of its hulls: a hull in a partition lives, with its
// userdata and the script's fields on it, as long as the partition's
// userdata does; it is let go when it leaves (for no partition or another
// one) and collected with the partition; a hull that re-enters takes a slot
// of its own again; a partition whose userdata was collected while it lived
// gives its new userdata the hulls' userdata again; and holds that form a
// cycle are freed at the runtime's close.
#include <gtest/gtest.h>

#include "../../rudo-lua/tests/RudoLuaTestFixture.h"
#include "rudo-scene/RUDOGraphicsProp.h"
#include "rudo-scene/RUDOPartition.h"
#include "rudo-sim/RUDONodeGroup.h"

namespace {

class PartitionHoldTest : public RudoLuaTest {
protected:
    void SetUp() override {
        RudoLuaTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOTransform, RUDOGraphicsProp, RUDOPartition>();
        ASSERT_EQ(Run("weak = setmetatable({}, {__mode = 'v'})\n"
                      "function count(p) return select('#', p:hullList()) end\n"
                      "function tags(p)\n"
                      "  local t = {}\n"
                      "  for _, h in ipairs({p:hullList()}) do t[#t + 1] = h.tag or 0 end\n"
                      "  table.sort(t) return table.concat(t, ',')\n"
                      "end\n"),
                  0);
    }
    void FullGC() {
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
};

}  // namespace

TEST_F(PartitionHoldTest, HullsLiveWithTheirFieldsWhileInThePartitionAndGoWhenTheyLeaveOrItGoes) {
    ASSERT_EQ(Run("p, other = RUDOPartition.new(), RUDOPartition.new()\n"
                  "for i = 1, 3 do\n"
                  "  local prop = RUDOGraphicsProp.new(); prop.tag = i; prop:setPartition(p); weak[i] = prop\n"
                  "end\n"),
              0);
    FullGC();
    EXPECT_EQ(String("return tags(p)"), "1,2,3") << "the partition let its hulls' userdata go";

    // One leaves: it is let go; another enters in its place; one re-enters.
    ASSERT_EQ(Run("weak[2]:setPartition(nil)"), 0);
    FullGC();
    EXPECT_TRUE(Bool("return weak[2] == nil")) << "a hull that left is still held";
    ASSERT_EQ(Run("local q = RUDOGraphicsProp.new(); q.tag = 4; q:setPartition(p); weak[4] = q\n"
                  "weak[3]:setPartition(nil); weak[3]:setPartition(p)\n"),
              0);
    FullGC();
    EXPECT_EQ(String("return tags(p)"), "1,3,4");

    // One moves to another partition, which holds it from then on.
    ASSERT_EQ(Run("weak[1]:setPartition(other)"), 0);
    FullGC();
    EXPECT_EQ(String("return tags(p) .. '/' .. tags(other)"), "3,4/1");

    // The partition collected before its hulls: they go with it; the moved one stays.
    ASSERT_EQ(Run("p = nil"), 0);
    FullGC();
    EXPECT_TRUE(Bool("return weak[3] == nil and weak[4] == nil")) << "a collected partition's hulls are still held";
    EXPECT_EQ(String("return tags(other)"), "1");
    // A hull whose script let go of it long before, then its partition.
    ASSERT_EQ(Run("other = nil"), 0);
    FullGC();
    EXPECT_TRUE(Bool("return weak[1] == nil"));
}

// The partition's userdata collected while the partition lives natively
// (its hulls with it): the new userdata holds the hulls' userdata again, so
// that a hull whose userdata a script held meanwhile keeps its fields.
TEST_F(PartitionHoldTest, APartitionBoundAgainHoldsItsHullsUserdataAgain) {
    ASSERT_EQ(Run("p = RUDOPartition.new()\n"
                  "for i = 1, 2 do local prop = RUDOGraphicsProp.new(); prop.tag = i; prop:setPartition(p) end\n"
                  "kept = {p:hullList()}\n"),
              0);
    lua_getglobal(L, "p");
    RUDOPartition* partition = RUDOLuaState(L).GetLuaObject<RUDOPartition>(-1, false);
    lua_pop(L, 1);
    ASSERT_TRUE(partition);
    partition->Retain();
    ASSERT_EQ(Run("weak.p = p; p = nil"), 0);
    FullGC();
    ASSERT_TRUE(Bool("return weak.p == nil")) << "the partition's userdata was not collected";

    RUDOLuaState(L).Push(partition);
    lua_setglobal(L, "p");
    ASSERT_EQ(Run("weak[1], weak[2] = kept[1], kept[2]; kept = nil"), 0);
    runtime->DropUserDataHolds();
    FullGC();
    EXPECT_TRUE(Bool("return weak[1] ~= nil and weak[2] ~= nil")) << "the new userdata does not hold the hulls'";
    EXPECT_EQ(String("return tags(p)"), "1,2");
    partition->Release();
    ASSERT_EQ(Run("p = nil"), 0);
    FullGC();
    EXPECT_TRUE(Bool("return weak[1] == nil and weak[2] == nil"));
}

// A hull that pins its own partition: the two hold each other natively once
// scripts drop them, and are freed at the close.
TEST_F(PartitionHoldTest, AHullAndThePartitionItPinsAreFreedAtClose) {
    uint64_t before = runtime->GetLiveObjectCount();
    ASSERT_EQ(Run("local p = RUDOPartition.new(); local prop = RUDOGraphicsProp.new()\n"
                  "prop:setPartition(p); prop:pin(p)\n"),
              0);
    FullGC();
    EXPECT_EQ(runtime->GetLiveObjectCount(), before + 2) << "the collector alone freed a cycle of holds";
    runtime->Close();
    EXPECT_EQ(runtime->GetLiveObjectCount(), before);
}
