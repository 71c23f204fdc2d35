// The vertex cache against the recording interface: quads batched into one
// indexed draw, state changes drawing what came before them, buffers kept
// per vertex format, full buffers, strips drawn one by one, the drawing
// handed to the driver every so many elements.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GfxStateTestSupport.h"
#include "jb-math/JBColor.h"
#include "rudo-gfx/shaders/RUDOShaderMgr.h"
#include "rudo-gfx/vertices/RUDOVertexFormatMgr.h"

using namespace gfxtest;

namespace {

const float kCorners[16] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1};
const float kUVs[8] = {0, 0, 1, 0, 1, 1, 0, 1};

class VertexCacheTest : public GfxStateTest {
protected:
    void SetUp() override {
        GfxStateTest::SetUp();
        state->ResetState();
        state->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        state->SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
        state->ApplyStateChanges();
        Take();
    }
    // The draws among the lines.
    static Lines Draws(const Lines& lines) {
        Lines out;
        for (const std::string& l : lines)
            if (l.rfind("Draw", 0) == 0) out.push_back(l);
        return out;
    }
    std::string Elements(uint32_t count, uint32_t base) {
        return "DrawElements " + H(JGL_PRIM_TRIANGLES) + " " + std::to_string(count) + " " +
               H(JGL_TYPE_UNSIGNED_SHORT) + " null " + std::to_string(base * 2);
    }
};

}  // namespace

TEST_F(VertexCacheTest, TwoQuadsAreOneIndexedDrawOfTwelveIndices) {
    state->WriteQuad(kCorners, kUVs);
    state->WriteQuad(kCorners, kUVs);
    EXPECT_EQ(Draws(Take()), Lines{});  // batched, not drawn yet
    state->FlushToGPU();
    Decoded d = Decode(*recorder);
    Lines lines(d.lines.begin() + static_cast<long>(seen), d.lines.end());
    seen = d.lines.size();
    EXPECT_EQ(Draws(lines), Lines{Elements(12, 0)});
    // The uploaded indices: triangles 0-3-2 and 0-2-1 of each quad.
    const uint16_t want[12] = {0, 3, 2, 0, 2, 1, 4, 7, 6, 4, 6, 5};
    bool found = false;
    for (const std::string& l : lines) {
        if (l.rfind("BufferData", 0) != 0 ||
            l.find(" " + std::to_string(RUDOGfxStateVertexCache::INDEX_BUFFER_SIZE) + " ") == std::string::npos)
            continue;
        const int id = std::stoi(l.substr(l.find(" D") + 2));
        const uint16_t* got = static_cast<const uint16_t*>(d.data[id]->GetConstBuffer());
        EXPECT_EQ(std::memcmp(got, want, sizeof want), 0);
        found = true;
    }
    EXPECT_TRUE(found) << "no index upload";
    // Each vertex: position, texture coordinate, the packed pen colour.
    EXPECT_EQ(state->GetVertexCursor(), 0u);  // started over after the draw
}

