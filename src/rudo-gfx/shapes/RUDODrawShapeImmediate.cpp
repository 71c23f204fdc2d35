// The immediate primitives: one BeginPrim/EndPrim per primitive on the
// current graphics manager's vertex cache.
#include "rudo-gfx/shapes/RUDODrawShapeImmediate.h"

#include "jb-gfx/JGLEnum.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxPrimWriter.h"

namespace {

RUDOGfxPrimWriter* DsiWriter() {
    // Looked up again for each primitive, so drawing follows whichever manager is current; with
    // none, the primitive is dropped.
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    return gfx ? gfx->GetVertexCache() : nullptr;
}

void DsiVertex(RUDOGfxPrimWriter& out, float x, float y, float z, uint32_t color) {
    // Position before colour is the order of the bound XYZWC format; swapping the two writes would
    // put the bytes in the wrong fields.
    out.WriteVtx(x, y, z, 1.0f);
    out.WriteColor32(color);
}

}  // namespace

void RUDODrawShapeImmediate::DrawLine(float x0, float y0, float z0, float x1, float y1, float z1) {
    RUDOGfxPrimWriter* out = DsiWriter();
    // Nothing may be written unless BeginPrim accepted the primitive, and EndPrim is called only
    // after it did. The 2 must match the vertices written below.
    if (!out || !out->BeginPrim(JGL_PRIM_LINES, 2, 0)) return;
    const uint32_t color = out->GetFinalColor32();
    DsiVertex(*out, x0, y0, z0, color);
    DsiVertex(*out, x1, y1, z1, color);
    out->EndPrim();
}

void RUDODrawShapeImmediate::DrawPoint(float x, float y, float) {
    RUDOGfxPrimWriter* out = DsiWriter();
    if (!out || !out->BeginPrim(JGL_PRIM_POINTS, 1, 0)) return;
    DsiVertex(*out, x, y, 0.0f, out->GetFinalColor32());
    out->EndPrim();
}

void RUDODrawShapeImmediate::DrawTriangle(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b,
                                          const JBMetaVec3D<float>& c) {
    RUDOGfxPrimWriter* out = DsiWriter();
    if (!out || !out->BeginPrim(JGL_PRIM_TRIANGLES, 3, 0)) return;
    // Read once, so the three corners share a colour.
    const uint32_t color = out->GetFinalColor32();
    DsiVertex(*out, a.x, a.y, a.z, color);
    DsiVertex(*out, b.x, b.y, b.z, color);
    DsiVertex(*out, c.x, c.y, c.z, color);
    out->EndPrim();
}

void RUDODrawShapeImmediate::SetPenColor(uint32_t color) {
    // The colour is kept in the manager's state, not in this object, so without a manager the call
    // has no effect.
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) gfx->GetGfxState().SetPenColorRGBA(color);
}

void RUDODrawShapeImmediate::SetPenWidth(float width) {
    if (RUDOGfxMgr* gfx = RUDOGfxMgr::Get()) gfx->GetGfxState().SetPenWidth(width);
}
