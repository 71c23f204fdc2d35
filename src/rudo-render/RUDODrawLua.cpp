// Script face of the immediate-drawing singleton: class functions that draw
// into the current frame and set the graphics state directly, called from
// functions in the render table. No argument type test is made: a missing
// or non-number argument reads as its default. Every function but
// "pushGfxState" and "popGfxState" does nothing without the singleton.
//
// Sections: argument readers; point lists; the face.
#include <cmath>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfx.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBColor.h"
#include "rudo-anim/RUDOAnimCurveBase.h"
#include "rudo-gfx/RUDODrawable.h"
#include "rudo-gfx/RUDOFrameBuffer.h"
#include "rudo-gfx/RUDOGfxBuffer.h"
#include "rudo-gfx/RUDOIndexBuffer.h"
#include "rudo-gfx/RUDOShaderProgram.h"
#include "rudo-gfx/RUDOTexture.h"
#include "rudo-gfx/RUDOVertexArray.h"
#include "rudo-gfx/RUDOVertexBuffer.h"
#include "rudo-gfx/RUDOVertexFormat.h"
#include "rudo-gfx/RUDOViewport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOTransformBase.h"

namespace {

// ---------------------------------------------------------------------------
// Argument readers

RUDOGfxState* DrState() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    return gfx ? &gfx->GetGfxState() : nullptr;
}

// A step count: negative, NaN or missing reads as the default's rules
// (0 for what is no count), and more than the shape drawer's bound draws
// with that bound, so a wild number cannot hang the frame.
uint32_t DrSteps(RUDOLuaCall& call, uint32_t def) {
    const int idx = call.Position();
    call.Skip();
    if (lua_type(call.GetLuaState(), idx) != LUA_TNUMBER) return def;
    const double v = lua_tonumber(call.GetLuaState(), idx);
    if (!(v > 0.0)) return 0;
    return v >= RUDOAbstractDrawShape::MAX_STEPS ? uint32_t(RUDOAbstractDrawShape::MAX_STEPS) : uint32_t(v);
}

