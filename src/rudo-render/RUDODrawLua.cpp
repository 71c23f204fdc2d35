// Script face of the immediate-drawing singleton: class functions that draw
// into the current frame and set the graphics state directly, called from
// functions in the render table. No argument type test is made: a missing
// or non-number argument reads as its default. Every function but
// "pushGfxState" and "popGfxState" does nothing without the singleton.
//
// Sections: argument readers; point lists; the face.
#include <algorithm>
#include <cmath>
#include <vector>

#include "jb-core/JBStrongPtr.h"
#include "jb-gfx/JBGfx.h"
#include "jb-math/JBBox.h"
#include "jb-math/JBColor.h"
#include "rudo-anim/RUDOAnimCurveBase.h"
#include "rudo-gfx/frame/RUDODrawable.h"
#include "rudo-gfx/textures/RUDOFrameBuffer.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-gfx/vertices/RUDOGfxBuffer.h"
#include "rudo-gfx/vertices/RUDOIndexBuffer.h"
#include "rudo-gfx/shaders/RUDOShaderProgram.h"
#include "rudo-gfx/textures/RUDOTexture.h"
#include "rudo-gfx/vertices/RUDOVertexArray.h"
#include "rudo-gfx/vertices/RUDOVertexBuffer.h"
#include "rudo-gfx/vertices/RUDOVertexFormat.h"
#include "rudo-gfx/frame/RUDOViewport.h"
#include "rudo-lua/object/RUDOLuaFace.h"
#include "rudo-render/RUDOCamera.h"
#include "rudo-render/RUDODraw.h"
#include "rudo-sim/RUDOColor.h"
#include "rudo-sim/RUDOTransformBase.h"

