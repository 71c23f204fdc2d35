// Recorders for the drawing tests: a shape drawer that keeps every
// primitive it is given, and a primitive writer that stands in for the
// vertex cache (RUDOGfxMgr::SetVertexCache) and keeps every primitive with
// its vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "jb-math/JBMetaVec3D.h"
#include "rudo-gfx/shapes/RUDOAbstractDrawShape.h"
#include "rudo-gfx/RUDOGfxMgr.h"
#include "rudo-gfx/state/RUDOGfxPrimWriter.h"

namespace drawtest {

struct ShapeCall {
    enum Kind { LINE, POINT, TRIANGLE, COLOR, WIDTH } kind;
    float v[9];
    uint32_t color;
};

class ShapeRecorder : public RUDOAbstractDrawShape {
public:
    using RUDOAbstractDrawShape::DrawLine;
    void DrawLine(float x0, float y0, float z0, float x1, float y1, float z1) override {
        calls.push_back({ShapeCall::LINE, {x0, y0, z0, x1, y1, z1}, 0});
    }
    void DrawPoint(float x, float y, float z) override { calls.push_back({ShapeCall::POINT, {x, y, z}, 0}); }
    void DrawTriangle(const JBMetaVec3D<float>& a, const JBMetaVec3D<float>& b, const JBMetaVec3D<float>& c) override {
        calls.push_back({ShapeCall::TRIANGLE, {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z}, 0});
    }
    void SetPenColor(uint32_t color) override { calls.push_back({ShapeCall::COLOR, {}, color}); }
    void SetPenWidth(float width) override { calls.push_back({ShapeCall::WIDTH, {width}, 0}); }

    size_t Count(ShapeCall::Kind kind) const {
        size_t n = 0;
        for (const ShapeCall& c : calls) n += c.kind == kind;
        return n;
    }
    std::vector<ShapeCall> calls;
};

struct Prim {
    uint32_t type;
    uint32_t declared;  // the vertex count BeginPrim was given
    bool blend;         // blending on in the graphics state when it began
    std::vector<float> xyzw;
    std::vector<uint32_t> colors;
    size_t Vertices() const { return colors.size(); }
};

class PrimRecorder : public RUDOGfxPrimWriter {
public:
    bool BeginPrim(uint32_t primType, uint32_t vtxCount, uint32_t) override {
        if (refuse) return false;
        RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
        prims.push_back({primType, vtxCount, gfx && gfx->GetGfxState().GetPending().mBlendEnabled, {}, {}});
        return true;
    }
    void WriteVtx(float x, float y, float z, float w) override {
        Prim& p = prims.back();
        p.xyzw.insert(p.xyzw.end(), {x, y, z, w});
    }
    uint32_t GetFinalColor32() const override {
        RUDOGfxMgr* gfx = RUDOGfxMgr::Get();
        return gfx ? gfx->GetGfxState().GetFinalColor32() : 0xFFFFFFFFu;
    }
    void WriteColor32(uint32_t rgba) override { prims.back().colors.push_back(rgba); }
    void EndPrim() override { ++ended; }

    std::vector<Prim> prims;
    uint32_t ended = 0;
    bool refuse = false;
};

}  // namespace drawtest
