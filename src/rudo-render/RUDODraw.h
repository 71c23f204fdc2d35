// RUDODraw: the per-context immediate-drawing singleton. It is the shape
// drawer (RUDODrawShapeImmediate) that debug drawing and replayed
// recordings draw on, and the class scripts draw with from functions in the
// render table (its face, RUDODrawLua.cpp). It keeps no state: everything
// goes into the current context's graphics state at once.
//
// Engine code draws through it like this:
//
//     if (RUDODraw* draw = RUDODraw::Get(); draw && draw->Bind()) {
//         draw->SetPenColor(color);
//         draw->DrawLine(x0, y0, x1, y1);
//     }
//
// Bind selects the line shader, the XYZWC vertex format and the
// model-to-clip vertex transform (so vertices are given in model space and
// transformed on the CPU), no texture and no face culling. Scripts need not
// call it: their shape functions bind by themselves (AffirmBound).
#pragma once

#include <cstdint>
#include <vector>

#include "jb-core/JBContext.h"
#include "jb-geometry/JBCurve2D.h"
#include "jb-gfx/JGLEnum.h"
#include "jb-math/JBMetaRect.h"
#include "rudo-gfx/shapes/RUDODrawShapeImmediate.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxPrimWriter.h"
#include "rudo-lua/object/RUDOLuaClassTemplates.h"
#include "rudo-lua/object/RUDOLuaObject.h"

class RUDOAnimCurveBase;
class RUDOGfxMgr;
class RUDOGfxState;
class RUDOTextureBase;

class RUDODraw : public JBContextClass<RUDODraw, RUDOLuaObject>, public RUDODrawShapeImmediate {
public:
    RUDO_LUA_SINGLETON_CLASS(RUDODraw)
    RUDODraw();

    // Prepares the graphics state for the shape operations; false (and
    // nothing further set) when the line shader cannot be bound.
    bool Bind();
    // Binds as Bind does unless a shader and the line vertex format are set
    // already (by Bind, or by a script that chose its own shader): the
    // script's shape functions call it, so a frame's first shape draws
    // without a "bind" of its own, and a shape drawn after something that
    // set another vertex format (a texture, a prop) is not written in a
    // layout the format does not have. False when nothing can be drawn.
    bool AffirmBound();

    // A cubic Bezier curve flattened (0.125 units, 15 degrees) into one
    // line strip, split across batches without a break.
    void DrawBezierCurve(const JBCubicBezier2D& curve);
    // The whole line through (x, y) along (dx, dy), clipped to the visible
    // area (the clip-space square); nothing for a zero direction.
    void DrawClippedRay(float x, float y, float dx, float dy);
    // The texture over the rectangle, UVs (0, 0)-(1, 1), drawn in white with
    // the deck shader; the pen colour is kept, and Bind is called after.
    // False when nothing was drawn.
    bool DrawTexture(float x0, float y0, float x1, float y1, RUDOTextureBase* texture);

    // A curve's plot as its Draw writes it: each primitive's type and
    // positions (x, y, z, w); the colour is the pen's when it is drawn.
    struct PlotPrim {
        uint32_t type = 0;
        std::vector<float> xyzw;
    };
    // The plot of `curve` at `resolution`, taken now: the frame that draws
    // it may run while scripts change the curve. False without the graphics
    // manager.
    static bool CapturePlot(RUDOAnimCurveBase& curve, uint32_t resolution, std::vector<PlotPrim>& plot);
    // A captured plot into the current vertex cache in the pen colour; a
    // primitive the cache refuses is left out.
    static void DrawPlot(const std::vector<PlotPrim>& plot);

    // The colour clear fills with, and whether it fills at all.
    static void SetClearColor(RUDOGfxState& state, const JBColorVec& color, bool enabled);
    // The depth clear resets the depth buffer to, and whether it does.
    static void SetClearDepth(RUDOGfxState& state, double depth, bool enabled);
    // The pen colour as a script reads it: beside the frame (the update
    // thread of the two-thread loop) the live colour is the frame's, so the
    // hand-over's copy is answered instead.
    static JBColorVec GetScriptPenColor(const RUDOGfxState& state);

    // One primitive of `count` vertices of `dim` (2 or 3) coordinates each:
    // `next()` is called dim * count times for the coordinates in order.
    template <class Next>
    static void DrawPointList(uint32_t primType, uint32_t dim, uint32_t count, Next next);
};

template <class Next>
void RUDODraw::DrawPointList(uint32_t primType, uint32_t dim, uint32_t count, Next next) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    RUDOGfxPrimWriter* out = gfx ? gfx->GetVertexCache() : nullptr;
    if (!out || !count || !out->BeginPrim(primType, count, 0)) return;
    const uint32_t color = out->GetFinalColor32();
    for (uint32_t i = 0; i < count; ++i) {
        const float x = next(), y = next(), z = dim == 3 ? next() : 0.0f;
        out->WriteVtx(x, y, z, 1.0f);
        out->WriteColor32(color);
    }
    out->EndPrim();
}