TEST_F(VertexCacheTest, AStateChangeDrawsTheBatchFirst) {
    state->WriteQuad(kCorners, kUVs);
    state->SetBlendMode(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    state->WriteQuad(kCorners, kUVs);
    state->FlushToGPU();
    Lines lines = Take();
    std::vector<std::string> order;
    for (const std::string& l : lines) {
        if (l.rfind("DrawElements", 0) == 0 || l.rfind("BlendFunc", 0) == 0 || l.rfind("Enable 0x", 0) == 0)
            order.push_back(l);
    }
    EXPECT_EQ(order,
              (Lines{Elements(6, 0), "Enable " + H(JGL_PIPELINE_BLEND),
                     "BlendFunc " + H(JGL_BLEND_FACTOR_SRC_ALPHA) + " " + H(JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA),
                     Elements(6, 0)}));
    // The same mode again between quads breaks nothing up.
    state->WriteQuad(kCorners, kUVs);
    state->SetBlendMode(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    state->WriteQuad(kCorners, kUVs);
    state->FlushToGPU();
    EXPECT_EQ(Draws(Take()), Lines{Elements(12, 0)});
}

TEST_F(VertexCacheTest, ADrawStateChangeEndsTheBatchOnlyWhereDrawStatesApply) {
    JBGfxHandle a = recorder->CreateDrawState(JBGfxStateDesc());
    JBGfxHandle b = recorder->CreateDrawState(JBGfxStateDesc());
    // A quad, another draw state, a quad: drawn as one batch or as two.
    auto draws = [&](bool takes) {
        recorder->takesDrawStates = takes;
        state->SetDrawStateHandle(a);
        state->WriteQuad(kCorners, kUVs);
        state->FlushToGPU();  // the interface answers at this draw
        Take();
        state->WriteQuad(kCorners, kUVs);
        state->SetDrawStateHandle(b);
        state->WriteQuad(kCorners, kUVs);
        state->FlushToGPU();
        return Draws(Take());
    };
    EXPECT_EQ(draws(true), (Lines{Elements(6, 0), Elements(6, 0)}));
    EXPECT_EQ(recorder->lastDrawState, b.Get());
    EXPECT_EQ(draws(false), Lines{Elements(12, 0)});
    EXPECT_EQ(draws(true), (Lines{Elements(6, 0), Elements(6, 0)}));
}

TEST_F(VertexCacheTest, FormatsKeepTheirBuffers) {
    RUDOVertexFormatMgr* formats = RUDOVertexFormatMgr::Affirm();
    state->WriteQuad(kCorners, kUVs);
    RUDOVertexBuffer* a = state->GetCurrentVertexBuffer();
    state->SetVertexFormat(formats->GetFormat(RUDOVertexFormatMgr::XYZWC));
    ASSERT_TRUE(state->BeginPrim(JGL_PRIM_LINES, 2, 0));
    state->WriteVtx(0, 0, 0, 1);
    state->WriteColor32(state->GetFinalColor32());
    state->WriteVtx(1, 1, 0, 1);
    state->WriteColor32(state->GetFinalColor32());
    state->EndPrim();
    RUDOVertexBuffer* b = state->GetCurrentVertexBuffer();
    RUDOIndexBuffer* lastIndex = state->GetCurrentIndexBuffer();
    EXPECT_NE(a, b);
    state->SetVertexFormat(formats->GetFormat(RUDOVertexFormatMgr::XYZWUVC));
    state->WriteQuad(kCorners, kUVs);
    EXPECT_EQ(state->GetCurrentVertexBuffer(), a);         // A's buffer again
    EXPECT_EQ(state->GetCurrentIndexBuffer(), lastIndex);  // the index buffer made last
    state->FlushToGPU();
    EXPECT_EQ(Draws(Take()), (Lines{Elements(6, 0), "DrawArrays " + H(JGL_PRIM_LINES) + " 0 2", Elements(6, 0)}));
}

TEST_F(VertexCacheTest, FullBuffersFlushAndStartOver) {
    // 65536 bytes of 28-byte vertices: 585 quads fit (the index buffer holds
    // more), the 586th starts a new batch at cursor 0.
    const uint32_t fit = RUDOGfxStateVertexCache::VERTEX_BUFFER_SIZE / (4 * 28);
    ASSERT_EQ(fit, 585u);
    for (uint32_t i = 0; i < fit; ++i) state->WriteQuad(kCorners, kUVs);
    EXPECT_EQ(Draws(Take()), Lines{});
    EXPECT_EQ(state->GetIndexCursor(), fit * 12);
    state->WriteQuad(kCorners, kUVs);
    EXPECT_EQ(Draws(Take()), Lines{Elements(fit * 6, 0)});
    EXPECT_EQ(state->GetVertexCursor(), 4u * 28);
    EXPECT_EQ(state->GetVertexBase(), 0u);
    // A primitive larger than the buffers is refused.
    const uint32_t maxIndices = RUDOGfxStateVertexCache::INDEX_BUFFER_SIZE / 2;
    EXPECT_FALSE(state->BeginPrim(JGL_PRIM_TRIANGLES, 3, maxIndices + 1));
    EXPECT_FALSE(state->BeginPrim(JGL_PRIM_TRIANGLES, RUDOGfxStateVertexCache::VERTEX_BUFFER_SIZE / 28 + 1, 0));
    EXPECT_TRUE(state->BeginPrim(JGL_PRIM_TRIANGLES, 3, maxIndices));
    // No format: nothing may be written.
    state->SetVertexFormat(nullptr);
    EXPECT_FALSE(state->BeginPrim(JGL_PRIM_TRIANGLES, 3, 0));
}

TEST_F(VertexCacheTest, EachBatchSendsOnlyWhatItWrote) {
    for (int frame = 0; frame < 2; ++frame) {
        state->WriteQuad(kCorners, kUVs);
        state->FlushToGPU();
    }
    Lines lines = Take();
    // The second batch (the first one also makes the buffers): 4 vertices
    // of 28 bytes and 6 indices of 2, into new storage.
    std::vector<std::string> sizes;
    for (const std::string& l : lines)
        if (l.rfind("BufferData R", 0) == 0)
            sizes.push_back(l.substr(l.find(' ', 11) + 1, l.find(" D") - l.find(' ', 11) - 1));
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(sizes[sizes.size() - 2], "112");
    EXPECT_EQ(sizes.back(), "12");
}

TEST_F(VertexCacheTest, StripsAreDrawnAtTheirEnd) {
    state->SetVertexFormatById(RUDOVertexFormatMgr::XYZWC);
    for (int strip = 0; strip < 2; ++strip) {
        ASSERT_TRUE(state->BeginPrim(JGL_PRIM_LINE_STRIP, 3, 0));
        for (int i = 0; i < 3; ++i) {
            state->WriteVtx(static_cast<float>(i), 0, 0, 1);
            state->WriteColor32(0xFFFFFFFFu);
        }
        state->EndPrim();
        EXPECT_EQ(Draws(Take()), Lines{"DrawArrays " + H(JGL_PRIM_LINE_STRIP) + " 0 3"}) << strip;
    }
}

TEST_F(VertexCacheTest, VertexTransformIsAppliedOnlyWhenNotTheIdentity) {
    JBMatrix4x4 m;
    m.Ident();
    EXPECT_TRUE(state->SetVertexTransformMtx(m));
    m.Translate(10, 20, 0);
    EXPECT_FALSE(state->SetVertexTransformMtx(m));
    JBMatrix4x4 uv;
    uv.Ident();
    uv.Scale(0.5f, 0.5f, 1);
    EXPECT_FALSE(state->SetUVTransformMtx(uv));
    state->WriteQuad(kCorners, kUVs);
    RUDOVertexBuffer* vb = state->GetCurrentVertexBuffer();
    const uint8_t* bytes = static_cast<const uint8_t*>(vb->GetBuffer());
    float corner[6];
    std::memcpy(corner, bytes + 2 * 28, sizeof corner);  // the third corner (1, 1)
    EXPECT_FLOAT_EQ(corner[0], 11.0f);
    EXPECT_FLOAT_EQ(corner[1], 21.0f);
    EXPECT_FLOAT_EQ(corner[3], 1.0f);
    EXPECT_FLOAT_EQ(corner[4], 0.5f);
    EXPECT_FLOAT_EQ(corner[5], 0.5f);
}

// Quads written in a row (particles): the bytes one by one writes would give
// (corners and coordinates through the transforms, each quad's pen colour
// times the ambient colour in bytes), across a full batch, and the pen
// colour left at the last quad's.
TEST_F(VertexCacheTest, QuadsInARowAreWrittenAsOneByOne) {
    JBMatrix4x4 m;
    m.Ident();
    m.Translate(10, 20, 0);
    state->SetVertexTransformMtx(m);
    JBMatrix4x4 uv;
    uv.Ident();
    uv.Scale(0.5f, 0.25f, 1);
    state->SetUVTransformMtx(uv);
    state->SetAmbientColor(JBColorVec{1.0f, 0.5f, 1.0f, 1.0f});
    const uint32_t fit = RUDOGfxStateVertexCache::VERTEX_BUFFER_SIZE / (4 * 28), count = fit + 15;
    std::vector<float> corners(16 * count);
    std::vector<JBColorVec> pens(count);
    for (uint32_t q = 0; q < count; ++q) {
        for (int i = 0; i < 16; ++i) corners[16 * q + i] = kCorners[i] + (i % 4 < 2 ? static_cast<float>(q) : 0.0f);
        pens[q] = JBColorVec{static_cast<float>(q % 256) / 255.0f, 1.0f, 0.0f, 1.0f};
    }
    state->WriteQuads(corners.data(), kUVs, pens.data(), count);
    // The first batch was drawn when it was full; 15 quads are in the second.
    EXPECT_EQ(Draws(Take()), Lines{Elements(fit * 6, 0)});
    EXPECT_EQ(state->GetVertexCursor(), 15u * 4 * 28);
    EXPECT_EQ(state->GetIndexCursor(), 15u * 12);
    EXPECT_EQ(state->GetVertexBase(), 14u * 4);
    const uint8_t* bytes = static_cast<const uint8_t*>(state->GetCurrentVertexBuffer()->GetBuffer());
    const uint8_t* indices = static_cast<const uint8_t*>(state->GetCurrentIndexBuffer()->GetBuffer());
    for (uint32_t k = 0; k < 15; ++k) {
        const uint32_t q = fit + k;
        for (int v = 0; v < 4; ++v) {
            float f[6];
            std::memcpy(f, bytes + (4 * k + v) * 28, sizeof f);
            EXPECT_EQ(f[0], kCorners[4 * v] + static_cast<float>(q) + 10.0f) << q;
            EXPECT_EQ(f[1], kCorners[4 * v + 1] + static_cast<float>(q) + 20.0f) << q;
            EXPECT_EQ(f[4], kUVs[2 * v] * 0.5f);
            EXPECT_EQ(f[5], kUVs[2 * v + 1] * 0.25f);
            uint8_t rgba[4];
            std::memcpy(rgba, bytes + (4 * k + v) * 28 + 24, 4);
            // Red q % 256 of 255; green 1 times 0.5: 127 (truncated).
            EXPECT_EQ(rgba[0], q % 256) << q;
            EXPECT_EQ(rgba[1], 127);
            EXPECT_EQ(rgba[2], 0);
            EXPECT_EQ(rgba[3], 255);
        }
        uint16_t idx[6];
        std::memcpy(idx, indices + 12 * k, sizeof idx);
        const uint16_t b = static_cast<uint16_t>(4 * k);
        const uint16_t want[6] = {b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2),
                                  b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1)};
        EXPECT_EQ(std::memcmp(idx, want, sizeof idx), 0) << q;
    }
    EXPECT_EQ(state->GetFinalColor32(),
              JBColor::PackRGBA(static_cast<float>((count - 1) % 256) / 255.0f, 0.5f, 0.0f, 1.0f));
}

