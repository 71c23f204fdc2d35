#include "rudo-deck/RUDOSectionDeck.h"

#include <algorithm>
#include <cmath>

#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBFloat.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"
#include "rudo-sim/RUDOAttribute.h"

uint32_t RUDOSectionDeck::Attr(uint32_t index) { return RUDOAttribute::Pack(GetTypeID(), index); }

RUDOSectionDeck::RUDOSectionDeck() {
    JB_RTTI_INIT(RUDODeck, RUDONode);
    mUVRect.Init(0.0f, 0.0f, 1.0f, 1.0f);
}

int64_t RUDOSectionDeck::GetSegmentCount() const {
    const float sweep = mAngle1 - mAngle0;
    if (!(std::fabs(sweep) < 2.0e9f)) return 0;
    const float whole = static_cast<float>(static_cast<int32_t>(sweep));
    const double n = static_cast<double>(whole / mStep);
    // A zero or tiny step: no count a strip could hold.
    if (!(std::fabs(n) < 2147483647.0)) return 0;
    return static_cast<int32_t>(n);
}

JBBounds RUDOSectionDeck::GetBounds(uint32_t) {
    // The box of the whole ring, which holds every section of it: the angles
    // are attributes that links and drivers move (a dial filling up from
    // nothing) without the prop that draws the deck looking again.
    const float r = std::max(std::fabs(mRadius), std::fabs(mRadius - mWidth));
    if (!std::isfinite(r)) return JBBounds(static_cast<uint32_t>(JBBounds::BOUNDS_GLOBAL));
    JBMetaRect<float> box;
    box.Init(-r, -r, r, r);
    return JBBounds(box);
}

void RUDOSectionDeck::Draw(uint32_t) {
    const int64_t n = GetSegmentCount();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    if (n == 0 || !gfx || !materials) return;
    // The prop's material (its texture, blend, shader) under the deck shader.
    materials->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    materials->LoadGfxState();
    RUDOGfxState& state = gfx->GetGfxState();
    state.SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_DISPLAY_MTX);
    state.SetUVTransform(RUDOGfxStateCPUCache::UV_TO_MODEL_MTX);
    const uint32_t m = static_cast<uint32_t>(n < 0 ? -n : n);
    const uint64_t vertices = 2 * (static_cast<uint64_t>(m) + 1);
    // More than the vertex cache can take in one strip: nothing, rather than
    // writing past its buffer.
    if (vertices > UINT32_MAX || !state.BeginPrim(JGL_PRIM_TRIANGLE_STRIP, static_cast<uint32_t>(vertices), 0)) return;
    const float sweep = mAngle1 - mAngle0;
    const float d = sweep / static_cast<float>(m);
    const float inner = mRadius - mWidth;
    const uint32_t color = state.GetFinalColor32();
    for (uint32_t i = 0; i <= m; ++i) {
        const float a = static_cast<float>(static_cast<double>(mAngle0 + static_cast<float>(i) * d) * M_PI / 180.0);
        const float c = JBFloat::Cos(a), s = JBFloat::Sin(a);
        const float v = static_cast<float>(i) / static_cast<float>(m) * (mUVRect.yMin - mUVRect.yMax) + mUVRect.yMax;
        state.WriteVtx(c * inner, s * inner, 0.0f, 1.0f);
        state.WriteUV(mUVRect.xMin, v);
        state.WriteColor32(color);
        state.WriteVtx(c * mRadius, s * mRadius, 0.0f, 1.0f);
        state.WriteUV(mUVRect.xMax, v);
        state.WriteColor32(color);
    }
    state.EndPrim();
}

bool RUDOSectionDeck::ApplyAttrOp(uint32_t attrID, RUDOAttribute& attr, uint32_t op) {
    if (!RUDOAttribute::IsOwnedBy(attrID, GetTypeID())) return false;
    switch (RUDOAttribute::GetIndex(attrID)) {
        case ATTR_ANGLE0:
            mAngle0 = RUDOAttribute::ApplyFloat(attr, mAngle0, op, RUDOAttribute::ATTR_READ_WRITE);
            return true;
        case ATTR_ANGLE1:
            mAngle1 = RUDOAttribute::ApplyFloat(attr, mAngle1, op, RUDOAttribute::ATTR_READ_WRITE);
            return true;
        default: return false;
    }
}

void RUDOSectionDeck::CopyDrawnItems(RUDODeck& copy, bool) {
    RUDOSectionDeck& to = static_cast<RUDOSectionDeck&>(copy);
    to.mStep = mStep;
    to.mRadius = mRadius;
    to.mWidth = mWidth;
    to.mAngle0 = mAngle0;
    to.mAngle1 = mAngle1;
    to.mUVRect = mUVRect;
}
