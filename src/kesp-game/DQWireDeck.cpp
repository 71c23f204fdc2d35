#include "kesp-game/DQWireDeck.h"

#include <cmath>

#include "jb-math/JBColor.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/materials/RUDOMaterialMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

namespace {

JBMetaVec2D<float> WireUnit(float x, float y) {
    const float length = std::sqrt(x * x + y * y);
    return length > 0.0f ? JBMetaVec2D<float>{x / length, y / length} : JBMetaVec2D<float>{0.0f, 0.0f};
}

}  // namespace

bool DQWireDeck::BuildRibbon(const JBLeanArray<KESPPathPoint>& samples, JBLeanArray<KESPPathPoint>& verts,
                             JBLeanArray<JBMetaVec2D<float>>& uvs, float a) {
    const uint64_t n = samples.Size();
    if (n < 2) return false;
    if (verts.Resize(2 * n) != 0 || uvs.Resize(2 * n) != 0) return false;
    // P1 mirrored through P0 stands in for the point before the first.
    JBMetaVec2D<float> prev{2.0f * samples[0].x - samples[1].x, 2.0f * samples[0].y - samples[1].y};
    for (uint64_t i = 0; i < n; ++i) {
        const JBMetaVec2D<float> cur{samples[i].x, samples[i].y};
        verts[2 * i] = KESPPathPoint{cur.x, cur.y, 0.0f};
        // The last two samples continue straight on.
        const JBMetaVec2D<float> next = i + 2 < n
                                            ? JBMetaVec2D<float>{samples[i + 1].x, samples[i + 1].y}
                                            : JBMetaVec2D<float>{cur.x + (cur.x - prev.x), cur.y + (cur.y - prev.y)};
        const JBMetaVec2D<float> d1 = WireUnit(cur.x - prev.x, cur.y - prev.y);
        const JBMetaVec2D<float> d2 = WireUnit(next.x - cur.x, next.y - cur.y);
        uvs[2 * i] = d1;
        uvs[2 * i + 1] = d1;
        const float theta = std::atan2(d2.y, d2.x) - std::atan2(d1.y, d1.x);
        // s is the sine of the angle between the two directions; the corner
        // point lies a / cos(half the turn) from the curve.
        const float dot = std::fmin(1.0f, std::fmax(-1.0f, d2.x * d1.x + d2.y * d1.y));
        const float s = static_cast<float>(std::cos(1.5707963267948966 - std::acos(dot)));
        // A turn whose sine is this small (the directions' product rounds
        // to 1 for turns up to about 3e-4 radians, giving s = 0) would put
        // the mitre at 1 / s, far off or at infinity: it is taken straight.
        if (theta <= 0.0001f || !(s > 0.001f)) {
            verts[2 * i + 1] = KESPPathPoint{cur.x + a * d1.y, cur.y - a * d1.x, 0.0f};
        } else {
            float k = 1.0f / s;
            if (static_cast<float>(static_cast<double>(theta) + 0.7853981633974483) <= 3.141592653589793) k = -k;
            verts[2 * i + 1] = KESPPathPoint{cur.x - (d1.x - d2.x) * k * a, cur.y - (d1.y - d2.y) * k * a, 0.0f};
        }
        prev = cur;
    }
    return true;
}

void DQWireDeck::AffirmCurve() {
    if (!mDirty) return;
    KESPCatmullRomPathDeck::AffirmCurve();
    BuildRibbon(mSamples, mRibbonVerts, mRibbonUVs, mPenWidth);
}

void DQWireDeck::Draw(uint32_t) {
    AffirmCurve();
    // The sides' shading colours and the directions are for a wire shader
    // the prop brings; the default line shader reads no texture
    // coordinates (it would take them for the colour) and shows vertex
    // colours as they are, so without a shader of its own the ribbon is
    // drawn flat in the prop's colour, as the curve deck draws its line.
    RUDOMaterialMgr* materials = RUDOMaterialMgr::Get();
    const bool wireShader = materials && materials->IsSet(RUDOMaterialBase::SHADER);
    if (!BeginCurveDraw(wireShader ? RUDOVertexFormatMgr::XYZWUVC : RUDOVertexFormatMgr::XYZWC)) return;
    RUDOGfxState& state = RUDOGfxMgr::Get()->GetGfxState();
    const uint32_t n = static_cast<uint32_t>(mRibbonVerts.Size());
    if (!state.BeginPrim(JGL_PRIM_TRIANGLE_STRIP, n, 0)) return;
    const uint32_t white = JBColor::PackRGBA(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
    const uint32_t black = JBColor::PackRGBA(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255));
    const uint32_t flat = state.GetFinalColor32();
    for (uint32_t j = 0; j < n; ++j) {
        state.WriteVtx(mRibbonVerts[j].x, mRibbonVerts[j].y, mRibbonVerts[j].z, 1.0f);
        if (wireShader) {
            state.WriteUV(mRibbonUVs[j].x, mRibbonUVs[j].y);
            state.WriteColor32(j % 2 == 0 ? white : black);
        } else {
            state.WriteColor32(flat);
        }
    }
    state.EndPrim();
}
