// The model-to-world matrix a graphics prop draws with, by its billboard
// mode: the plain local-to-world matrix; turned to face the camera; drawn
// orthographically at its projected position; kept upright on screen
// (compass), also at a constant on-screen size; or laid out in window
// units at its projected position (screen). Matrices here act on column
// vectors; "A then B" is JBMatrix4x4::Multiply(out, A, B).
#include <cmath>

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxState.h"
#include "rudo-scene/RUDOGraphicsPropBase.h"

namespace {

using Mtx = JBMatrix4x4;
using Cpu = RUDOGfxStateCPUCache;

// The turn about z by `a` radians, with the standard library's trigonometry.
Mtx BbRotZ(float a) { return Mtx::RotationZ(std::cos(a), std::sin(a)); }

// The point with w = 1 through m; divided by w when asked.
void BbPoint(const Mtx& m, float p[4], bool divide) {
    p[3] = 1.0f;
    m.Transform(p);
    if (divide) {
        p[0] /= p[3];
        p[1] /= p[3];
        p[2] /= p[3];
    }
}

float BbColumnLength(const Mtx& m, int c) {
    const float* v = &m.m[c * 4];
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The compass angle of a camera's y axis (column 1 of a view-to-world matrix).
float BbCompassAngle(const Mtx& viewToWorld, float& ux) {
    float x = viewToWorld.m[4], y = viewToWorld.m[5];
    float n = std::sqrt(x * x + y * y);
    ux = x / n;
    float uy = y / n;
    float a = uy <= -1.0f ? static_cast<float>(M_PI) : uy >= 1.0f ? 0.0f : std::acos(uy);
    return a;
}

}  // namespace

JBMatrix4x4 RUDOGraphicsPropBase::ComputeBillboardMtx(uint32_t mode, const JBMetaAffine3D<float>& localToWorld,
                                                      const JBMetaVec3D<float>& pivot, RUDOGfxState& state) {
    Mtx m;
    m.Init(localToWorld);
    Cpu& cpu = state;
    switch (mode) {
        case BILLBOARD_ORTHO: {
            float t[4] = {m.m[12], m.m[13], m.m[14], 1.0f};
            BbPoint(cpu.GetMtx(Cpu::WORLD_TO_VIEW_MTX), t, false);
            BbPoint(cpu.GetMtx(Cpu::VIEW_TO_CLIP_MTX), t, true);
            BbPoint(cpu.GetMtx(Cpu::WINDOW_TO_CLIP_MTX), t, false);
            Mtx v = cpu.GetMtx(Cpu::WORLD_TO_VIEW_MTX);
            v.m[12] = t[0];
            v.m[13] = t[1];
            v.m[14] = 0.0f;
            Mtx m0 = m;
            m0.m[12] = m0.m[13] = m0.m[14] = 0.0f;
            return Mtx::Then(Mtx::Then(Mtx::Then(m0, v), cpu.GetMtx(Cpu::CLIP_TO_WINDOW_MTX)),
                             cpu.GetMtx(Cpu::CLIP_TO_WORLD_MTX));
        }
        case BILLBOARD_COMPASS: {
            float ux;
            float a = BbCompassAngle(cpu.GetMtx(Cpu::VIEW_TO_WORLD_MTX), ux);
            float angle = ux < 0.0f ? a : -a;
            Mtx m0 = m;
            m0.m[12] = m0.m[13] = m0.m[14] = 0.0f;
            Mtx b = Mtx::Then(Mtx::Then(Mtx::Translation(-pivot.x, -pivot.y, -pivot.z), BbRotZ(angle)),
                              Mtx::Translation(pivot.x, pivot.y, pivot.z));
            Mtx out = Mtx::Then(m0, b);
            for (int i = 12; i < 16; ++i) out.m[i] = m.m[i];
            return out;
        }
        case BILLBOARD_COMPASS_SCALE: {
            Mtx v;
            if (!Mtx::Inverse(v, cpu.GetMtx(Cpu::WORLD_TO_VIEW_MTX))) return m;
            float ux;
            float a = BbCompassAngle(v, ux);
            float s = std::copysign(1.0f, m.m[5]);
            float angle = s * a;
            if (ux < 0.0f) angle = -angle;
            const Mtx& worldToClip = cpu.GetMtx(Cpu::WORLD_TO_CLIP_MTX);
            float w = worldToClip.m[3] * m.m[12] + worldToClip.m[7] * m.m[13] + worldToClip.m[11] * m.m[14] +
                      worldToClip.m[15];
            const Mtx& c2w = cpu.GetMtx(Cpu::CLIP_TO_WINDOW_MTX);
            const Mtx& v2c = cpu.GetMtx(Cpu::VIEW_TO_CLIP_MTX);
            float sx = w * BbColumnLength(c2w, 0) / BbColumnLength(v2c, 0);
            float sy = w * BbColumnLength(c2w, 1) / BbColumnLength(v2c, 1);
            const Mtx scale = Mtx::Scaling(sx, sy, 1.0f);
            Mtx b =
                Mtx::Then(Mtx::Then(Mtx::Then(Mtx::Translation(-pivot.x, -pivot.y, -pivot.z), BbRotZ(-angle)), scale),
                          Mtx::Translation(pivot.x, pivot.y, pivot.z));
            return Mtx::Then(b, m);
        }
        case BILLBOARD_SCREEN: {
            // Window units need a true clip-to-window mapping: that of the
            // current view rectangle, y down (matrix id 0 holds the
            // viewport's own projection, which is no such mapping).
            Mtx p = state.GetWorldToWndMtx();
            float t[4] = {m.m[12], m.m[13], m.m[14], 1.0f};
            BbPoint(p, t, true);
            Mtx moved = m;
            moved.m[12] = t[0];
            moved.m[13] = t[1];
            moved.m[14] = t[2];
            Mtx q;
            if (!Mtx::Inverse(q, p)) q = p;
            return Mtx::Then(moved, q);
        }
        default: return m;
    }
}

JBMatrix4x4 RUDOGraphicsPropBase::GetWorldDrawingMtx() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (mBillboard == BILLBOARD_NORMAL && gfx) {
        const Mtx& viewToWorld = gfx->GetGfxState().GetMtx(Cpu::VIEW_TO_WORLD_MTX);
        JBMetaAffine3D<float> r;
        r.Ident();
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) r.m[c * 3 + k] = viewToWorld.m[c * 4 + k];
        JBMetaAffine3D<float> out;
        GetBillboardMtx(out, r);
        Mtx m;
        m.Init(out);
        return m;
    }
    const JBMetaAffine3D<float>& l2w = GetDrawingLocalToWorldMtx();
    if (!gfx || mBillboard < BILLBOARD_ORTHO || mBillboard > BILLBOARD_SCREEN) {
        Mtx m;
        m.Init(l2w);
        return m;
    }
    return ComputeBillboardMtx(mBillboard, l2w, GetPiv(), gfx->GetGfxState());
}