TEST_F(VertexCacheTest, FinishFrameDrawsUnbindsAndStartsOver) {
    state->WriteQuad(kCorners, kUVs);
    state->FinishFrame();
    Lines lines = Take();
    EXPECT_EQ(Draws(lines), Lines{Elements(6, 0)});
    EXPECT_EQ(lines.end()[-2], "Comment \"GFX UNBIND ALL\"");
    EXPECT_EQ(state->GetVertexCursor(), 0u);
    EXPECT_EQ(state->GetDirtyFlags() & 0x1u, 0x1u);  // the shader is marked for unbinding
}

TEST_F(VertexCacheTest, ThroughTheManagersPrimWriter) {
    RUDOGfxPrimWriter* out = mgr->GetVertexCache();
    ASSERT_EQ(out, static_cast<RUDOGfxPrimWriter*>(state));
    state->SetVertexFormatById(RUDOVertexFormatMgr::XYZWC);
    ASSERT_TRUE(out->BeginPrim(JGL_PRIM_LINES, 2, 0));
    out->WriteVtx(0, 0, 0, 1);
    out->WriteColor32(out->GetFinalColor32());
    out->WriteVtx(1, 0, 0, 1);
    out->WriteColor32(out->GetFinalColor32());
    out->EndPrim();
    state->FlushToGPU();
    EXPECT_EQ(Draws(Take()), Lines{"DrawArrays " + H(JGL_PRIM_LINES) + " 0 2"});
}

