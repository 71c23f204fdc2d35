/*
 * Maps between world, clip and window space for one rectangle, and supplies the small matrix
 * builders used for it. World to clip rotates, scales by the world span, then shifts by the clip
 * offset and depth term; clip to window scales to pixels and flips y. Each direction has a
 * hand-written inverse, so a change to one must be mirrored in its partner. The divisions need a
 * rectangle of non-zero width and height.
 */
#include "rudo-gfx/frame/RUDOViewport.h"

#include <cmath>

#include "jb-math/JBFloat.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"

namespace RUDOViewMath {

JBMatrix4x4 Scale(float x, float y, float z) { return JBMatrix4x4::Scaling(x, y, z); }

JBMatrix4x4 Translate(float x, float y, float z) { return JBMatrix4x4::Translation(x, y, z); }

JBMatrix4x4 RotateZ(float radians) { return JBMatrix4x4::RotationZ(JBFloat::Cos(radians), JBFloat::Sin(radians)); }

JBMatrix4x4 Mul(const JBMatrix4x4& a, const JBMatrix4x4& b) { return JBMatrix4x4::Then(a, b); }

int ClipDepthConvention() {
    RUDORenderMgr* render = RUDORenderMgr::Get();
    return render ? render->mProjectionConvention : 0;
}

}  // namespace RUDOViewMath

namespace {
constexpr float kViewportDegToRad = 3.14159265358979323846f / 180.0f;

// Depth becomes z * zs + zt: under convention 1, z from -1 to 1 gives 0 to 1. zs is never zero, so
// MakeClipToWorldMtx can divide by it.
void ViewportDepthTerms(float& zs, float& zt) {
    if (RUDOViewMath::ClipDepthConvention() == 1) {
        zs = 0.5f;
        zt = 0.5f;
    } else {
        zs = -1.0f;
        zt = 0.0f;
    }
}
}  // namespace

RUDOViewport::RUDOViewport() {
    JB_RTTI_INIT(RUDOLuaObject);
    xMin = 0.0f;
    xMax = 1.0f;
    yMin = 0.0f;
    yMax = 1.0f;
    mWorldSpan.x = mWorldSpan.y = 1.0f;
    mClipOffset.x = mClipOffset.y = 0.0f;
}

float RUDOViewport::GetWidth() const { return std::fabs(xMax - xMin); }
float RUDOViewport::GetHeight() const { return std::fabs(yMax - yMin); }

JBMetaVec2D<float> RUDOViewport::GetPixelsPerUnit() const {
    JBMetaVec2D<float> out;
    if (mWorldSpanXSet && mWorldSpanYSet) {
        out.x = GetWidth() / mWorldSpan.x;
        out.y = GetHeight() / mWorldSpan.y;
        return out;
    }
    // One known span serves both axes, which keeps pixels square: 640 pixels over a span of 320
    // gives 2 pixels per unit each way. With neither span set the result is 1.
    float u = 1.0f;
    if (mWorldSpanXSet) u = GetWidth() / mWorldSpan.x;
    if (mWorldSpanYSet) u = GetHeight() / mWorldSpan.y;
    out.x = out.y = u;
    return out;
}

void RUDOViewport::SetScale(float x, float y) {
    // A zero span only marks the axis as unset; GetPixelsPerUnit tests the flag before it divides.
    mWorldSpanXSet = x != 0.0f;
    mWorldSpan.x = x;
    mWorldSpanYSet = y != 0.0f;
    mWorldSpan.y = y;
}

JBMatrix4x4 RUDOViewport::MakeWorldToClipMtx() const {
    using namespace RUDOViewMath;
    float zs, zt;
    ViewportDepthTerms(zs, zt);
    JBMetaVec2D<float> ppu = GetPixelsPerUnit();
    JBMatrix4x4 m = RotateZ(-mRotation * kViewportDegToRad);
    // A width of 640 at 2 pixels per unit gives a factor of 1/160, so world x 160 lands on the
    // clip edge at 1.
    m = Mul(m, Scale(2.0f / GetWidth() * ppu.x, 2.0f / GetHeight() * ppu.y, zs));
    return Mul(m, Translate(mClipOffset.x, mClipOffset.y, zt));
}

JBMatrix4x4 RUDOViewport::MakeClipToWorldMtx() const {
    using namespace RUDOViewMath;
    float zs, zt;
    ViewportDepthTerms(zs, zt);
    JBMetaVec2D<float> ppu = GetPixelsPerUnit();
    // Undoes MakeWorldToClipMtx in reverse order: the shift first, then the scale, then the
    // rotation.
    JBMatrix4x4 m = Translate(-mClipOffset.x, -mClipOffset.y, -zt);
    m = Mul(m, Scale(1.0f / (2.0f / GetWidth() * ppu.x), 1.0f / (2.0f / GetHeight() * ppu.y), 1.0f / zs));
    return Mul(m, RotateZ(mRotation * kViewportDegToRad));
}

JBMatrix4x4 RUDOViewport::MakeClipToWindowMtx() const {
    using namespace RUDOViewMath;
    float w = GetWidth(), h = GetHeight();
    // For a 640 x 480 rectangle at the origin, clip (-1, 1) scales to (-320, -240) and shifts to
    // pixel (0, 0). Depth passes through unchanged.
    return Mul(Scale(w / 2.0f, -h / 2.0f, 1.0f), Translate(xMin + w / 2.0f, yMin + h / 2.0f, 0.0f));
}

JBMatrix4x4 RUDOViewport::MakeWindowToClipMtx() const {
    using namespace RUDOViewMath;
    float w = GetWidth(), h = GetHeight();
    return Mul(Translate(-(xMin + w / 2.0f), -(yMin + h / 2.0f), 0.0f), Scale(2.0f / w, -2.0f / h, 1.0f));
}
