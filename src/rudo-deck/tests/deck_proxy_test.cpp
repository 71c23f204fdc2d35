// The deck proxy and the remapper: questions passed on with the remapped
// index, nothing without a wrapped deck, the table by base, and its
// entries as node attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeckTestSupport.h"
#include "rudo-deck/RUDODeckProxy.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-sim/RUDOAttribute.h"

using namespace decktest;

namespace {

// A deck that remembers the indices it is asked about; item i's box is (i, 0)-(i + 1, 1).
class ProxyProbeDeck : public RUDODeck {
public:
    RUDO_LUA_FACTORY_CLASS(ProxyProbeDeck)
    ProxyProbeDeck() { JB_RTTI_INIT(RUDODeck); }
    void Draw(uint32_t index) override { drawn.push_back(index); }
    JBBounds GetBounds(uint32_t index) override {
        JBBounds b;
        b.Init(static_cast<float>(index), 1.0f, static_cast<float>(index) + 1.0f, 0.0f, 0.0f, 0.0f);
        return b;
    }
    JBBounds GetBounds() override {
        JBBounds b;
        b.Init(-7.0f, 7.0f, 7.0f, -7.0f, 0.0f, 0.0f);
        return b;
    }
    std::vector<uint32_t> drawn;
};

}  // namespace

RUDO_LUA_FACE(ProxyProbeDeck) {}

namespace {

class DeckProxyTest : public DeckTest {
protected:
    void SetUp() override {
        DeckTest::SetUp();
        RUDORegisterLuaClass<ProxyProbeDeck>();
        RUDORegisterLuaClass<RUDODeckRemapper>();
        ASSERT_EQ(Run("probe = ProxyProbeDeck.new() remapper = RUDODeckRemapper.new()"), 0);
        probe = Object<ProxyProbeDeck>("probe");
        remapper = Object<RUDODeckRemapper>("remapper");
    }
    template <class T>
    T* Object(const char* global) {
        lua_getglobal(L, global);
        RUDOLuaState ls(L);
        T* object = ls.GetLuaObject<T>(-1, false);
        lua_pop(L, 1);
        return object;
    }
    ProxyProbeDeck* probe = nullptr;
    RUDODeckRemapper* remapper = nullptr;
};

}  // namespace

TEST_F(DeckProxyTest, WithoutADeckNothingIsDrawnAndBoundsAreEmpty) {
    remapper->Draw(3);
    EXPECT_EQ(remapper->GetBounds().mStatus, JBBounds::BOUNDS_EMPTY);
    EXPECT_EQ(remapper->GetBounds(3u).mStatus, JBBounds::BOUNDS_EMPTY);
    JBMetaVec2D<float> p;
    p.Init(0.0f, 0.0f);
    EXPECT_FALSE(remapper->InsideItem(0, p));
    EXPECT_EQ(String("return table.concat({remapper:getBounds(1)}, ' ')"), "0 0 0 0 0 0");
    EXPECT_EQ(String("return table.concat({remapper:getBounds()}, ' ')"), "0 0 0 0 0 0");
}