// The drawing is handed to the driver (a flush, never a finish) once the
// vertices or indices drawn since the last hand-over reach the set count;
// the count starts again after each hand-over and at each reset of the
// state; 0 leaves it to the buffer swap.
TEST_F(VertexCacheTest, DrawingIsHandedToTheDriverEverySoManyElements) {
    struct Case {
        const char* name;
        uint32_t handOver;
        std::vector<uint32_t> batches;  // quads per draw (6 indices each)
        bool resetAfterFirst;
        Lines want;
    };
    const std::string f = "Flush 0";
    const Case cases[] = {
        {"each draw reaching the count", 12, {2, 2}, false, {Elements(12, 0), f, Elements(12, 0), f}},
        {"the count summed over draws", 13, {2, 2, 2}, false, {Elements(12, 0), Elements(12, 0), f, Elements(12, 0)}},
        {"one draw past the count", 5, {1, 3}, false, {Elements(6, 0), f, Elements(18, 0), f}},
        {"a reset starts the count again", 12, {1, 1}, true, {Elements(6, 0), Elements(6, 0)}},
        {"none at 0", 0, {100, 100}, false, {Elements(600, 0), Elements(600, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->SetDriverHandOver(c.handOver);
        state->ResetState();
        state->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
        state->SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
        Take();
        Lines got;
        for (size_t i = 0; i < c.batches.size(); ++i) {
            for (uint32_t q = 0; q < c.batches[i]; ++q) state->WriteQuad(kCorners, kUVs);
            state->FlushToGPU();
            if (i == 0 && c.resetAfterFirst) {
                state->ResetState();
                state->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
                state->SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
            }
            for (const std::string& l : Take())
                if (l.rfind("Draw", 0) == 0 || l.rfind("Flush", 0) == 0) got.push_back(l);
        }
        EXPECT_EQ(got, c.want);
    }
    // By default a frame of sprites is handed over a few times before its
    // swap: a full buffer of quads (585) draws 3510 indices, the fourth
    // such draw passes 12288.
    state->SetDriverHandOver(RUDOGfxStateGPUCache::DEFAULT_DRIVER_HAND_OVER);
    state->ResetState();
    state->SetShaderById(RUDOShaderMgr::DECK2D_SHADER);
    state->SetVertexFormatById(RUDOVertexFormatMgr::XYZWUVC);
    Take();
    EXPECT_EQ(RUDOGfxStateGPUCache::DEFAULT_DRIVER_HAND_OVER, 12288u);
    for (int q = 0; q < 585 * 4 + 1; ++q) state->WriteQuad(kCorners, kUVs);
    Lines flushes;
    for (const std::string& l : Take())
        if (l.rfind("Draw", 0) == 0 || l.rfind("Flush", 0) == 0) flushes.push_back(l);
    EXPECT_EQ(flushes, (Lines{Elements(3510, 0), Elements(3510, 0), Elements(3510, 0), Elements(3510, 0), f}));
}

// Under an inside-quad limit a batch of quads holds at most that many
// indices, and a quad reaching past the clip volume (|x| or |y| above w
// after the vertex transform) starts a batch, as does the first quad back
// inside: the quads stay in the order they came, one by one or in a row.
// Without a limit (the default) the same quads are one draw.
TEST_F(VertexCacheTest, AnInsideQuadLimitKeepsBatchesSmallAndApartFromQuadsPastTheEdge) {
    struct Case {
        const char* name;
        uint32_t limit;
        std::vector<float> shifts;    // one quad each, moved right by this much
        std::vector<uint32_t> draws;  // indices per draw
    };
    const std::vector<float> inside200(200, 0.0f);
    const Case cases[] = {
        {"200 quads inside, in draws of at most 170", 1020, inside200, {1020, 180}},
        {"the same without a limit", 0, inside200, {1200}},
        {"one past the edge between two inside", 1020, {0, 0.5f, 0}, {6, 6, 6}},
        {"quads past the edge keep together", 1020, {0, 0.5f, 0.5f, 0, 0}, {6, 12, 12}},
        {"a corner on the edge is inside", 1020, {0, 0, 0}, {18}},
        {"past the left edge", 1020, {0, -1.5f, 0}, {6, 6, 6}},
        {"a limit of two quads", 12, {0, 0, 0, 0, 0}, {12, 12, 6}},
        {"no split without a limit", 0, {0, 0.5f, 0}, {18}},
    };
    for (bool inARow : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inARow ? ", written in a row" : ", one by one"));
            state->SetInsideQuadBatchLimit(c.limit);
            std::vector<float> corners;
            for (float s : c.shifts)
                for (int i = 0; i < 16; ++i) corners.push_back(kCorners[i] + (i % 4 == 0 ? s : 0.0f));
            const size_t count = c.shifts.size();
            if (inARow) {
                std::vector<JBColorVec> pens(count, JBColorVec{1, 1, 1, 1});
                state->WriteQuads(corners.data(), kUVs, pens.data(), static_cast<uint32_t>(count));
            } else {
                for (size_t q = 0; q < count; ++q) state->WriteQuad(corners.data() + 16 * q, kUVs);
            }
            state->FlushToGPU();
            Lines want;
            for (uint32_t n : c.draws) want.push_back(Elements(n, 0));
            EXPECT_EQ(Draws(Take()), want);
        }
    }
    state->SetInsideQuadBatchLimit(0);
}
