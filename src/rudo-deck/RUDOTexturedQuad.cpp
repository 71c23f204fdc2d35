/*
 * Fills a quad's corners and texture coordinates and hands both to the graphics state's quad
 * writer. BindVertexFormat has to come before the draws, so that the vertices are written in the
 * matching format. Without a graphics manager, binding and drawing do nothing.
 */
#include "rudo-deck/RUDOTexturedQuad.h"

#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

namespace {
// Shared by positions and UVs: index i of one belongs to index i of the other, so callers must
// pass both in the same order.
void TexturedQuadCorners(JBQuad& q, const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1,
                         const JBMetaVec2D<float>& p2, const JBMetaVec2D<float>& p3) {
    q.mV[0] = p0;
    q.mV[1] = p1;
    q.mV[2] = p2;
    q.mV[3] = p3;
}
}  // namespace

void RUDOTexturedQuad::SetVerts(const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1,
                                const JBMetaVec2D<float>& p2, const JBMetaVec2D<float>& p3) {
    TexturedQuadCorners(mCorners, p0, p1, p2, p3);
}

void RUDOTexturedQuad::SetUVs(const JBMetaVec2D<float>& p0, const JBMetaVec2D<float>& p1,
                              const JBMetaVec2D<float>& p2, const JBMetaVec2D<float>& p3) {
    TexturedQuadCorners(mUVs, p0, p1, p2, p3);
}

void RUDOTexturedQuad::BindVertexFormat() {
    if (RUDOGfxMgr* mgr = RUDOGfxMgr::Get()) mgr->GetGfxState().SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
}

// Corners are stored in the order given, not rearranged into the rectangle order.
void RUDOTexturedQuad::SetVerts(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    mCorners.mV[0].Init(x0, y0);
    mCorners.mV[1].Init(x1, y1);
    mCorners.mV[2].Init(x2, y2);
    mCorners.mV[3].Init(x3, y3);
}

void RUDOTexturedQuad::Draw() const {
    if (RUDOGfxMgr* mgr = RUDOGfxMgr::Get()) mgr->GetGfxState().WriteQuad(mCorners, mUVs);
}

// Scale and offset apply only to what is written, so one quad can be drawn repeatedly at different
// places: x = 3 with xScale 2 and xOff 10 lands at 16.
void RUDOTexturedQuad::Draw(float xOff, float yOff, float zOff, float xScale, float yScale, float uOff, float vOff,
                            float uScale, float vScale) const {
    if (RUDOGfxMgr* mgr = RUDOGfxMgr::Get())
        mgr->GetGfxState().WriteQuad(mCorners, mUVs, xOff, yOff, zOff, xScale, yScale, uOff, vOff, uScale, vScale);
}
