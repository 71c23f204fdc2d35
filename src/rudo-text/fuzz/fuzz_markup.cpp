// Text markup in label strings of any bytes, as a label lays out its text:
// a label whose default style and three named styles ("b", "c", "color")
// use a font of hand-made glyphs, the input set as its text, laid out in a
// small box (the markup read into style spans, line breaks, pages), then
// spooled and paged on.
#include <string>

#include "jb-core/JBStrongPtr.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-sim/RUDOActionTree.h"
#include "rudo-sim/RUDONode.h"
#include "rudo-sim/RUDONodeGroup.h"
#include "rudo-sim/RUDOSim.h"
#include "rudo-text/RUDOFont.h"
#include "rudo-text/RUDOTextLabel.h"
#include "rudo-text/RUDOTextStyle.h"
#include "testing/JBFuzzLua.h"

namespace {

// Glyphs for printable ASCII and a few others, all on page 0: advance 10,
// an 8 x 8 box on the baseline; ascent 8, line height 10.
RUDOFont* MakeFont() {
    RUDOFont* f = new RUDOFont();
    f->mDefaultSize = 10;
    RUDOGlyphSet& set = f->mGlyphSets[10];
    set.mSize = 10;
    set.mAscent = 8;
    set.mHeight = 10;
    for (uint32_t c = 32; c < 127; ++c) {
        RUDOGlyph& g = set.EditGlyph(c);
        g.mAdvanceX = 10;
        g.mWidth = 8;
        g.mHeight = 8;
        g.mBearingY = 8;
        g.mPageID = 0;
    }
    return f;
}

RUDOTextStyle* MakeStyle(RUDOFont* font, uint32_t color, float size) {
    RUDOTextStyle* s = new RUDOTextStyle();
    s->SetFont(font);
    s->mColor = color;
    s->mSize = size;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    JBFuzzLua::Open();
    RUDOGfxMgr::Affirm();
    RUDONodeMgr::Affirm();
    RUDOActionStackMgr::Affirm();
    RUDOSim::Affirm();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        JBStrongPtr<RUDOFont> font(MakeFont());
        JBStrongPtr<RUDOTextStyle> base(MakeStyle(font.Get(), 0xFFFFFFFFu, 10));
        JBStrongPtr<RUDOTextStyle> bold(MakeStyle(font.Get(), 0xFF00FF00u, 10));
        JBStrongPtr<RUDOTextStyle> big(MakeStyle(font.Get(), 0xFF0000AAu, 20));
        JBStrongPtr<RUDOTextLabel> label(new RUDOTextLabel());
        label->mStyles.BindDefaultStyle(base.Get());
        label->mStyles.BindStyle("b", bold.Get());
        label->mStyles.BindStyle("c", big.Get());
        label->mStyles.BindStyle("color", bold.Get());
        label->SetRect(0, 0, 120, 45);
        label->SetText(text.c_str());
        label->Refresh();
        // Spooling starts the label's action; it is stopped again, so the
        // action tree lets go of it.
        label->Spool(5);
        label->NextPage(true);
        label->Refresh();
        label->Stop();
        label->GetModelBounds();
        label->mStyles.ClearStyles();
    }
    JBFuzzLua::Collect();
    return 0;
}
