// The Box2D debug drawer and the world's picture (RUDOBox2DWorld::Draw and
// its capture at the render-state hand-over).
//
// Sections: the drawer's operations; commands (live, captured, replayed);
// the world's picture.
#include "rudo-box2d/RUDOBox2DDebugDraw.h"

#include "jb-gfx/JGLEnum.h"
#include "rudo-box2d/RUDOBox2DWorld.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxPrimWriter.h"
#include "rudo-gfx/frame/RUDORenderMgr.h"
#include "rudo-render/RUDODraw.h"

RUDOBox2DDebugDraw::RUDOBox2DDebugDraw() {
    // b2Draw starts with no flags set and would draw nothing. Draw and CaptureRenderTable put the
    // world's own flags in place before each picture.
    SetFlags(RUDOBox2DWorld::DEBUG_DRAW_DEFAULT);
}

// ---------------------------------------------------------------------------
// The drawer's operations

uint32_t RUDOBox2DDebugDraw::CircleVertices(const b2Vec2& center, float radius, b2Vec2* out) {
    // `out` must hold CIRCLE_VERTICES points. The first lies at angle 0 and is not repeated at the
    // end, as a line loop closes itself; the point at index 4 lies a quarter turn on, at about
    // (center.x, center.y + radius).
    const float step = 0.3926991f;  // 2 pi / 16 in single precision
    float theta = 0.0f;
    for (uint32_t i = 0; i < CIRCLE_VERTICES; ++i) {
        out[i] = b2Vec2(center.x + radius * cosf(theta), center.y + radius * sinf(theta));
        theta += step;
    }
    return CIRCLE_VERTICES;
}

void RUDOBox2DDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    Pen(color.r, color.g, color.b, 1.0f);
    // The points stay in metres here, as in the other operations; Prim does the scaling.
    Prim(JGL_PRIM_LINE_LOOP, vertices, static_cast<uint32_t>(vertexCount));
}

// The fill comes first so that the outline lies on top of it. On return blending is off and the
// pen has the full colour, which DrawSolidCircle relies on for its radius line.
void RUDOBox2DDebugDraw::Solid(const b2Vec2* points, uint32_t n, const b2Color& color) {
    Blend(true);
    // Colour (0.8, 0.4, 0.2) fills with (0.4, 0.2, 0.1) at alpha 0.5.
    Pen(0.5f * color.r, 0.5f * color.g, 0.5f * color.b, 0.5f);
    // A fan from the first point covers the shape because Box2D's polygons and circles are convex.
    Prim(JGL_PRIM_TRIANGLE_FAN, points, n);
    Blend(false);
    Pen(color.r, color.g, color.b, 1.0f);
    Prim(JGL_PRIM_LINE_LOOP, points, n);
}

void RUDOBox2DDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) {
    Solid(vertices, static_cast<uint32_t>(vertexCount), color);
}

void RUDOBox2DDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    b2Vec2 points[CIRCLE_VERTICES];
    CircleVertices(center, radius, points);
    Pen(color.r, color.g, color.b, 1.0f);
    Prim(JGL_PRIM_LINE_LOOP, points, CIRCLE_VERTICES);
}

void RUDOBox2DDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                                         const b2Color& color) {
    b2Vec2 points[CIRCLE_VERTICES];
    CircleVertices(center, radius, points);
    Solid(points, CIRCLE_VERTICES, color);
    // The axis is a unit vector, so the line ends on the rim and shows how the body is turned.
    const b2Vec2 spoke[2] = {center, center + radius * axis};
    Prim(JGL_PRIM_LINES, spoke, 2);
}

void RUDOBox2DDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    const b2Vec2 points[2] = {p1, p2};
    Pen(color.r, color.g, color.b, 1.0f);
    Prim(JGL_PRIM_LINES, points, 2);
}

void RUDOBox2DDebugDraw::DrawTransform(const b2Transform& xf) {
    // In metres: at a scale of 10 the axes are 4 drawing units long. The x axis is red, the y axis
    // green.
    const float axisLength = 0.4f;
    const b2Vec2 xAxis[2] = {xf.p, xf.p + axisLength * xf.q.GetXAxis()};
    const b2Vec2 yAxis[2] = {xf.p, xf.p + axisLength * xf.q.GetYAxis()};
    Pen(1.0f, 0.0f, 0.0f, 1.0f);
    Prim(JGL_PRIM_LINES, xAxis, 2);
    Pen(0.0f, 1.0f, 0.0f, 1.0f);
    Prim(JGL_PRIM_LINES, yAxis, 2);
}

void RUDOBox2DDebugDraw::DrawPoint(const b2Vec2& p, float, const b2Color& color) {
    Pen(color.r, color.g, color.b, 1.0f);
    Prim(JGL_PRIM_POINTS, &p, 1);
}

// ---------------------------------------------------------------------------
// Commands

void RUDOBox2DDebugDraw::BeginCapture() {
    // Must come before the flags are set, since ClearCapture resets mHasCapture.
    ClearCapture();
    mCapturing = true;
    mHasCapture = true;
}

void RUDOBox2DDebugDraw::ClearCapture() {
    // Clearing a vector keeps its storage, so repeated captures need few new allocations.
    mCmds.clear();
    mVertices.clear();
    mHasCapture = false;
}

void RUDOBox2DDebugDraw::Blend(bool on) {
    const Cmd cmd{on ? CMD_BLEND_ON : CMD_BLEND_OFF, 0, 0, 0, 0, 0, 0, 0};
    // While capturing, the graphics state is left alone. Otherwise the command is applied at once,
    // with no vertices, as Apply reads them for CMD_PRIM alone.
    if (mCapturing) mCmds.push_back(cmd);
    else Apply(cmd, nullptr);
}

