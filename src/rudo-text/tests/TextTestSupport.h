// What the text tests share: the font fixture with the node manager, the
// simulation and the text classes, and a font whose glyph set is made by
// hand with a fixed advance, so that line breaks and positions follow from
// counting characters.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "rudo-anim/RUDOAnimCurve.h"
#include "rudo-data/RUDODataBuffer.h"
#include "rudo-sim/RUDOActionTree.h"
#include "jb-math/JBInterpolate.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-text/RUDOTextBundle.h"
#include "rudo-text/RUDOTextLabel.h"
#include "rudo-text/RUDOTextStyle.h"

namespace texttest {

// Fixed metrics of the hand-made set: every glyph advances 10 and is an
// 8 x 8 box on the baseline; ascent 8, line height 10.
constexpr float kAdvance = 10, kBox = 8, kAscent = 8, kLineHeight = 10, kSize = 10;

class TextTest : public fonttest::FontTest {
protected:
    void SetUp() override {
        fonttest::FontTest::SetUp();
        RUDONodeMgr::Affirm();
        RUDOActionStackMgr::Affirm();
        RUDOSim::Affirm();
        RUDORegisterLuaClasses<RUDONode, RUDOAction, RUDOActionTree, RUDOAnimCurve, RUDODataBuffer, RUDOTextStyle,
                               RUDOTextLabel, RUDOTextBundle>();
    }
    void TearDown() override {
        for (RUDOLuaObject* o : held) o->Release();
        held.clear();
        fonttest::FontTest::TearDown();
    }
    template <class T>
    T* Hold(T* object) {
        object->Retain();
        held.push_back(object);
        return object;
    }
    // A font of size 10 with glyphs for printable ASCII and the given extra
    // codes, all placed on page 0.
    RUDOFont* FixedFont(const std::vector<uint32_t>& extra = {}) {
        RUDOFont* f = Hold(new RUDOFont());
        f->mDefaultSize = kSize;
        RUDOGlyphSet& set = f->mGlyphSets[kSize];
        set.mSize = kSize;
        set.mAscent = kAscent;
        set.mHeight = kLineHeight;
        std::vector<uint32_t> codes = extra;
        for (uint32_t c = 32; c < 127; ++c) codes.push_back(c);
        for (uint32_t c : codes) {
            RUDOGlyph& g = set.EditGlyph(c);
            g.mAdvanceX = kAdvance;
            g.mWidth = kBox;
            g.mHeight = kBox;
            g.mBearingY = kBox;
            g.mPageID = 0;
        }
        return f;
    }
    RUDOTextStyle* Style(RUDOFont* f, uint32_t color = 0xFFFFFFFFu) {
        RUDOTextStyle* s = Hold(new RUDOTextStyle());
        s->SetFont(f);
        s->mColor = color;
        return s;
    }
    // A label with a default style of the fixed font.
    RUDOTextLabel* Label(const char* text, RUDOTextStyle* style = nullptr) {
        RUDOTextLabel* l = Hold(new RUDOTextLabel());
        l->mStyles.BindDefaultStyle(style ? style : Style(FixedFont()));
        l->SetText(text);
        return l;
    }
    void SetGlobal(const char* name, RUDOLuaObject* object) {
        RUDOLuaState state(L);
        state.Push(object);
        lua_setglobal(L, name);
    }
    // The string of each line, from its string range.
    static std::vector<std::string> Lines(RUDOTextLabel& l) {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < l.mLayout.GetLineCount(); ++i) {
            const RUDOTextLine* line = l.mLayout.GetLine(i);
            out.push_back(l.GetText().substr(line->mStringStart, line->mStringEnd - line->mStringStart));
        }
        return out;
    }
    // The characters of the sprites, in order.
    static std::string Sprites(RUDOTextLabel& l) {
        std::string out;
        for (uint32_t i = 0; i < l.mLayout.GetSpriteCount(); ++i)
            out += l.GetText()[l.mLayout.GetSprite(i).mStringIndex];
        return out;
    }

    std::vector<RUDOLuaObject*> held;
};

}  // namespace texttest
