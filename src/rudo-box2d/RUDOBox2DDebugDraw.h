// RUDOBox2DDebugDraw: Box2D's debug picture of a world drawn with the
// engine's immediate drawing. Box2D decides what to draw and in which colour
// (b2World::DebugDraw calls the b2Draw operations for every item the
// flags select); the drawer turns each call into the pen colour, blend mode
// and line-loop, fan and line primitives of the graphics state, in drawing
// units (metres times the scale, 1 / the world's units-to-metres factor).
//
// Solid shapes: a half-bright, half-transparent fill (blend on), then the
// full-colour outline (blend off); a solid circle adds its radius line
// along its axis. Circles have 16 vertices.
//
// The world draws it from its Draw (a drawable in the render table). In the
// two-thread loop the update thread steps the Box2D world while the render
// thread draws, so the picture is taken at the render-state hand-over
// (CaptureRenderTable, update thread waiting) into a list of commands and
// played from it while drawing; in the single-thread loop it is drawn
// live.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

class RUDOBox2DDebugDraw : public b2Draw {
public:
    enum : uint32_t { CIRCLE_VERTICES = 16 };

    RUDOBox2DDebugDraw();

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    // Box2D 2.4 adds points (no world item draws one): one point in the colour.
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

    // Live: each operation goes to the graphics state at once. Capturing:
    // each goes into the command list, which Replay plays later.
    void BeginCapture();
    void EndCapture() { mCapturing = false; }
    bool HasCapture() const { return mHasCapture; }
    void Replay();
    void ClearCapture();

    // Metres to drawing units.
    float mScale = 0.0f;

private:
    enum : uint32_t { CMD_BLEND_ON = 1, CMD_BLEND_OFF = 2, CMD_PEN = 3, CMD_PRIM = 4 };
    struct Cmd {
        uint32_t op;
        uint32_t prim;
        uint32_t first, count;  // vertices in mVertices
        float r, g, b, a;
    };

    void Blend(bool on);
    void Pen(float r, float g, float b, float a);
    // One primitive of n points in metres, scaled here.
    void Prim(uint32_t primType, const b2Vec2* points, uint32_t n);
    void Apply(const Cmd& cmd, const float* xy);
    static uint32_t CircleVertices(const b2Vec2& center, float radius, b2Vec2* out);

    bool mCapturing = false;
    bool mHasCapture = false;
    std::vector<Cmd> mCmds;
    std::vector<float> mVertices;
};
