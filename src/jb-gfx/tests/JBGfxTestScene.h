// Test scenes drawn through any device's command interface, so that the
// same pixels can be compared across backends and the same work timed.
//
// DrawTestScene: on a cleared target, a blended textured quad, then a
// scissored solid triangle. QuadScene: many small textured quads streamed
// in batches, as the engine's vertex cache sends them.
//
// Header only: the tests and benches of several areas include it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "jb-gfx/JBGfx.h"
#include "jb-gfx/JBGfxDevice.h"
#include "jb-stream/JBCopyOnWrite.h"

namespace jbtest {

class SceneBytes : public JBSharedConstBuffer {
public:
    SceneBytes() = default;
    explicit SceneBytes(std::vector<uint8_t> bytes) : v(std::move(bytes)) {}
    const void* GetConstBuffer() override { return v.data(); }
    uint64_t GetSize() override { return v.size(); }
    std::vector<uint8_t> v;
};

// Keeps what ReadPixels hands back.
struct ScenePixels : JBGfxListener {
    std::vector<uint8_t> bytes;
    void OnReadPixels(JBCopyOnWrite& pixels, uintptr_t) override {
        const uint8_t* p = static_cast<const uint8_t*>(pixels.GetBuffer());
        bytes.assign(p, p + pixels.GetLength());
    }
};

struct SceneVertex {
    float x, y, z, w, u, v;
    uint8_t r, g, b, a;
};

inline void ScenePut(std::vector<uint8_t>& out, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

// A program of the two sources (each after the device's prelude, inside
// its wrapper), with the attributes "position", "uv" (when asked for) and
// "color" bound in order.
inline JBGfxResource& SceneProgramFrom(JBGfx& g, JBGfxDevice& dev, std::string vs, std::string ps, bool withUv,
                                       std::vector<JBGfxHandle>& keep) {
    std::string vsFull, psFull, before, after;
    dev.GetShaderWrapper(JGL_SHADER_TYPE_VERTEX, before, after);
    vs = dev.AppendShaderPrelude(JGL_SHADER_TYPE_VERTEX, vsFull) + before + vs + after;
    dev.GetShaderWrapper(JGL_SHADER_TYPE_FRAGMENT, before, after);
    ps = dev.AppendShaderPrelude(JGL_SHADER_TYPE_FRAGMENT, psFull) + before + ps + after;
    JBGfxShaderDesc vd, pd;
    vd.shaderType = JGL_SHADER_TYPE_VERTEX;
    pd.shaderType = JGL_SHADER_TYPE_FRAGMENT;
    keep.push_back(g.CreateShader(vd));
    JBGfxResource& v = keep.back().Resource();
    keep.push_back(g.CreateShader(pd));
    JBGfxResource& p = keep.back().Resource();
    g.ShaderSource(v, vs.c_str(), vs.size());
    g.ShaderSource(p, ps.c_str(), ps.size());
    g.CompileShader(v, true);
    g.CompileShader(p, true);
    keep.push_back(g.CreateProgram(JBGfxProgramDesc()));
    JBGfxResource& prog = keep.back().Resource();
    g.AttachShaders(prog, v, p, JBGfxResource::EMPTY, JBGfxResource::EMPTY, JBGfxResource::EMPTY);
    uint32_t i = 0;
    g.BindAttribLocation(prog, i++, "position", JGL_ATTRIBUTE_TYPE_VEC4);
    if (withUv) g.BindAttribLocation(prog, i++, "uv", JGL_ATTRIBUTE_TYPE_VEC2);
    g.BindAttribLocation(prog, i++, "color", JGL_ATTRIBUTE_TYPE_RGBA8);
    g.LinkProgram(prog, true);
    return prog;
}

// A built-in program of the device (kind 0: textured, 5: solid colour).
inline JBGfxResource& SceneProgram(JBGfx& g, JBGfxDevice& dev, uint32_t kind, bool withUv,
                                   std::vector<JBGfxHandle>& keep) {
    std::string vs, ps;
    dev.GetBuiltinShaderSource(kind, vs, ps);
    return SceneProgramFrom(g, dev, vs, ps, withUv, keep);
}

// The 2x2 texture of the scenes: red, green, blue, half-transparent white.
inline JBGfxResource& SceneTexture(JBGfx& g, std::vector<JBGfxHandle>& keep) {
    JBGfxTextureDesc td;
    td.width = 2;
    td.height = 2;
    td.internalFormat = JGL_PIXEL_FORMAT_RGBA;
    keep.push_back(g.CreateTexture(td));
    JBGfxResource& tex = keep.back().Resource();
    SceneBytes texels({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
    g.ActiveTexture(0);
    g.BindTexture(tex);
    g.AllocateTexture(tex, &texels, JGL_PIXEL_FORMAT_RGBA, JGL_PIXEL_TYPE_UNSIGNED_BYTE);
    // OpenGL samples with these; Direct3D 10 took them from the descriptor.
    g.TexParameteri(JGL_TEXTURE_MIN_FILTER, JGL_SAMPLE_NEAREST);
    g.TexParameteri(JGL_TEXTURE_MAG_FILTER, JGL_SAMPLE_NEAREST);
    return tex;
}

// Blended textured quad, then a scissored solid triangle, on a target of
// size x size (the window's, or the given frame buffer) cleared to 0.1,
// 0.2, 0.3.
inline void DrawTestScene(JBGfx& g, JBGfxDevice& dev, int size, std::vector<JBGfxHandle>& keep,
                          JBGfxResource& target = JBGfxResource::EMPTY) {
    g.ResetState();
    g.BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW_READ, target);
    g.Viewport(0, 0, size, size);
    g.ClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    g.Clear(JBGFX_CLEAR_COLOR);

    JBGfxResource& textured = SceneProgram(g, dev, 0, true, keep);
    SceneTexture(g, keep);

    SceneVertex quad[6] = {
        {-0.5f, -0.5f, 0, 1, 0, 1, 255, 255, 255, 200}, {0.5f, -0.5f, 0, 1, 1, 1, 255, 255, 255, 200},
        {0.5f, 0.8f, 0, 1, 1, 0, 255, 255, 255, 200},   {-0.5f, -0.5f, 0, 1, 0, 1, 255, 255, 255, 200},
        {0.5f, 0.8f, 0, 1, 1, 0, 255, 255, 255, 200},   {-0.5f, 0.8f, 0, 1, 0, 0, 255, 255, 255, 200}};
    std::vector<uint8_t> data;
    for (const SceneVertex& v : quad) ScenePut(data, &v, 28);
    SceneBytes vertices(data);
    JBGfxBufferDesc bd;
    keep.push_back(g.CreateBuffer(bd));
    JBGfxResource& vbo = keep.back().Resource();
    keep.push_back(g.CreateVertexArray(JBGfxVertexArrayDesc()));
    JBGfxResource& vao = keep.back().Resource();
    g.BindVertexArray(vao);
    g.BindBuffer(JGL_BUFFER_TARGET_ARRAY, vbo);
    g.BufferData(vbo, data.size(), &vertices, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
    g.VertexAttribPointer(0, 4, JGL_TYPE_FLOAT, false, 28, nullptr, 0);
    g.VertexAttribPointer(1, 2, JGL_TYPE_FLOAT, false, 28, nullptr, 16);
    g.VertexAttribPointer(2, 4, JGL_TYPE_UNSIGNED_BYTE, true, 28, nullptr, 24);
    for (uint32_t i = 0; i < 3; ++i) g.EnableVertexAttribArray(i);
    g.UseProgram(textured);
    keep.push_back(g.CreateDrawState(JBGfxStateDesc()));
    g.SetDrawState(keep.back().Resource());
    g.Enable(JGL_PIPELINE_BLEND);
    g.BlendFunc(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    g.DrawArrays(JGL_PRIM_TRIANGLES, 0, 6);

    JBGfxResource& solid = SceneProgram(g, dev, 5, false, keep);
    std::vector<uint8_t> tri;
    float corners[3][4] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {0, 1, 0, 1}};
    for (auto& c : corners) {
        ScenePut(tri, c, 16);
        uint8_t colour[4] = {250, 200, 0, 255};
        ScenePut(tri, colour, 4);
    }
    SceneBytes triBytes(tri);
    keep.push_back(g.CreateBuffer(bd));
    JBGfxResource& vbo2 = keep.back().Resource();
    keep.push_back(g.CreateVertexArray(JBGfxVertexArrayDesc()));
    JBGfxResource& vao2 = keep.back().Resource();
    g.BindVertexArray(vao2);
    g.BindBuffer(JGL_BUFFER_TARGET_ARRAY, vbo2);
    g.BufferData(vbo2, tri.size(), &triBytes, 0, JGL_BUFFER_USAGE_STATIC_DRAW);
    g.VertexAttribPointer(0, 4, JGL_TYPE_FLOAT, false, 20, nullptr, 0);
    g.VertexAttribPointer(1, 4, JGL_TYPE_UNSIGNED_BYTE, true, 20, nullptr, 16);
    g.EnableVertexAttribArray(0);
    g.EnableVertexAttribArray(1);
    g.UseProgram(solid);
    keep.push_back(g.CreateDrawState(JBGfxStateDesc()));
    g.SetDrawState(keep.back().Resource());
    g.Disable(JGL_PIPELINE_BLEND);
    g.Enable(JGL_PIPELINE_SCISSOR);
    g.Scissor(4, 8, 20, 30);
    g.DrawArrays(JGL_PRIM_TRIANGLES, 0, 3);
    g.Disable(JGL_PIPELINE_SCISSOR);
    g.Flush(true);
}

// Small blended textured quads on a grid over the target, streamed in
// batches of at most kBatch quads: each batch is one upload and one draw.
class QuadScene {
public:
    static constexpr int kBatch = 40;

    QuadScene(JBGfx& g, JBGfxDevice& dev, int quads) : mG(g), mQuads(quads) {
        mProgram = &SceneProgram(g, dev, 0, true, mKeep);
        mTexture = &SceneTexture(g, mKeep);
        JBGfxBufferDesc bd;
        bd.target = JGL_BUFFER_TARGET_ARRAY;
        bd.usage = JGL_BUFFER_USAGE_STREAM_DRAW;
        mKeep.push_back(g.CreateBuffer(bd));
        mBuffer = &mKeep.back().Resource();
        mKeep.push_back(g.CreateVertexArray(JBGfxVertexArrayDesc()));
        mArray = &mKeep.back().Resource();
        mKeep.push_back(g.CreateDrawState(JBGfxStateDesc()));
        mDrawState = &mKeep.back().Resource();
        int side = 1;
        while (side * side < quads) ++side;
        float step = 2.0f / static_cast<float>(side), half = step * 0.4f;
        // Off the pixel grid by a little: a texel edge exactly on a pixel
        // centre would be a tie that rasterisers may break either way.
        const float nudge = 0.0013f;
        for (int i = 0; i < quads; ++i) {
            float cx = -1.0f + step * (static_cast<float>(i % side) + 0.5f) + nudge;
            float cy = -1.0f + step * (static_cast<float>(i / side) + 0.5f) + nudge;
            uint8_t a = static_cast<uint8_t>(128 + (i * 37) % 128);
            SceneVertex c[4] = {{cx - half, cy - half, 0, 1, 0, 1, 255, 255, 255, a},
                                {cx + half, cy - half, 0, 1, 1, 1, 255, 255, 255, a},
                                {cx + half, cy + half, 0, 1, 1, 0, 255, 255, 255, a},
                                {cx - half, cy + half, 0, 1, 0, 0, 255, 255, 255, a}};
            for (int k : {0, 1, 2, 0, 2, 3}) ScenePut(mVertices.v, &c[k], 28);
        }
    }

    // One frame's drawing into the default frame buffer of width x height,
    // from the reset every frame of the engine starts with.
    void Draw(int width, int height) {
        JBGfx& g = mG;
        g.ResetState();
        g.BindFramebuffer(JGL_FRAMEBUFFER_TARGET_DRAW, JBGfxResource::EMPTY);
        g.Viewport(0, 0, width, height);
        g.ClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        g.Clear(JBGFX_CLEAR_COLOR);
        g.UseProgram(*mProgram);
        g.ActiveTexture(0);
        g.BindTexture(*mTexture);
        g.SetDrawState(*mDrawState);
        g.Enable(JGL_PIPELINE_BLEND);
        g.BlendFunc(JGL_BLEND_FACTOR_SRC_ALPHA, JGL_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
        g.BindVertexArray(*mArray);
        g.BindBuffer(JGL_BUFFER_TARGET_ARRAY, *mBuffer);
        const uint64_t perQuad = 6 * 28;
        for (int first = 0; first < mQuads; first += kBatch) {
            int n = mQuads - first < kBatch ? mQuads - first : kBatch;
            g.BufferData(*mBuffer, perQuad * static_cast<uint64_t>(n), &mVertices,
                         perQuad * static_cast<uint64_t>(first), JGL_BUFFER_USAGE_STREAM_DRAW);
            g.VertexAttribPointer(0, 4, JGL_TYPE_FLOAT, false, 28, nullptr, 0);
            g.VertexAttribPointer(1, 2, JGL_TYPE_FLOAT, false, 28, nullptr, 16);
            g.VertexAttribPointer(2, 4, JGL_TYPE_UNSIGNED_BYTE, true, 28, nullptr, 24);
            for (uint32_t i = 0; i < 3; ++i) g.EnableVertexAttribArray(i);
            g.DrawArrays(JGL_PRIM_TRIANGLES, 0, 6 * n);
        }
        g.Disable(JGL_PIPELINE_BLEND);
    }

    // Deletes the scene's objects through the interface it drew with.
    void Release() {
        for (JBGfxHandle& h : mKeep) mG.Delete(h.Resource());
        mKeep.clear();
    }

private:
    JBGfx& mG;
    int mQuads;
    std::vector<JBGfxHandle> mKeep;
    JBGfxResource* mProgram = nullptr;
    JBGfxResource* mTexture = nullptr;
    JBGfxResource* mBuffer = nullptr;
    JBGfxResource* mArray = nullptr;
    JBGfxResource* mDrawState = nullptr;
    SceneBytes mVertices;
};

}  // namespace jbtest