TEST_F(DeckProxyTest, TheRemapTableSendsItsRangeAndPassesTheRest) {
    ASSERT_EQ(Run("remapper:setDeck(probe) remapper:reserve(3) remapper:setRemap(2, 3)"), 0);
    struct Case {
        uint32_t base;
        uint32_t index, drawn;
    };
    // Prop indices 1, 2, 4 are items 0, 1, 3: 1 goes to 2, 3 lies outside the table.
    const Case base0[] = {{0, 0, 0}, {0, 1, 2}, {0, 2, 2}, {0, 3, 3}, {0, 4294967295u, 4294967295u}};
    for (const Case& c : base0) {
        probe->drawn.clear();
        remapper->Draw(c.index);
        EXPECT_EQ(probe->drawn, std::vector<uint32_t>{c.drawn}) << c.index;
    }
    // Base 5, two entries: 5 and 6 are remapped, 4 (below the base) passes.
    ASSERT_EQ(Run("remapper:reserve(2) remapper:setBase(5) remapper:setRemap(6, 9) remapper:setRemap(7, 1)"), 0);
    const Case base5[] = {{5, 4, 4}, {5, 5, 8}, {5, 6, 0}, {5, 7, 7}};
    for (const Case& c : base5) {
        probe->drawn.clear();
        remapper->Draw(c.index);
        EXPECT_EQ(probe->drawn, std::vector<uint32_t>{c.drawn}) << c.index;
        EXPECT_FLOAT_EQ(remapper->GetBounds(c.index).mBox.mMin.x, static_cast<float>(c.drawn)) << c.index;
    }
    // The whole deck is not remapped; "setRemap" outside the table changes nothing.
    EXPECT_FLOAT_EQ(remapper->GetBounds().mBox.mMin.x, -7.0f);
    ASSERT_EQ(Run("remapper:setRemap(1, 3) remapper:setRemap(9, 3)"), 0);
    EXPECT_EQ(remapper->mRemap[0], 8u);
    EXPECT_EQ(remapper->mRemap[1], 0u);
    // Without a remap value the entry becomes the identity.
    ASSERT_EQ(Run("remapper:setRemap(6)"), 0);
    EXPECT_EQ(remapper->mRemap[0], 5u);
}

TEST_F(DeckProxyTest, EntriesAreNodeAttributesOfTheOneBasedItem) {
    ASSERT_EQ(Run("remapper:setDeck(probe) remapper:reserve(3) remapper:setRemap(2, 3)"), 0);
    RUDOAttribute attr;
    attr.Clear();
    ASSERT_TRUE(remapper->ApplyAttrOp(2, attr, RUDOAttribute::GET));
    EXPECT_FLOAT_EQ(attr.GetFloat(-1.0f), 3.0f);
    EXPECT_EQ(attr.mFlags, RUDOAttribute::ATTR_READ_WRITE);
    EXPECT_EQ(remapper->mRemap[1], 2u);
    attr.Clear();
    attr.SetFloat(1.0f);
    ASSERT_TRUE(remapper->ApplyAttrOp(2, attr, RUDOAttribute::SET));
    probe->drawn.clear();
    remapper->Draw(1);
    EXPECT_EQ(probe->drawn, std::vector<uint32_t>{0});
    attr.Clear();
    attr.SetFloat(2.0f);
    ASSERT_TRUE(remapper->ApplyAttrOp(3, attr, RUDOAttribute::ADD));
    EXPECT_EQ(remapper->mRemap[2], 4u);
    // Outside the table: not an attribute of the remapper.
    attr.Clear();
    EXPECT_FALSE(remapper->ApplyAttrOp(4, attr, RUDOAttribute::GET));
    EXPECT_FALSE(remapper->ApplyAttrOp(0, attr, RUDOAttribute::GET));
    // Through the node's script face as well.
    EXPECT_EQ(Number("remapper:setAttr(1, 3) return remapper:getAttr(1)"), 3.0);
}

TEST_F(DeckProxyTest, SetDeckTakesDecksOnlyAndReportsOtherObjects) {
    ASSERT_EQ(Run("remapper:setDeck(probe)"), 0);
    EXPECT_EQ(remapper->GetDeck(), probe);
    ASSERT_EQ(Run("remapper:setDeck(nil)"), 0);
    EXPECT_EQ(remapper->GetDeck(), nullptr);
    ASSERT_EQ(Run("remapper:setDeck(probe) remapper:setDeck(5)"), 0);
    EXPECT_EQ(remapper->GetDeck(), nullptr);
    BeginCapture();
    ASSERT_EQ(Run("remapper:setDeck(probe) remapper:setDeck(RUDOMaterialBatch.new())"), 0);
    const std::string log = EndCapture();
    EXPECT_EQ(remapper->GetDeck(), nullptr);
    EXPECT_NE(log.find("Bad cast at position 2"), std::string::npos) << log;
}