namespace {

// ---------------------------------------------------------------------------
// Argument readers and the command they make

RUDOGfxState* DrState() {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    return gfx ? &gfx->GetGfxState() : nullptr;
}

// Every row reads its arguments here and hands what it does, free of Lua,
// to DrDo: run at once, or, in the two-thread loop, recorded: at the
// function's place when a render function is called while the hand-over
// collects the render table, at the next frame's start when any other
// script draws (on the update thread, beside the frame); run when the frame
// draws it. The command finds the
// singleton and the graphics state when it runs; what it draws is read from
// the arguments when the script calls (objects are held until the frame is
// drawn, matrices and rectangles copied).
template <class Act>
void DrDo(Act act) {
    auto run = [act]() { act(RUDODraw::Get(), DrState()); };
    if (RUDODrawRecord* record = RUDODrawableWalk::OpenRecord()) record->Add(run);
    else run();
}

// A command on the graphics state alone (it does nothing when it runs
// without one).
template <class Act>
void DrOnState(Act act) {
    DrDo([act](RUDODraw*, RUDOGfxState* s) {
        if (s) act(*s);
    });
}

// A command that draws, not before the first frame; `what` names it in the
// report of a draw made too early.
template <class Body>
void DrDraw(const char* what, Body body) {
    DrDo([what, body](RUDODraw* draw, RUDOGfxState*) {
        if (draw && RUDODrawableWalk::CanDraw(what)) body(*draw);
    });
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

// Argument 1 as a viewport's rectangle or as rect numbers (`given`), or
// nothing given: the bound frame buffer's whole area, found when the
// command runs. False after a bad cast.
struct DrRect {
    bool given = false;
    JBMetaRect<float> rect;
    JBMetaRect<float> In(RUDOGfxState& state) const {
        if (given) return rect;
        JBMetaRect<float> all;
        all.Init(0.0f, 0.0f, float(state.GetBufferWidth()), float(state.GetBufferHeight()));
        return all;
    }
};
bool DrViewRect(RUDOLuaCall& call, DrRect& out) {
    const int idx = call.Position();
    if (lua_type(call.GetLuaState(), idx) == LUA_TUSERDATA) {
        RUDOViewport* viewport = call.GetLuaObject<RUDOViewport>(idx, true);
        if (!viewport) return false;
        out.given = true;
        out.rect = viewport->GetRect();
        return true;
    }
    // The default's corner is the origin whatever the buffer: a size alone
    // ("w, h" or one number) is given too; only its far corner is unknown.
    JBMetaRect<float> none;
    none.Init(0.0f, 0.0f, NAN, NAN);
    out.rect = call.GetValue<JBMetaRect<float>>(idx, none);
    out.given = !std::isnan(out.rect.xMax);
    return true;
}

// The clear colour's arguments: a colour object (its colour as it is now),
// or at least two numbers (r, g, b = 0, a = 1); false, and `color` opaque
// black, when neither is given (a userdata of another class is reported).
bool DrClearColor(RUDOLuaCall& call, JBColorVec& color) {
    lua_State* L = call.GetLuaState();
    const int idx = call.Position();
    color.Set(0.0f, 0.0f, 0.0f, 1.0f);
    if (lua_type(L, idx) == LUA_TUSERDATA) {
        RUDOColor* node = call.GetLuaObject<RUDOColor>(idx, true);
        if (node) color = node->GetFinalColor();
        return node != nullptr;
    }
    if (lua_gettop(L) - idx + 1 < 2) return false;
    color = call.NextColor(0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

// The blend mode's arguments: 0 (switch blending off) when the first is no
// number, 1 with the factors and the equation (addition without one, as
// material blend modes default), -1 (change nothing) for a factor out of
// range.
int DrBlendArgs(RUDOLuaCall& call, uint32_t& src, uint32_t& dst, uint32_t& eq) {
    const int idx = call.Position();
    if (lua_type(call.GetLuaState(), idx) != LUA_TNUMBER) return 0;
    if (!DrNumber(call, idx, src) || !DrNumber(call, idx + 1, dst)) return -1;
    DrNumber(call, idx + 2, eq);
    return 1;
}

// setMatrix's id (WORLD_MATRIX when nil or absent), read past; false for
// anything else that is no number within u32 or an id that names no input
// matrix.
bool DrMatrixId(RUDOLuaCall& call, uint32_t& id) {
    const int idx = call.Position();
    call.Skip();
    id = RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX;
    if (lua_type(call.GetLuaState(), idx) > LUA_TNIL && !DrNumber(call, idx, id)) return false;
    return RUDOGfxStateCPUCache::IsInputMtx(id);
}

// setMatrix's matrix: a transform's placement, or numbers.
struct DrMatrix {
    bool isAffine = false;
    JBMetaAffine3D<float> affine;
    JBMatrix4x4 mtx;
    void SetOn(RUDOGfxState& state, uint32_t id) const {
        if (isAffine) state.SetAffineMtx(id, affine);
        else state.SetMtx(id, mtx);
    }
};
// The arguments after the id: a transform, its placement read as it is now
// (not when the frame draws), or the numbers (GetMatrix's counts); false
// after a bad cast.
bool DrMatrixValue(RUDOLuaCall& call, DrMatrix& out) {
    const int at = call.Position();
    if (call.IsType(at, LUA_TUSERDATA)) {
        RUDOTransformBase* t = call.GetLuaObject<RUDOTransformBase>(at, true);
        if (!t) return false;
        out.isAffine = true;
        out.affine = t->GetLocalToWorldMtx();
        return true;
    }
    out.mtx = call.GetMatrix(at, std::max(call.CountFrom(at), 0));
    return true;
}

// ---------------------------------------------------------------------------
// Point lists: the last argument a table (walked in traversal order), or
// the arguments themselves. A table whose length counts holes gives fewer
// values than its length: the rest of the vertices read 0.

std::vector<float> DrPointValues(RUDOLuaCall& call, uint32_t dim) {
    lua_State* L = call.GetLuaState();
    const int first = call.Position();
    const int top = lua_gettop(L);
    std::vector<float> values;
    if (top >= first && lua_type(L, top) == LUA_TTABLE) {
        const size_t count = lua_objlen(L, top) / dim;
        values.reserve(count * dim);
        bool more = true;
        lua_pushnil(L);
        for (size_t i = 0; i < count * dim; ++i) {
            if (more && lua_next(L, top)) {
                values.push_back(lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f);
                lua_pop(L, 1);
            } else {
                more = false;
                values.push_back(0.0f);
            }
        }
        lua_settop(L, top);
        return values;
    }
    const int args = top >= first ? top - first + 1 : 0;
    const int used = args / static_cast<int>(dim) * static_cast<int>(dim);
    values.reserve(static_cast<size_t>(used));
    for (int at = first; at < first + used; ++at) values.push_back(call.GetValue<float>(at, 0.0f));
    return values;
}

// Runs the body only when the context has the singleton.
template <class Body>
void DrWith(RUDOLuaCall& call, Body body) {
    if (RUDODraw* draw = RUDODraw::Get()) body(*draw);
}

// A shape's command: the line state is bound first when the graphics state
// is not set up for shapes, so a shape never goes unseen for want of a
// "bind"; before the first frame nothing is drawn.
template <class Body>
void DrShape(Body body) {
    DrDo([body](RUDODraw* draw, RUDOGfxState*) {
        if (!draw || !RUDODrawableWalk::CanDraw("RUDODraw shape")) return;
        draw->AffirmBound();
        body(*draw);
    });
}

// ---------------------------------------------------------------------------
// Rows of one shape each

// A bind function that casts its userdata silently: another class counts as nil.
template <class T, bool (RUDOGfxStateGPUCache::*Set)(T*)>
void DrBindObject(RUDOLuaCall& call) {
    DrWith(call, [&](RUDODraw&) {
        JBStrongPtr<T> object = call.NextObject<T>(false);
        DrDo([object](RUDODraw*, RUDOGfxState* s) {
            if (s) (s->*Set)(object.Get());
        });
    });
}

// A number selects by id; a userdata must be a T (a bad cast is reported and
// sets none); anything else sets none.
template <class T, class ById, class ByObject>
void DrBindIdOrObject(RUDOLuaCall& call, ById byId, ByObject byObject) {
    DrWith(call, [&](RUDODraw&) {
        const int idx = call.Position();
        uint32_t id;
        if (lua_type(call.GetLuaState(), idx) == LUA_TNUMBER && DrNumber(call, idx, id)) {
            DrDo([byId, id](RUDODraw*, RUDOGfxState* s) {
                if (s) byId(*s, id);
            });
            return;
        }
        JBStrongPtr<T> object;
        if (lua_type(call.GetLuaState(), idx) == LUA_TUSERDATA) object = call.GetLuaObject<T>(idx, true);
        DrDo([byObject, object](RUDODraw*, RUDOGfxState* s) {
            if (s) byObject(*s, object.Get());
        });
    });
}

// x, y, xRad, yRad, steps (64).
template <void (RUDOAbstractDrawShape::*Op)(float, float, float, float, uint32_t)>
void DrEllipseRow(RUDOLuaCall& call) {
    DrWith(call, [&](RUDODraw&) {
        const float x = call.Next(0.0f), y = call.Next(0.0f), xr = call.Next(0.0f), yr = call.Next(0.0f);
        const uint32_t steps = DrSteps(call, 64);
        DrShape([=](RUDODraw& d) { (d.*Op)(x, y, xr, yr, steps); });
    });
}

// x, y, radius, steps (64): the ellipse operation with both radii the radius.
template <void (RUDOAbstractDrawShape::*Op)(float, float, float, float, uint32_t)>
void DrCircleRow(RUDOLuaCall& call) {
    DrWith(call, [&](RUDODraw&) {
        const float x = call.Next(0.0f), y = call.Next(0.0f), r = call.Next(0.0f);
        const uint32_t steps = DrSteps(call, 64);
        DrShape([=](RUDODraw& d) { (d.*Op)(x, y, r, r, steps); });
    });
}

template <void (RUDOAbstractDrawShape::*Op)(float, float, float, float)>
void DrRectRow(RUDOLuaCall& call) {
    DrWith(call, [&](RUDODraw&) {
        const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
        DrShape([=](RUDODraw& d) { (d.*Op)(x0, y0, x1, y1); });
    });
}

// A number sets the mode; anything else turns it off (mode 0).
template <void (RUDOGfxStateGPUCache::*Set)(uint32_t)>
void DrModeRow(RUDOLuaCall& call) {
    DrWith(call, [&](RUDODraw&) {
        uint32_t mode = 0;
        if (!DrNumber(call, call.Position(), mode)) mode = 0;
        DrDo([mode](RUDODraw*, RUDOGfxState* s) {
            if (s) (s->*Set)(mode);
        });
    });
}

template <uint32_t Prim, uint32_t Dim>
void DrPointsRow(RUDOLuaCall& call) {
    DrWith(call, [&](RUDODraw&) {
        std::vector<float> values = DrPointValues(call, Dim);
        DrShape([values = std::move(values)](RUDODraw&) {
            size_t at = 0;
            RUDODraw::DrawPointList(Prim, Dim, static_cast<uint32_t>(values.size() / Dim),
                                    [&]() { return values[at++]; });
        });
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// The face

/// local function marker() RUDODraw.setPenColor(1, 0.8, 0, 1); RUDODraw.fillCircle(0, 0, 8) end
/// -- a render function: layer:setRenderTable({ marker }) calls it each frame, in world units
RUDO_LUA_FACE(RUDODraw) {
    face.Constants({
        /// Id of the projection matrix (view to clip) for setMatrix.
        {"PROJ_MATRIX", RUDOGfxStateCPUCache::VIEW_TO_CLIP_MTX},
        /// Id of the view matrix (world to view) for setMatrix.
        {"VIEW_MATRIX", RUDOGfxStateCPUCache::WORLD_TO_VIEW_MTX},
        /// Id of the model matrix (model to world) for setMatrix, its default: what the next shapes are placed by.
        {"WORLD_MATRIX", RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX},
        /// Id of the UV-to-model matrix (13); setMatrix accepts only ids 0 to 5, so setMatrix(UV_MATRIX, ...) does nothing.
        {"UV_MATRIX", RUDOGfxStateCPUCache::UV_TO_MODEL_MTX},
    });
    face.Functions({
        // --- binding ---
        /// () -> nothing
        /// Sets the graphics state up for drawing shapes: no texture, the line shader, the XYZWC vertex format, the current matrices, no face culling. Shapes bind this themselves when the state is not set up for them; call it again after binding a shader or format of your own.
        {"bind", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [](RUDODraw&) {
                 DrDo([](RUDODraw* d, RUDOGfxState*) {
                     if (d) d->Bind();
                 });
             });
         }},
        /// (frameBuffer: RUDOFrameBuffer = nil) -> nothing
        /// Draws what follows into this frame buffer (a RUDOFrameBufferTexture, for one); nil or another class returns to the window. Set the view rectangle after a change (setViewRect()).
        {"bindFrameBuffer", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 JBStrongPtr<RUDOFrameBuffer> fb = call.NextObject<RUDOFrameBuffer>(false);
                 DrDo([fb](RUDODraw*, RUDOGfxState* s) {
                     if (s) s->SetFrameBuffer(fb ? fb.Get() : s->GetDefaultFrameBuffer());
                 });
             });
         }},
        /// (buffer: RUDOIndexBuffer = nil) -> nothing
        /// Binds the index buffer later draws read; nil or another class unbinds it.
        {"bindIndexBuffer", "", DrBindObject<RUDOIndexBuffer, &RUDOGfxStateGPUCache::SetIndexBuffer>},
        /// (shader: RUDOShader or number = nil) -> nothing
        /// Binds a shader, or a built-in one by its RUDOShaderMgr id (LINE_SHADER...); a userdata of another class is reported and, like nil, leaves no shader bound.
        {"bindShader", "",
         [](RUDOLuaCall& call) {
             DrBindIdOrObject<RUDOShader>(
                 call, [](RUDOGfxState& s, uint32_t id) { s.SetShaderById(id); },
                 [](RUDOGfxState& s, RUDOShader* shader) { s.SetShader(shader); });
         }},
        /// (texture: RUDOTexture = nil) -> nothing
        /// Binds the texture on unit 0 for what is drawn next; nil or another class unbinds it.
        {"bindTexture", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 JBStrongPtr<RUDOTextureBase> texture = call.NextObject<RUDOTextureBase>(false);
                 DrDo([texture](RUDODraw*, RUDOGfxState* s) {
                     if (s) s->SetTexture(texture.Get(), 0);
                 });
             });
         }},
        /// (vertexArray: RUDOVertexArray = nil) -> nothing
        /// Binds the vertex array later draws read; nil or another class unbinds it.
        {"bindVertexArray", "", DrBindObject<RUDOVertexArray, &RUDOGfxStateGPUCache::SetVertexArray>},
        /// (vertexBuffer: RUDOVertexBuffer = nil) -> nothing
        /// Binds the vertex buffer later draws read; nil or another class unbinds it.
        {"bindVertexBuffer", "", DrBindObject<RUDOVertexBuffer, &RUDOGfxStateGPUCache::SetVertexBuffer>},
        /// (format: RUDOVertexFormat or number = nil) -> nothing
        /// Binds a vertex format, or a predefined one by its RUDOVertexFormatMgr id (XYZWC...); a userdata of another class is reported and, like nil, leaves no format bound.
        {"bindVertexFormat", "",
         [](RUDOLuaCall& call) {
             DrBindIdOrObject<RUDOVertexFormat>(
                 call, [](RUDOGfxState& s, uint32_t id) { s.SetVertexFormatById(id); },
                 [](RUDOGfxState& s, RUDOVertexFormat* format) { s.SetVertexFormat(format); });
         }},
        /// (texture: RUDOTexture or string or RUDOImage) -> texture: RUDOTexture or nothing
        /// The texture drawn in place of one that cannot be bound (not loaded, failed); a file name or image makes a texture, which is returned. Nothing valid clears it.
        {"setDefaultTexture", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 if (!DrState()) return;
                 JBStrongPtr<RUDOTextureBase> texture = RUDOTexture::AffirmTexture(call, call.Position());
                 DrOnState([texture](RUDOGfxState& s) { s.SetDefaultTexture(texture.Get()); });
                 if (texture) call.Return(static_cast<RUDOLuaObject*>(texture.Get()));
             });
         }},
        // --- pen and render state ---
        /// () -> r, g, b, a: number [0..1]
        /// The pen colour; outside a render function in the two-thread loop, the colour as of the last hand-over.
        {"getPenColor", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 if (RUDOGfxState* s = DrState()) {
                     const JBColorVec c = RUDODraw::GetScriptPenColor(*s);
                     call.Return(c.mR, c.mG, c.mB, c.mA);
                 }
             });
         }},
        /// (r: number = 1, g: number = 1, b: number = 1, a: number = 1) -> nothing
        /// The colour the shapes draw in, each part from 0 to 1.
        {"setPenColor", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 const float r = call.Next(1.0f), g = call.Next(1.0f), b = call.Next(1.0f), a = call.Next(1.0f);
                 DrDo([=](RUDODraw*, RUDOGfxState* s) {
                     if (s) s->SetPenColor(r, g, b, a);
                 });
             });
         }},
        /// (width: number [pixels] = 1) -> nothing
        /// The width of lines and points.
        {"setPenWidth", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 const float width = call.Next(1.0f);
                 DrDo([width](RUDODraw*, RUDOGfxState* s) {
                     if (s) s->SetPenWidth(width);
                 });
             });
         }},
        /// (srcFactor: number, dstFactor: number, equation: number = GL_FUNC_ADD) -> nothing
        /// Blends what is drawn next with these factors (the GL_* constants of RUDOGraphicsProp); called with no number it switches blending off.
        {"setBlendMode", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 uint32_t src = 0, dst = 0, eq = JGL_BLEND_MODE_ADD;
                 const int on = DrBlendArgs(call, src, dst, eq);
                 if (on == 0) DrOnState([](RUDOGfxState& s) { s.ClearBlendMode(); });
                 if (on == 1) DrOnState([=](RUDOGfxState& s) { s.SetBlendMode(src, dst, eq); });
             });
         }},
        /// (mode: number) -> nothing
        /// Culls faces by the CULL_* constants of RUDOGraphicsProp; called without a number, culling is off.
        {"setCullMode", "", DrModeRow<&RUDOGfxStateGPUCache::SetCullFunc>},
        /// (func: number) -> nothing
        /// Tests depth by the DEPTH_TEST_* constants of RUDOGraphicsProp; called without a number, the depth test is off.
        {"setDepthFunc", "", DrModeRow<&RUDOGfxStateGPUCache::SetDepthFunc>},
        /// () -> nothing
        /// Saves the whole graphics state (pen, bindings, matrices, rectangles) so popGfxState can put it back; pair them around a drawing that changes the state.
        {"pushGfxState", "",
         [](RUDOLuaCall&) {
             DrDo([](RUDODraw*, RUDOGfxState* s) {
                 if (s) s->PushState();
             });
         }},
        /// () -> nothing
        /// Restores the graphics state saved by the last pushGfxState (nothing when none is saved).
        {"popGfxState", "",
         [](RUDOLuaCall&) {
             DrDo([](RUDODraw*, RUDOGfxState* s) {
                 if (s) s->PopState();
             });
         }},
        // --- clearing ---
        /// (r: number = 0, g: number = 0, b: number = 0, a: number = 1) -> nothing, or (color: RUDOColor) -> nothing
        /// The colour clear fills with; called with fewer than two numbers and no colour object, clear stops clearing colour.
        {"setClearColor", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 JBColorVec color;
                 const bool clear = DrClearColor(call, color);
                 DrOnState([color, clear](RUDOGfxState& s) { RUDODraw::SetClearColor(s, color, clear); });
             });
         }},
        /// (depth: number) -> nothing
        /// Makes clear reset the depth buffer to this depth; called without a number, clear stops clearing depth.
        {"setClearDepth", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 const int idx = call.Position();
                 const bool given = lua_type(call.GetLuaState(), idx) == LUA_TNUMBER;
                 const double depth = given ? lua_tonumber(call.GetLuaState(), idx) : 0.0;
                 DrOnState([given, depth](RUDOGfxState& s) { RUDODraw::SetClearDepth(s, depth, given); });
             });
         }},
        /// () -> nothing
        /// Clears the bound frame buffer: its colour when setClearColor switched colour clearing on, its depth when setClearDepth did; neither is on by default.
        {"clear", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [](RUDODraw&) {
                 DrDo([](RUDODraw*, RUDOGfxState* s) {
                     if (s && RUDODrawableWalk::CanDraw("RUDODraw.clear")) s->ClearSurface();
                 });
             });
         }},
        // --- views and matrices ---
        /// (viewport: RUDOViewport) -> nothing, or (xMin: number [pixels], yMin: number, xMax: number, yMax: number) -> nothing
        /// Maps clip space onto the viewport's rectangle or these pixels of the bound frame buffer; two numbers are a size from (0, 0), none the whole buffer (call it after bindFrameBuffer).
        {"setViewRect", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 DrRect rect;
                 if (!DrViewRect(call, rect)) return;
                 DrDo([rect](RUDODraw*, RUDOGfxState* s) {
                     if (s) s->SetViewRect(rect.In(*s));
                 });
             });
         }},
        /// (viewport: RUDOViewport) -> nothing, or (xMin: number [pixels], yMin: number, xMax: number, yMax: number) -> nothing
        /// Clips what is drawn next to the viewport's rectangle or these window pixels; two numbers are a size from (0, 0), none the whole bound frame buffer. A userdata that is no viewport is reported and changes nothing.
        {"setScissorRect", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 DrRect rect;
                 if (!DrViewRect(call, rect)) return;
                 DrDo([rect](RUDODraw*, RUDOGfxState* s) {
                     if (s) s->SetScissorRect(rect.In(*s));
                 });
             });
         }},
        /// (viewport: RUDOViewport = nil, camera: RUDOCamera = nil) -> nothing
        /// Sets the view and projection matrices a layer with this viewport and camera would use, so the shapes that follow are in its world units; other classes count as nil.
        {"setViewProj", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOViewport* viewport = call.NextObject<RUDOViewport>(false);
                 RUDOCamera* camera = call.NextObject<RUDOCamera>(false);
                 // Made now, from the viewport and camera as they stand, whenever the frame draws them.
                 const auto mtx = RUDOGfxStateCPUCache::MakeViewProj(viewport, camera, nullptr, {1.0f, 1.0f, 1.0f});
                 DrOnState([mtx](RUDOGfxState& s) { s.SetViewProjMtx(mtx); });
             });
         }},
        /// (id: number = WORLD_MATRIX, transform: RUDOTransform) -> nothing, or (id: number, m: number...) -> nothing
        /// Sets one of the matrices (ids 0 to 5: WORLD_MATRIX, VIEW_MATRIX, PROJ_MATRIX) to a transform's placement as it is now, or to 6, 9, 12 or 16 numbers (another count sets the identity). Another id does nothing.
        {"setMatrix", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 uint32_t id;
                 DrMatrix matrix;
                 if (!DrMatrixId(call, id) || !DrMatrixValue(call, matrix)) return;
                 DrOnState([id, matrix](RUDOGfxState& s) { matrix.SetOn(s, id); });
             });
         }},
        // --- lines, points and curves ---
        /// (x1: number, y1: number, x2: number, y2: number, ...) -> nothing, or (points: {x1, y1, x2, y2, ...}) -> nothing
        /// Draws one line strip through the 2D points, given as arguments or as one table; an odd last number is left out.
        {"drawLine", "", DrPointsRow<JGL_PRIM_LINE_STRIP, 2>},
        /// (x1: number, y1: number, z1: number, ...) -> nothing, or (points: {x1, y1, z1, ...}) -> nothing
        /// Draws one line strip through the 3D points, given as arguments or as one table.
        {"drawLine3D", "", DrPointsRow<JGL_PRIM_LINE_STRIP, 3>},
        /// (x1: number, y1: number, ...) -> nothing, or (points: {x1, y1, ...}) -> nothing
        /// Draws a point at each 2D position, in the pen colour and width.
        {"drawPoints", "", DrPointsRow<JGL_PRIM_POINTS, 2>},
        /// (x1: number, y1: number, z1: number, ...) -> nothing, or (points: {x1, y1, z1, ...}) -> nothing
        /// Draws a point at each 3D position.
        {"drawPoints3D", "", DrPointsRow<JGL_PRIM_POINTS, 3>},
        /// (x: number, y: number, dx: number, dy: number) -> nothing
        /// Draws the whole line through (x, y) along (dx, dy), clipped to what the view shows; a direction of (0, 0) draws nothing.
        {"drawRay", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 const float x = call.Next(0.0f), y = call.Next(0.0f), dx = call.Next(0.0f), dy = call.Next(0.0f);
                 DrShape([=](RUDODraw& d) { d.DrawClippedRay(x, y, dx, dy); });
             });
         }},
        /// (x0: number, y0: number, x1: number, y1: number, x2: number, y2: number, x3: number, y3: number) -> nothing
        /// Draws a cubic Bezier curve from (x0, y0) to (x3, y3) with the two control points between, as one line strip in the pen colour.
        {"drawBezierCurve", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 JBMetaVec2D<float> p[4];
                 for (JBMetaVec2D<float>& v : p) v = call.Next(JBMetaVec2D<float>{0.0f, 0.0f});
                 JBCubicBezier2D curve;
                 curve.Init(p[0], p[1], p[2], p[3]);
                 DrShape([curve](RUDODraw& d) { d.DrawBezierCurve(curve); });
             });
         }},
        /// (curve: RUDOAnimCurve, resolution: integer = 1) -> nothing
        /// Plots the curve as a line strip (time along x, value along y) in the current pen colour, taken from the curve as it is now; a value that is no curve is reported and draws nothing.
        {"drawAnimCurve", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 RUDOAnimCurveBase* curve = call.NextObject<RUDOAnimCurveBase>(true);
                 const uint32_t resolution = DrSteps(call, 1);
                 std::vector<RUDODraw::PlotPrim> plot;
                 if (!curve || !RUDODraw::CapturePlot(*curve, resolution, plot)) return;
                 DrShape([plot = std::move(plot)](RUDODraw&) { RUDODraw::DrawPlot(plot); });
             });
         }},
        // --- shapes ---
        /// (x0: number, y0: number, x1: number, y1: number) -> nothing
        /// Draws a rectangle's outline between the two corners.
        {"drawRect", "", DrRectRow<&RUDOAbstractDrawShape::DrawRectOutline>},
        /// (x0: number, y0: number, x1: number, y1: number) -> nothing
        /// Fills the rectangle between the two corners in the pen colour. Like every shape it is placed by the current matrices: inside a view layer's render table in that layer's world units, elsewhere in clip space (-1..1, y up) until setViewProj or setMatrix say otherwise.
        {"fillRect", "", DrRectRow<&RUDOAbstractDrawShape::DrawRectFill>},
        /// (x0: number, y0: number, x1: number, y1: number, xRad: number = 0, yRad: number = xRad, steps: integer = 64) -> nothing
        /// Fills a rectangle with rounded corners of radii xRad, yRad.
        {"fillRoundedRect", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 const float xr = call.Next(0.0f), yr = call.Next(xr);
                 const uint32_t steps = DrSteps(call, 64);
                 DrShape([=](RUDODraw& d) { d.DrawRoundedRectFill(x0, y0, x1, y1, xr, yr, steps); });
             });
         }},
        /// (x0: number, y0: number, x1: number, y1: number, width: number = 0, offset: number = 0, xRad: number = 0, yRad: number = xRad, steps: integer = 64) -> nothing
        /// Draws a rounded rectangle's border as a band `width` wide, centred on the border moved outwards by `offset`; the default width of 0 draws nothing.
        {"strokeRoundedRect", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 const float width = call.Next(0.0f), offset = call.Next(0.0f);
                 const float xr = call.Next(0.0f), yr = call.Next(xr);
                 const uint32_t steps = DrSteps(call, 64);
                 DrShape([=](RUDODraw& d) { d.DrawRoundedRectStroke(x0, y0, x1, y1, xr, yr, steps, width, offset); });
             });
         }},
        /// (x: number, y: number, radius: number, steps: integer = 64) -> nothing
        /// Draws a circle's outline of `steps` segments in the pen colour and width, in the current view's units.
        {"drawCircle", "", DrCircleRow<&RUDOAbstractDrawShape::DrawEllipseOutline>},
        /// (x: number, y: number, radius: number, steps: integer = 64) -> nothing
        /// Draws `steps` spokes from the centre to a circle's edge.
        {"drawCircleSpokes", "", DrCircleRow<&RUDOAbstractDrawShape::DrawEllipseSpokes>},
        /// (x: number, y: number, radius: number, steps: integer = 64) -> nothing
        /// Fills a circle of `steps` segments in the pen colour.
        {"fillCircle", "", DrCircleRow<&RUDOAbstractDrawShape::DrawEllipseFill>},
        /// (x: number, y: number, xRad: number, yRad: number, steps: integer = 64) -> nothing
        /// Draws an ellipse's outline of `steps` segments.
        {"drawEllipse", "", DrEllipseRow<&RUDOAbstractDrawShape::DrawEllipseOutline>},
        /// (x: number, y: number, xRad: number, yRad: number, steps: integer = 64) -> nothing
        /// Draws `steps` spokes from the centre to an ellipse's edge.
        {"drawEllipseSpokes", "", DrEllipseRow<&RUDOAbstractDrawShape::DrawEllipseSpokes>},
        /// (x: number, y: number, xRad: number, yRad: number, steps: integer = 64) -> nothing
        /// Fills an ellipse of `steps` segments in the pen colour.
        {"fillEllipse", "", DrEllipseRow<&RUDOAbstractDrawShape::DrawEllipseFill>},
        /// (x1: number, y1: number, ...) -> nothing, or (points: {x1, y1, ...}) -> nothing
        /// Fills a triangle fan: every triangle has the first point and two neighbours of the rest.
        {"fillFan", "", DrPointsRow<JGL_PRIM_TRIANGLE_FAN, 2>},
        /// (x0: number, y0: number, z0: number, x1: number = x0, y1: number = y0, z1: number = z0) -> nothing
        /// Draws the twelve edges of the box between the two corners.
        {"drawBoxOutline", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 JBBox box;
                 box.mMin.x = call.Next(0.0f), box.mMin.y = call.Next(0.0f), box.mMin.z = call.Next(0.0f);
                 box.mMax.x = call.Next(box.mMin.x), box.mMax.y = call.Next(box.mMin.y);
                 box.mMax.z = call.Next(box.mMin.z);
                 DrShape([box](RUDODraw& d) { d.DrawBoxOutline(box); });
             });
         }},
        // --- textures, and what draws nothing ---
        /// (x0: number, y0: number, x1: number, y1: number, texture: RUDOTexture or string or RUDOImage) -> nothing
        /// Draws the whole texture, untinted, on the rectangle between the two corners; a file name or image makes a texture for it. Nothing draws before the first frame.
        {"drawTexture", "",
         [](RUDOLuaCall& call) {
             DrWith(call, [&](RUDODraw&) {
                 const float x0 = call.Next(0.0f), y0 = call.Next(0.0f), x1 = call.Next(0.0f), y1 = call.Next(0.0f);
                 // A texture made here from a file name or image lives as long
                 // as the graphics state holds it.
                 JBStrongPtr<RUDOTextureBase> texture = RUDOTexture::AffirmTexture(call, call.Position());
                 DrDraw("RUDODraw.drawTexture", [=](RUDODraw& d) { d.DrawTexture(x0, y0, x1, y1, texture); });
             });
         }},
        /// (buffer: RUDOGfxBuffer, format: RUDOVertexFormat, count: integer) -> nothing
        /// Draws nothing (kept so scripts that call it still run).
        {"drawElements", "", [](RUDOLuaCall&) {}},
        /// () -> nothing
        /// Draws nothing (draw text with a RUDOTextLabel).
        {"drawText", "", [](RUDOLuaCall&) {}},
    });
}