void RUDOBox2DDebugDraw::Pen(float r, float g, float b, float a) {
    const Cmd cmd{CMD_PEN, 0, 0, 0, r, g, b, a};
    if (mCapturing) mCmds.push_back(cmd);
    else Apply(cmd, nullptr);
}

void RUDOBox2DDebugDraw::Prim(uint32_t primType, const b2Vec2* points, uint32_t n) {
    // Box2D's polygons have at most b2_maxPolygonVertices points, circles 16.
    constexpr uint32_t kMaxPoints = uint32_t(b2_maxPolygonVertices) > uint32_t(CIRCLE_VERTICES) ? uint32_t(b2_maxPolygonVertices) : uint32_t(CIRCLE_VERTICES);
    float xy[2 * kMaxPoints];
    // The buffer above has a fixed size, so a longer primitive is dropped whole rather than cut
    // short.
    if (n == 0 || n > kMaxPoints) return;
    for (uint32_t i = 0; i < n; ++i) {
        // Scaled before the vertices are stored, so a replay does not depend on the value mScale
        // has by then.
        xy[2 * i] = points[i].x * mScale;
        xy[2 * i + 1] = points[i].y * mScale;
    }
    if (!mCapturing) {
        Apply(Cmd{CMD_PRIM, primType, 0, n, 0, 0, 0, 0}, xy);
        return;
    }
    // Counted in vertices, not floats: with 20 floats stored, the new primitive starts at vertex
    // 10. It is an index because the vector may move its storage as it grows.
    const uint32_t first = static_cast<uint32_t>(mVertices.size() / 2);
    mVertices.insert(mVertices.end(), xy, xy + 2 * n);
    mCmds.push_back(Cmd{CMD_PRIM, primType, first, n, 0, 0, 0, 0});
}

// Live drawing and replay both end here, so the two give the same calls. `xy` points at the
// command's own first vertex and may be null for commands other than CMD_PRIM.
void RUDOBox2DDebugDraw::Apply(const Cmd& cmd, const float* xy) {
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!gfx) return;
    RUDOGfxState& state = gfx->GetGfxState();
    if (cmd.op == CMD_BLEND_ON) {
        state.SetBlendMode(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, JGL_BLEND_MODE_ADD);
    } else if (cmd.op == CMD_BLEND_OFF) {
        state.ClearBlendMode();
    } else if (cmd.op == CMD_PEN) {
        state.SetPenColor(cmd.r, cmd.g, cmd.b, cmd.a);
    } else if (cmd.op == CMD_PRIM) {
        RUDOGfxPrimWriter* out = gfx->GetVertexCache();
        // A refused primitive writes nothing.
        if (!out || !out->BeginPrim(cmd.prim, cmd.count, 0)) return;
        // Read once, as the pen cannot change within a primitive; each vertex gets the same
        // colour.
        const uint32_t color = out->GetFinalColor32();
        for (uint32_t i = 0; i < cmd.count; ++i) {
            out->WriteVtx(xy[2 * i], xy[2 * i + 1], 0.0f, 1.0f);
            out->WriteColor32(color);
        }
        out->EndPrim();
    }
}

void RUDOBox2DDebugDraw::Replay() {
    // Commands run in the order recorded, which the pen and blend changes depend on. A vertex is
    // two floats, hence the factor 2. The list is kept, so the same picture can be played again.
    for (const Cmd& cmd : mCmds) Apply(cmd, mVertices.data() + 2 * size_t(cmd.first));
}

// ---------------------------------------------------------------------------
// The world's picture

namespace {

// The immediate-drawing state: world units transformed on the CPU by the
// current view and projection. False when it cannot be set up.
bool Box2DDebugBind() {
    RUDODraw* draw = RUDODraw::Get();
    RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
    if (!draw || !gfx || !draw->Bind()) return false;
    RUDOGfxState& state = gfx->GetGfxState();
    // The vertices are already in world units, so there is no model transform to apply.
    state.SetMtxIdentity(RUDOGfxStateCPUCache::MODEL_TO_WORLD_MTX);
    state.SetVertexTransform(RUDOGfxStateCPUCache::MODEL_TO_CLIP_MTX);
    return true;
}

}  // namespace

void RUDOBox2DWorld::Draw(int32_t) {
    if (!mDebugDraw || !Box2DDebugBind()) return;
    RUDORenderMgr* render = RUDORenderMgr::Get();
    if (render && render->UsesCapturedState()) {
        // The update thread may be stepping: draw what the hand-over took.
        mDebugDraw->Replay();
        return;
    }
    // A picture captured earlier is out of date once the world draws live.
    mDebugDraw->ClearCapture();
    // The inverse of the input factor: 0.1 metres per unit gives 10 units per metre. It must be
    // set before DebugDraw, whose calls reach Prim.
    mDebugDraw->mScale = 1.0f / mUnitsToMeters;
    mDebugDraw->SetFlags(mDebugDrawFlags);
    mWorld->DebugDraw();
}

void RUDOBox2DWorld::CaptureRenderTable() {
    if (!mDebugDraw) return;
    // Scale and flags are set as in Draw, so both ways give the same picture. Nothing is bound,
    // because capturing draws nothing.
    mDebugDraw->mScale = 1.0f / mUnitsToMeters;
    mDebugDraw->SetFlags(mDebugDrawFlags);
    mDebugDraw->BeginCapture();
    mWorld->DebugDraw();
    // Ends recording but keeps the commands for Replay; without it later live drawing would go on
    // filling the list.
    mDebugDraw->EndCapture();
}