// An engine enumeration value or id: a number within u32, else `def`.
bool DrNumber(RUDOLuaCall& call, int idx, uint32_t& out) {
    if (lua_type(call.GetLuaState(), idx) != LUA_TNUMBER) return false;
    const double v = lua_tonumber(call.GetLuaState(), idx);
    if (!(v >= 0.0 && v < 4294967296.0)) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// Argument 1 as a viewport's rectangle, or as rect numbers with the bound
// frame buffer as default; false after a bad cast.
bool DrViewRect(RUDOLuaCall& call, RUDOGfxState& state, JBMetaRect<float>& rect) {
    const int idx = call.Position();
    if (lua_type(call.GetLuaState(), idx) == LUA_TUSERDATA) {
        RUDOViewport* viewport = call.GetLuaObject<RUDOViewport>(idx, true);
        if (!viewport) return false;
        rect = viewport->GetRect();
        return true;
    }
    JBMetaRect<float> def;
    def.Init(0.0f, 0.0f, float(state.GetBufferWidth()), float(state.GetBufferHeight()));
    rect = call.GetValue<JBMetaRect<float>>(idx, def);
    return true;
}

// ---------------------------------------------------------------------------
// Point lists: the last argument a table (walked in traversal order), or
// the arguments themselves. A table whose length counts holes gives fewer
// values than its length: the rest of the vertices read 0.

void DrPointList(RUDOLuaCall& call, uint32_t primType, uint32_t dim) {
    lua_State* L = call.GetLuaState();
    const int first = call.Position();
    const int top = lua_gettop(L);
    if (top >= first && lua_type(L, top) == LUA_TTABLE) {
        const uint32_t count = static_cast<uint32_t>(lua_objlen(L, top) / dim);
        bool more = true;
        lua_pushnil(L);
        auto next = [&]() -> float {
            if (!more || !lua_next(L, top)) {
                more = false;
                return 0.0f;
            }
            const float v = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
            lua_pop(L, 1);
            return v;
        };
        RUDODraw::DrawPointList(primType, dim, count, next);
        lua_settop(L, top);
        return;
    }
    const int args = top >= first ? top - first + 1 : 0;
    int at = first;
    auto next = [&]() -> float { return call.GetValue<float>(at++, 0.0f); };
    RUDODraw::DrawPointList(primType, dim, static_cast<uint32_t>(args) / dim, next);
}

// Runs the body only when the context has the singleton.
template <class Body>
void DrWith(RUDOLuaCall& call, Body body) {
    if (RUDODraw* draw = RUDODraw::Get()) body(*draw);
}

// The same for a shape: the line state is bound first when the graphics
// state is not set up for shapes, so a shape never goes unseen for want of
// a "bind"; before the first frame nothing is drawn.
template <class Body>
void DrShape(RUDOLuaCall& call, Body body) {
    RUDODraw* draw = RUDODraw::Get();
    if (!draw || !RUDODrawableWalk::CanDraw("RUDODraw shape")) return;
    draw->AffirmBound();
    body(*draw);
}

// ---------------------------------------------------------------------------
// Rows of one shape each

// A bind function that casts its userdata silently: another class counts as nil.
template <class T, bool (RUDOGfxStateGPUCache::*Set)(T*)>
void DrBindObject(RUDOLuaCall& call) {
    DrWith(call, [&](RUDODraw&) {
        if (RUDOGfxState* s = DrState()) (s->*Set)(call.NextObject<T>(false));
    });
}

// A number selects by id; a userdata must be a T (a bad cast is reported and
// sets none); anything else sets none.
template <class T, class ById, class ByObject>
void DrBindIdOrObject(RUDOLuaCall& call, ById byId, ByObject byObject) {
    DrWith(call, [&](RUDODraw&) {
        RUDOGfxState* s = DrState();
        if (!s) return;
        const int idx = call.Position();
        uint32_t id;
        if (lua_type(call.GetLuaState(), idx) == LUA_TNUMBER && DrNumber(call, idx, id)) byId(*s, id);
        else if (lua_type(call.GetLuaState(), idx) == LUA_TUSERDATA) byObject(*s, call.GetLuaObject<T>(idx, true));
        else byObject(*s, nullptr);
    });
}

// x, y, xRad, yRad, steps (64).
template <void (RUDOAbstractDrawShape::*Op)(float, float, float, float, uint32_t)>
void DrEllipseRow(RUDOLuaCall& call) {
    DrShape(call, [&](RUDODraw& d) {
        const float x = call.Next(0.0f), y = call.Next(0.0f), xr = call.Next(0.0f), yr = call.Next(0.0f);
        (d.*Op)(x, y, xr, yr, DrSteps(call, 64));
    });
}

// x, y, radius, steps (64): the ellipse operation with both radii the radius.
template <void (RUDOAbstractDrawShape::*Op)(float, float, float, float, uint32_t)>
void DrCircleRow(RUDOLuaCall& call) {
    DrShape(call, [&](RUDODraw& d) {
        const float x = call.Next(0.0f), y = call.Next(0.0f), r = call.Next(0.0f);
        (d.*Op)(x, y, r, r, DrSteps(call, 64));
    });
}

template <void (RUDOAbstractDrawShape::*Op)(float, float, float, float)>
void DrRectRow(RUDOLuaCall& call) {
    DrShape(call, [&](RUDODraw& d) {
        const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
        (d.*Op)(x0, y0, x1, y1);
    });
}

// A number sets the mode; anything else turns it off (mode 0).
template <void (RUDOGfxStateGPUCache::*Set)(uint32_t)>
void DrModeRow(RUDOLuaCall& call) {
    DrWith(call, [&](RUDODraw&) {
        RUDOGfxState* s = DrState();
        uint32_t mode = 0;
        if (!s) return;
        if (!DrNumber(call, call.Position(), mode)) mode = 0;
        (s->*Set)(mode);
    });
}

template <uint32_t Prim, uint32_t Dim>
void DrPointsRow(RUDOLuaCall& call) {
    DrShape(call, [&](RUDODraw&) { DrPointList(call, Prim, Dim); });
}

}  // namespace

