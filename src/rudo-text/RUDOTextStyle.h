// Text styles: how a run of label text looks (font, size, scale, colour,
// shader, glyph padding).
//
// RUDOTextStyleState is the plain value record that layout, markup and
// drawing read; copies of it, owned by a label's style table, carry markup
// overrides such as a colour tag and hold their font and shader without a
// reference. RUDOTextStyle is the script object: a state that retains its
// font and shader, and a node, so that labels linked to it are scheduled
// when its font or size changes.
//
//     style->SetFont(font);               // takes the font's default size when 0
//     style->mColor = 0xFF0000FF;         // opaque red (red in the lowest byte)
//     table.BindStyle("title", style);
#pragma once

#include <cstdint>

#include "jb-math/JBMetaRect.h"
#include "jb-math/JBMetaVec2D.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaSharedPtr.h"
#include "rudo-sim/RUDONode.h"

class RUDOFont;
class RUDOShader;

class RUDOTextStyleState {
public:
    RUDOTextStyleState() = default;
    RUDOTextStyleState(const RUDOTextStyleState&) = delete;
    RUDOTextStyleState& operator=(const RUDOTextStyleState&) = delete;

    // --- virtual operations, in slot order ---------------------------------------------------
    virtual void CopyFrom(const RUDOTextStyleState& other);
    virtual ~RUDOTextStyleState() = default;
    virtual void SetFont(RUDOFont* font) { mFont = font; }
    virtual void SetShader(RUDOShader* shader) { mShader = shader; }

    // Font, size or scale differ (what changes a layout); NaN differs.
    bool LayoutDiffers(const RUDOTextStyleState& other) const;
    // Queues the glyph of the code at this state's size; needs a font.
    void AffirmGlyph(uint32_t code);
    // The plain values without the virtual setters (no references).
    void CopyValues(const RUDOTextStyleState& other);

    RUDOFont* mFont = nullptr;
    RUDOShader* mShader = nullptr;
    float mSize = 0;
    JBMetaVec2D<float> mScale{1.0f, 1.0f};
    uint32_t mColor = 0xFFFFFFFFu;
    JBMetaRect<float> mPadding{0, 0, 0, 0};
};

// A glyph box widened component-wise by a style's padding.
inline JBMetaRect<float> RUDOTextPadRect(JBMetaRect<float> r, const JBMetaRect<float>& pad) {
    r.xMin += pad.xMin;
    r.xMax += pad.xMax;
    r.yMin += pad.yMin;
    r.yMax += pad.yMax;
    return r;
}

class RUDOTextStyle : public RUDOTextStyleState, public virtual RUDONode {
public:
    RUDO_LUA_FACTORY_CLASS(RUDOTextStyle)
    RUDOTextStyle() { JB_RTTI_INIT(RUDONode); }
    ~RUDOTextStyle() override;

    void CopyFrom(const RUDOTextStyleState& other) override;
    void SetFont(RUDOFont* font) override;
    void SetShader(RUDOShader* shader) override;

    // A scheduling source only: no attributes, nothing to recompute.
    bool ApplyAttrOp(uint32_t, RUDOAttribute&, uint32_t) override { return false; }
    void Update() override {}

    // "setPadding" with a width and height: centred on the glyph box.
    void SetPadding(float width, float height);

private:
    RUDOLuaSharedPtr<RUDOFont> mFontRef;
    RUDOLuaSharedPtr<RUDOShader> mShaderRef;
};