// ---------------------------------------------------------------------------
// The face

RUDO_LUA_FACE(RUDODraw) {
    face.Constants({
        {"PROJ_MATRIX", RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX},
        {"VIEW_MATRIX", RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX},
        {"WORLD_MATRIX", RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX},
        {"UV_MATRIX", RUDOGfxStateCPUCache::UV_TO_MODEL_MTX},
    });
    face.Functions({
        {"bind", "", [](RUDOLuaCall& call) { DrWith(call, [](RUDODraw& d) { d.Bind(); }); }},
        {"bindFrameBuffer", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 RUDOFrameBuffer* fb = call.NextObject<RUDOFrameBuffer>(false);
                 if (s) s->SetFrameBuffer(fb ? fb : s->GetDefaultFrameBuffer());
             });
         }},
        {"bindIndexBuffer", "", DrBindObject<RUDOIndexBuffer, &RUDOGfxStateGPUCache::SetIndexBuffer>},
        {"bindShader", "",
         [](RUDOLuaCall& call) {
             DrBindIdOrObject<RUDOShader>(
                 call, [](RUDOGfxState& s, uint32_t id) { s.SetShaderById(id); },
                 [](RUDOGfxState& s, RUDOShader* shader) { s.SetShader(shader); });
         }},
        {"bindTexture", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 if (RUDOGfxState* s = DrState()) s->SetTexture(call.NextObject<RUDOTextureBase>(false), 0);
             });
         }},
        {"bindVertexArray", "", DrBindObject<RUDOVertexArray, &RUDOGfxStateGPUCache::SetVertexArray>},
        {"bindVertexBuffer", "", DrBindObject<RUDOVertexBuffer, &RUDOGfxStateGPUCache::SetVertexBuffer>},
        {"bindVertexFormat", "",
         [](RUDOLuaCall& call) {
             DrBindIdOrObject<RUDOVertexFormat>(
                 call, [](RUDOGfxState& s, uint32_t id) { s.SetVertexFormatById(id); },
                 [](RUDOGfxState& s, RUDOVertexFormat* format) { s.SetVertexFormat(format); });
         }},
        {"clear", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 if (s && RUDODrawableWalk::CanDraw("RUDODraw.clear")) s->ClearSurface();
             });
         }},
        {"drawAnimCurve", "",
         [](RUDOLuaCall& call) {
             DrShape(call, [&](RUDODraw&) {
                 RUDOAnimCurveBase* curve = call.NextObject<RUDOAnimCurveBase>(true);
                 const uint32_t resolution = DrSteps(call, 1);
                 if (curve) curve->Draw(resolution);
             });
         }},
        {"drawBezierCurve", "",
         [](RUDOLuaCall& call) {
             DrShape(call, [&](RUDODraw& d) {
                 JBMetaVec2D<float> p[4];
                 for (JBMetaVec2D<float>& v : p) v = call.Next(JBMetaVec2D<float>{0.0f, 0.0f});
                 JBCubicBezier2D curve;
                 curve.Init(p[0], p[1], p[2], p[3]);
                 d.DrawBezierCurve(curve);
             });
         }},
        {"drawBoxOutline", "",
         [](RUDOLuaCall& call) {
             DrShape(call, [&](RUDODraw& d) {
                 JBBox box;
                 box.mMin.x = call.Next(0.0f), box.mMin.y = call.Next(0.0f), box.mMin.z = call.Next(0.0f);
                 box.mMax.x = call.Next(box.mMin.x), box.mMax.y = call.Next(box.mMin.y);
                 box.mMax.z = call.Next(box.mMin.z);
                 d.DrawBoxOutline(box);
             });
         }},
        {"drawCircle", "", DrCircleRow<&RUDOAbstractDrawShape::DrawEllipseOutline>},
        {"drawCircleSpokes", "", DrCircleRow<&RUDOAbstractDrawShape::DrawEllipseSpokes>},
        {"drawElements", "", [](RUDOLuaCall&) {}},
        {"drawEllipse", "", DrEllipseRow<&RUDOAbstractDrawShape::DrawEllipseOutline>},
        {"drawEllipseSpokes", "", DrEllipseRow<&RUDOAbstractDrawShape::DrawEllipseSpokes>},
        {"drawLine", "", DrPointsRow<JGL_PRIM_LINE_STRIP, 2>},
        {"drawLine3D", "", DrPointsRow<JGL_PRIM_LINE_STRIP, 3>},
        {"drawPoints", "", DrPointsRow<JGL_PRIM_POINTS, 2>},
        {"drawPoints3D", "", DrPointsRow<JGL_PRIM_POINTS, 3>},
        {"drawRay", "",
         [](RUDOLuaCall& call) {
             DrShape(call, [&](RUDODraw& d) {
                 const float x = call.Next(0.0f), y = call.Next(0.0f), dx = call.Next(0.0f), dy = call.Next(0.0f);
                 d.DrawClippedRay(x, y, dx, dy);
             });
         }},
        {"drawRect", "", DrRectRow<&RUDOAbstractDrawShape::DrawRectOutline>},
        {"drawText", "", [](RUDOLuaCall&) {}},
        {"drawTexture", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw& d) {
                 const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 // A texture made here from a file name or image lives as long
                 // as the graphics state holds it.
                 JBStrongPtr<RUDOTextureBase> texture = RUDOTexture::AffirmTexture(call, call.Position());
                 if (RUDODrawableWalk::CanDraw("RUDODraw.drawTexture")) d.DrawTexture(x0, y0, x1, y1, texture);
             });
         }},
        {"fillCircle", "", DrCircleRow<&RUDOAbstractDrawShape::DrawEllipseFill>},
        {"fillEllipse", "", DrEllipseRow<&RUDOAbstractDrawShape::DrawEllipseFill>},
        {"fillFan", "", DrPointsRow<JGL_PRIM_TRIANGLE_FAN, 2>},
        {"fillRect", "", DrRectRow<&RUDOAbstractDrawShape::DrawRectFill>},
        {"fillRoundedRect", "",
         [](RUDOLuaCall& call) {
             DrShape(call, [&](RUDODraw& d) {
                 const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 const float xr = call.Next(0.0f), yr = call.Next(xr);
                 d.DrawRoundedRectFill(x0, y0, x1, y1, xr, yr, DrSteps(call, 64));
             });
         }},
        {"getPenColor", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 if (RUDOGfxState* s = DrState()) {
                     const JBColorVec& c = s->mState.mPenColor;
                     call.Return(c.mR, c.mG, c.mB, c.mA);
                 }
             });
         }},
        {"popGfxState", "",
         [](RUDOLuaCall&) {
             if (RUDOGfxState* s = DrState()) s->PopState();
         }},
        {"pushGfxState", "",
         [](RUDOLuaCall&) {
             if (RUDOGfxState* s = DrState()) s->PushState();
         }},
        {"setBlendMode", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 if (!s) return;
                 const int idx = call.Position();
                 uint32_t src, dst, eq = JGL_BLEND_MODE_ADD;
                 if (lua_type(call.GetLuaState(), idx) != LUA_TNUMBER) {
                     s->ClearBlendMode();
                 } else if (DrNumber(call, idx, src) && DrNumber(call, idx + 1, dst)) {
                     // Without an equation: addition, as material blend modes default.
                     DrNumber(call, idx + 2, eq);
                     s->SetBlendMode(src, dst, eq);
                 }
             });
         }},
        {"setClearColor", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 if (!s) return;
                 lua_State* L = call.GetLuaState();
                 const int idx = call.Position();
                 JBColorVec color;
                 color.Set(0.0f, 0.0f, 0.0f, 1.0f);
                 bool clear = false;
                 if (lua_type(L, idx) == LUA_TUSERDATA) {
                     if (RUDOColor* node = call.GetLuaObject<RUDOColor>(idx, true)) {
                         color = node->GetFinalColor();
                         clear = true;
                     }
                 } else if (lua_gettop(L) - idx + 1 >= 2) {
                     color = call.NextColor(0.0f, 0.0f, 0.0f, 1.0f);
                     clear = true;
                 }
                 s->mState.mClearColor = color;
                 s->mState.mClearFlags = (s->mState.mClearFlags & ~JBGFX_CLEAR_COLOR) | (clear ? JBGFX_CLEAR_COLOR : 0u);
             });
         }},
        {"setClearDepth", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 if (!s) return;
                 const int idx = call.Position();
                 if (lua_type(call.GetLuaState(), idx) == LUA_TNUMBER) {
                     s->mState.mClearDepth = lua_tonumber(call.GetLuaState(), idx);
                     s->mState.mClearFlags |= JBGFX_CLEAR_DEPTH;
                 } else {
                     s->mState.mClearDepth = 0.0;
                     s->mState.mClearFlags &= ~JBGFX_CLEAR_DEPTH;
                 }
             });
         }},
        {"setCullMode", "", DrModeRow<&RUDOGfxStateGPUCache::SetCullFunc>},
        {"setDefaultTexture", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 if (!s) return;
                 RUDOTextureBase* texture = RUDOTexture::AffirmTexture(call, call.Position());
                 s->SetDefaultTexture(texture);
                 if (texture) call.Return(static_cast<RUDOLuaObject*>(texture));
             });
         }},
        {"setDepthFunc", "", DrModeRow<&RUDOGfxStateGPUCache::SetDepthFunc>},
        {"setMatrix", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 if (!s) return;
                 lua_State* L = call.GetLuaState();
                 const int idx = call.Position();
                 uint32_t id = RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX;
                 if (lua_type(L, idx) != LUA_TNONE && lua_type(L, idx) != LUA_TNIL && !DrNumber(call, idx, id)) return;
                 if (!RUDOGfxStateCPUCache::IsInputMtx(id)) return;
                 if (lua_type(L, idx + 1) == LUA_TUSERDATA) {
                     if (RUDOTransformBase* t = call.GetLuaObject<RUDOTransformBase>(idx + 1, true))
                         s->SetAffineMtx(id, t->GetLocalToWorldMtx());
                     return;
                 }
                 const int count = lua_gettop(L) > idx ? lua_gettop(L) - idx : 0;
                 s->SetMtx(id, call.GetMatrix(idx + 1, count));
             });
         }},
        {"setPenColor", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 const float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
                 if (RUDOGfxState* s = DrState()) s->SetPenColor(r, g, b, a);
             });
         }},
        {"setPenWidth", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 const float width = call.Next(1.0f);
                 if (RUDOGfxState* s = DrState()) s->SetPenWidth(width);
             });
         }},
        {"strokeRoundedRect", "",
         [](RUDOLuaCall& call) {
             DrShape(call, [&](RUDODraw& d) {
                 const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 const float width = call.Next(0.0f), offset = call.Next(0.0f);
                 const float xr = call.Next(0.0f), yr = call.Next(xr);
                 d.DrawRoundedRectStroke(x0, y0, x1, y1, xr, yr, DrSteps(call, 64), width, offset);
             });
         }},
        // The view functions: rectangles and matrices from viewports and cameras.
        {"setScissorRect", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 JBMetaRect<float> rect;
                 if (s && DrViewRect(call, *s, rect)) s->SetScissorRect(rect);
             });
         }},
        {"setViewRect", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 JBMetaRect<float> rect;
                 if (s && DrViewRect(call, *s, rect)) s->SetViewRect(rect);
             });
         }},
        {"setViewProj", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOGfxState* s = DrState();
                 RUDOViewport* viewport = call.NextObject<RUDOViewport>(false);
                 RUDOCamera* camera = call.NextObject<RUDOCamera>(false);
                 if (s) s->SetViewProj(viewport, camera, nullptr, JBMetaVec3D<float>{1.0f, 1.0f, 1.0f});
             });
         }},
    });
}
